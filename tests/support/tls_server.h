#pragma once
// A tiny HTTPS server of the tests' own on 127.0.0.1: a self-signed certificate for
// "127.0.0.1" made when it starts (written to caFile() for the client to trust), and one
// answer for every request. Each connection ends after at most kMaxConnectionMs; stop() (or
// the destructor) ends all.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class TlsServer {
public:
    static constexpr int kMaxConnectionMs = 10000;

    // `response`: the whole answer (status line, headers, blank line, body).
    explicit TlsServer(std::string response);
    ~TlsServer();
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path) const;
    // A PEM file holding the server's certificate, the only one a client needs to trust.
    std::string caFile() const { return caFile_; }
    // Request heads received over TLS so far.
    std::vector<std::string> requests() const;
    void stop();

private:
    struct Tls;
    void acceptLoop();
    void serve(int fd);

    std::unique_ptr<Tls> tls_;
    std::string response_;
    std::string dir_, caFile_;
    int listenFd_ = -1;
    int wakeFd_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex m_;
    std::vector<std::string> requests_;
    std::vector<std::thread> workers_;
    std::thread acceptThread_;
};

}  // namespace testsupport
