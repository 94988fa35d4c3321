#pragma once
// A tiny HTTP server on 127.0.0.1 for tests of web requests: it accepts
// connections one after another, reads each request up to the blank line after
// the headers and answers with fixed bytes, or never answers at all.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brellix::test {

class LoopbackHttpServer {
public:
    // `reply` is sent as it stands (status line, headers and body), then the
    // connection is closed. With `answer` false the server reads the request and
    // keeps the connection open without a word until the server ends.
    explicit LoopbackHttpServer(std::string reply, bool answer = true);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    // "127.0.0.1:<port>"
    std::string host() const;
    // The requests received so far, each up to and including the blank line.
    std::vector<std::string> requests() const;

    // An HTTP/1.1 reply with the given status and body (Content-Length set).
    static std::string reply_with(const std::string& body, int status = 200,
                                  const std::string& content_type = "text/plain");

private:
    void serve();

    std::string reply_;
    bool answer_;
    int listener_ = -1;
    int stop_pipe_[2] = {-1, -1};
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens (bound once, then released).
int closed_loopback_port();

}  // namespace brellix::test
