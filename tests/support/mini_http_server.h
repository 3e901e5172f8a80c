#pragma once
// A tiny HTTP server of the tests' own on 127.0.0.1, for what a real radio server cannot be
// made to do: answer "ICY 200 OK", drop or stall a connection, send garbage metadata,
// redirect, serve an HTML page or a playlist. Each path gets a script of steps (send bytes,
// pause, hold the connection open); after the last step the connection is closed. Every
// connection ends after at most kMaxConnectionMs (or the limit given), and stop() (or the
// destructor) ends all.
#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A TCP socket listening on 127.0.0.1 at a free port, and a pipe that wakes the accepting
// thread when the server stops; throws std::runtime_error naming `who` when either fails.
int listenOnLoopback(const char* who, int* port, int wakeFd[2]);

struct Step {
    enum class Kind { Send, Pause, Hold };
    Kind kind;
    std::string bytes;  // Send
    int ms = 0;         // Pause: wait; Hold: keep the connection open, sending nothing
};

struct Script {
    std::vector<Step> steps;
    Script& send(std::string bytes) {
        steps.push_back({Step::Kind::Send, std::move(bytes), 0});
        return *this;
    }
    Script& pause(int ms) {
        steps.push_back({Step::Kind::Pause, {}, ms});
        return *this;
    }
    Script& hold(int ms) {
        steps.push_back({Step::Kind::Hold, {}, ms});
        return *this;
    }
    // A whole response: status line, header lines ("Name: value"), body.
    static Script reply(const std::string& status, const std::vector<std::string>& headers,
                        const std::string& body);
};

class MiniHttpServer {
public:
    static constexpr int kMaxConnectionMs = 15000;

    // Listens on 127.0.0.1 at a free port; every connection ends after maxConnectionMs.
    explicit MiniHttpServer(int maxConnectionMs = kMaxConnectionMs);
    ~MiniHttpServer();
    MiniHttpServer(const MiniHttpServer&) = delete;
    MiniHttpServer& operator=(const MiniHttpServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path) const;

    // The script for a request target ("/stream", or an absolute link for proxy requests).
    // Unknown targets get 404.
    void route(const std::string& target, Script script);
    // Request heads received so far (request line and headers, "\r\n"-separated).
    std::vector<std::string> requests() const;
    // Connections the client closed while the server was still sending or holding them open.
    int clientsGone() const { return clientsGone_.load(); }
    void stop();

private:
    void acceptLoop();
    void serve(int fd);

    int listenFd_ = -1;
    int wakeFd_[2] = {-1, -1};  // a pipe that wakes every wait at stop()
    int port_ = 0;
    int maxConnectionMs_ = kMaxConnectionMs;
    std::atomic<bool> stopping_{false};
    std::atomic<int> clientsGone_{0};
    mutable std::mutex m_;
    std::map<std::string, Script> routes_;
    std::vector<std::string> requests_;
    std::vector<std::thread> workers_;
    std::thread acceptThread_;
};

}  // namespace testsupport
