#pragma once
// A scripted HTTP(S) server on 127.0.0.1 for tests of web requests: it accepts
// connections one after another, reads each request (head and body), records it
// and answers as its script says: the n-th connection gets the n-th step, the
// last step repeats. With TLS it shows the certificate of test_certificates(),
// which a client trusts only once it is given the test authority.

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace brellix::test {

class LoopbackHttpsServer {
public:
    struct Step {
        enum class Kind { Answer, Hang, Close, Trickle } kind = Kind::Answer;
        std::string bytes;  // Answer: sent as they stand, then the connection closes
        // Trickle: after `bytes` (the reply head), one byte of the body every
        // `interval`, at most `trickled` of them, until the client hangs up or the
        // server ends; the reply never completes.
        int trickled = 0;
        std::chrono::milliseconds interval{0};

        // An HTTP/1.1 reply with the given status and body (Content-Length set).
        static Step answer(const std::string& body, int status = 200, const std::string& content_type = "text/plain");
        // Reads the request and keeps the connection open without a word until the server ends.
        static Step hang() { return {Kind::Hang, {}}; }
        // Reads the request and closes the connection without a word.
        static Step close() { return {Kind::Close, {}}; }
        // A redirect of the given status (301, 302, 303, 307, 308) to `location`.
        static Step redirect(int status, const std::string& location);
        // A 200 reply announcing a body of `bytes` bytes and sending one every `interval`.
        static Step trickle(int bytes, std::chrono::milliseconds interval);
    };

    struct Request {
        std::string head;  // request line and header lines up to the blank line
        std::string body;
        // "GET /path?query HTTP/1.1" split: the path with its query.
        std::string target() const;
        // The values of every header of this name, compared without regard to case.
        std::vector<std::string> header_values(const std::string& name) const;
    };

    explicit LoopbackHttpsServer(std::vector<Step> script, bool tls = true);
    ~LoopbackHttpsServer();
    LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
    LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;

    // "https://127.0.0.1:<port>" ("http://..." without TLS)
    std::string base_url() const;
    int port() const { return port_; }
    // Connections accepted so far, those whose TLS handshake failed included.
    int connections() const;
    // The requests read so far.
    std::vector<Request> requests() const;

private:
    struct Connection;
    void serve();
    void handle(int fd, std::vector<Connection>& held);

    std::vector<Step> script_;
    bool tls_;
    void* tls_context_ = nullptr;  // SSL_CTX
    int listener_ = -1;
    int stop_pipe_[2] = {-1, -1};
    int port_ = 0;
    mutable std::mutex mutex_;
    int connections_ = 0;
    std::vector<Request> requests_;
    std::thread thread_;
};

}  // namespace brellix::test
