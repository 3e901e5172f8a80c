/*
 * Runs a loopback HTTP server for tests. One accepting thread gives each connection its own worker
 * thread, which reads the request head, records it and copies the script routed to its target
 * under the shared mutex, then plays the script's steps and closes. The mutex guards routes,
 * recorded heads and the worker list. The stopping flag and the wake pipe end both the accept loop
 * and every wait in the workers, and each connection also ends at its own deadline.
 */
#include "mini_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero so poll never gets a negative timeout, which would mean waiting without end.
int msLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

Script Script::reply(const std::string& status, const std::vector<std::string>& headers,
                     const std::string& body) {
    // Each line ends in CRLF and an empty line closes the head, so reply("HTTP/1.0 200 OK",
    // {"Content-Type: audio/mpeg"}, body) makes one Send step holding the whole response.
    std::string head = status + "\r\n";
    for (const std::string& h : headers) head += h + "\r\n";
    head += "\r\n";
    Script s;
    s.send(head + body);
    return s;
}

int listenOnLoopback(const char* who, int* port, int wakeFd[2]) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::pipe2(wakeFd, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string(who) + ": no socket");
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The zeroed address has port 0, so the kernel picks a free port; getsockname reads back which
    // one.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error(std::string(who) + ": cannot listen");
    *port = ntohs(addr.sin_port);
    return fd;
}

MiniHttpServer::MiniHttpServer(int maxConnectionMs) : maxConnectionMs_(maxConnectionMs) {
    listenFd_ = listenOnLoopback("mini server", &port_, wakeFd_);
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

MiniHttpServer::~MiniHttpServer() {
    stop();
}

std::string MiniHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void MiniHttpServer::route(const std::string& target, Script script) {
    std::lock_guard<std::mutex> l(m_);
    routes_[target] = std::move(script);
}

std::vector<std::string> MiniHttpServer::requests() const {
    std::lock_guard<std::mutex> l(m_);
    return requests_;
}

void MiniHttpServer::stop() {
    // exchange lets only the first call do the work, so the destructor after an explicit stop()
    // returns at once.
    if (stopping_.exchange(true)) return;
    char b = 1;
    (void)!::write(wakeFd_[1], &b, 1);
    if (acceptThread_.joinable()) acceptThread_.join();
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> l(m_);
        // Joins outside the lock, since a worker may still need the mutex to record its request;
        // the accepting thread is already joined, so no worker is added meanwhile.
        workers.swap(workers_);
    }
    for (std::thread& t : workers) t.join();
    ::close(listenFd_);
    ::close(wakeFd_[0]);
    ::close(wakeFd_[1]);
}

void MiniHttpServer::acceptLoop() {
    while (!stopping_) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
        // The 500 ms timeout rechecks stopping_ regularly; poll errors and timeouts just loop.
        if (::poll(fds, 2, 500) <= 0) continue;
        if (fds[1].revents) break;
        // Non-blocking, so a send to a slow client returns EAGAIN and waits through wait(), which
        // stop and the deadline can end.
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> l(m_);
        workers_.emplace_back([this, fd] { serve(fd); });
    }
}

void MiniHttpServer::serve(int fd) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(maxConnectionMs_);
    // Waits for `events` on fd (or only for the timeout when fd < 0). Returns the revents
    // of fd, 0 on timeout, -1 when the server stops or the connection's time is up.
    auto wait = [&](int sock, short events, int ms) -> int {
        ms = std::min(ms, msLeft(deadline));
        pollfd fds[2] = {{wakeFd_[0], POLLIN, 0}, {sock, events, 0}};
        // With sock < 0 only the pipe is polled, so a Pause is a sleep that stop can cut short.
        int r = ::poll(fds, sock >= 0 ? 2 : 1, ms);
        if (stopping_ || fds[0].revents) return -1;
        // A timeout that used up the connection's time counts as its end, not as a plain timeout.
        if (r == 0) return msLeft(deadline) > 0 ? 0 : -1;
        return r < 0 ? -1 : fds[1].revents;
    };

    // The request head.
    std::string head;
    char buf[4096];
    // Reads until the blank line or 64 KiB; a client that closes or stays silent until the
    // deadline is dropped with nothing recorded.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        int ev = wait(fd, POLLIN, msLeft(deadline));
        if (ev <= 0) {
            ::close(fd);
            return;
        }
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            ::close(fd);
            return;
        }
        head.append(buf, static_cast<size_t>(n));
    }
    // Drops any body after the blank line; a head cut at 64 KiB without one is kept whole.
    head = head.substr(0, head.find("\r\n\r\n"));
    std::string target;
    size_t sp1 = head.find(' ');
    size_t sp2 = sp1 == std::string::npos ? sp1 : head.find(' ', sp1 + 1);
    // The target lies between the first two spaces: "GET /stream HTTP/1.1" gives "/stream". With
    // fewer spaces it stays empty and gets 404 unless "" is routed.
    if (sp2 != std::string::npos) target = head.substr(sp1 + 1, sp2 - sp1 - 1);

    Script script;
    {
        std::lock_guard<std::mutex> l(m_);
        requests_.push_back(head);
        auto it = routes_.find(target);
        if (it != routes_.end())
            script = it->second;
        else
            script = Script::reply("HTTP/1.0 404 Not Found", {"Content-Type: text/html"},
                                   "<html><body>Not found</body></html>");
    }

    // The script is a copy, so route() for the same target during playback leaves this
    // connection's steps unchanged.
    for (const Step& step : script.steps) {
        bool ok = true;
        switch (step.kind) {
            case Step::Kind::Send: {
                size_t off = 0;
                while (ok && off < step.bytes.size()) {
                    ssize_t n =
                        ::send(fd, step.bytes.data() + off, step.bytes.size() - off, MSG_NOSIGNAL);
                    if (n > 0) {
                        off += static_cast<size_t>(n);
                    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                        int ev = wait(fd, POLLOUT, msLeft(deadline));
                        ok = ev > 0 && !(ev & (POLLERR | POLLHUP));
                    } else {
                        ok = false;
                        // Only a broken pipe or a reset counts as a client gone; other send errors
                        // end the script without counting.
                        if (n < 0 && (errno == EPIPE || errno == ECONNRESET)) ++clientsGone_;
                    }
                }
                break;
            }
            case Step::Kind::Pause:
                // Succeeds only when the whole pause passed; stop or the deadline ends the script.
                ok = wait(-1, 0, step.ms) == 0;
                break;
            case Step::Kind::Hold: {
                // Keep the connection open; end early when the client goes away.
                auto until = Clock::now() + std::chrono::milliseconds(step.ms);
                while (ok && msLeft(until) > 0) {
                    int ev = wait(fd, POLLIN, msLeft(until));
                    if (ev < 0) {
                        ok = false;
                    } else if (ev > 0) {
                        // Whatever the client sends is read and dropped, so that its close (recv
                        // 0) is noticed.
                        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                        if (n <= 0) {
                            ok = false;
                            ++clientsGone_;
                        }
                    }
                }
                break;
            }
        }
        // A failed step ends the script; the connection is then closed as after the last step.
        if (!ok) break;
    }
    ::close(fd);
}

}  // namespace testsupport
