/*
 * Runs a small HTTPS server on loopback. The constructor makes a P-256 key and a self-signed
 * certificate, writes the certificate as PEM into a new temporary folder, builds the TLS context
 * and starts an accept thread. acceptLoop gives each connection its own worker running serve,
 * which completes the handshake, reads the request head, records it and sends the fixed response.
 * The open-socket list, workers and requests are guarded by m_. stop() wakes and joins the accept
 * thread, shuts down open sockets so blocked workers return, joins them and removes the files.
 */
#include "tls_server.h"

#include "mini_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace testsupport {

struct TlsServer::Tls {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    SSL_CTX* ctx = nullptr;
    std::vector<int> open;  // connections being served, shut down at stop()
    // The OpenSSL free functions do nothing on null, so a Tls whose setup stopped partway can
    // still be destroyed.
    ~Tls() {
        SSL_CTX_free(ctx);
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

namespace {

bool addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Subject and issuer are both this certificate, which the "hash" subject key identifier needs
    // as its context.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// A one-day self-signed certificate for the address 127.0.0.1.
bool makeCertificate(EVP_PKEY*& key, X509*& cert) {
    key = EVP_EC_gen("P-256");
    cert = X509_new();
    if (!key || !cert) return false;
    X509_set_version(cert, 2);
    // The process id plus one, so the serial is always positive.
    ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(::getpid()) + 1);
    // Valid from one hour ago until one day from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    // CA:TRUE lets the same certificate act as the trust anchor in caFile, and the IP SAN is what
    // a client checks against 127.0.0.1.
    return addExtension(cert, NID_basic_constraints, "critical,CA:TRUE") &&
           addExtension(cert, NID_subject_key_identifier, "hash") &&
           addExtension(cert, NID_subject_alt_name, "IP:127.0.0.1") &&
           X509_sign(cert, key, EVP_sha256()) > 0;
}

}  // namespace

TlsServer::TlsServer(std::string response)
    : tls_(std::make_unique<Tls>()), response_(std::move(response)) {
    std::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the test
    if (!makeCertificate(tls_->key, tls_->cert))
        throw std::runtime_error("tls server: no certificate");
    char dirTemplate[] = "/tmp/tembrola-tls-XXXXXX";
    if (!::mkdtemp(dirTemplate)) throw std::runtime_error("tls server: no folder");
    dir_ = dirTemplate;
    caFile_ = dir_ + "/ca.pem";
    FILE* f = std::fopen(caFile_.c_str(), "w");
    const bool written = f && PEM_write_X509(f, tls_->cert) == 1;
    if (f) std::fclose(f);
    if (!written) throw std::runtime_error("tls server: cannot write the certificate");

    tls_->ctx = SSL_CTX_new(TLS_server_method());
    if (!tls_->ctx || SSL_CTX_use_certificate(tls_->ctx, tls_->cert) != 1 ||
        SSL_CTX_use_PrivateKey(tls_->ctx, tls_->key) != 1)
        throw std::runtime_error("tls server: no TLS context");

    listenFd_ = listenOnLoopback("tls server", &port_, wakeFd_);
    // The thread starts after every step that can throw; a constructor that threw with a joinable
    // thread would end the program.
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

TlsServer::~TlsServer() {
    stop();
}

std::string TlsServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> TlsServer::requests() const {
    std::lock_guard<std::mutex> l(m_);
    return requests_;
}

void TlsServer::stop() {
    // exchange makes stop() run once: the destructor's call after an explicit stop returns at
    // once.
    if (stopping_.exchange(true)) return;
    char b = 1;
    (void)!::write(wakeFd_[1], &b, 1);
    if (acceptThread_.joinable()) acceptThread_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> l(m_);
        // Shutdown, not close: a worker blocked in SSL_read returns, and the worker closes its own
        // descriptor, so none is closed twice.
        for (int fd : tls_->open) ::shutdown(fd, SHUT_RDWR);
        // The workers are moved out so they are joined without holding m_, which each worker takes
        // at its end.
        workers.swap(workers_);
    }
    for (std::thread& t : workers) t.join();
    ::close(listenFd_);
    ::close(wakeFd_[0]);
    ::close(wakeFd_[1]);
    std::remove(caFile_.c_str());
    ::rmdir(dir_.c_str());
}

void TlsServer::acceptLoop() {
    while (!stopping_) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
        // On time-out or error the loop goes round and checks stopping_ again.
        if (::poll(fds, 2, 500) <= 0) continue;
        // A wake-up wins over a pending connection.
        if (fds[1].revents) break;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> l(m_);
        // The descriptor is listed before its worker starts, so stop() can always shut it down.
        tls_->open.push_back(fd);
        workers_.emplace_back([this, fd] { serve(fd); });
    }
}

void TlsServer::serve(int fd) {
    // Blocking reads and writes, each bounded; stop() shuts the socket down to end them.
    timeval tv{kMaxConnectionMs / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    SSL* ssl = SSL_new(tls_->ctx);
    std::string head;
    if (ssl && SSL_set_fd(ssl, fd) == 1 && SSL_accept(ssl) == 1) {
        char buf[4096];
        // Reads until the blank line that ends the head, giving up once 64 KiB or more has arrived
        // without one.
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            const int n = SSL_read(ssl, buf, sizeof buf);
            if (n <= 0) break;
            head.append(buf, static_cast<size_t>(n));
        }
        const size_t end = head.find("\r\n\r\n");
        if (end != std::string::npos) {
            // Only the head is kept, e.g. "GET / HTTP/1.1\r\nHost: x\r\n\r\n" is stored as "GET /
            // HTTP/1.1\r\nHost: x"; any body bytes are dropped.
            head.resize(end);
            {
                std::lock_guard<std::mutex> l(m_);
                requests_.push_back(head);
            }
            // The same bytes answer every request, whatever its method or path.
            SSL_write(ssl, response_.data(), static_cast<int>(response_.size()));
            SSL_shutdown(ssl);
        }
    }
    // Clears this thread's OpenSSL error queue, which a failed handshake or read leaves filled.
    ERR_clear_error();
    SSL_free(ssl);
    std::lock_guard<std::mutex> l(m_);
    // Removed from open under m_ before close, so stop() never shuts down a descriptor number that
    // has been reused.
    std::erase(tls_->open, fd);
    ::close(fd);
}

}  // namespace testsupport
