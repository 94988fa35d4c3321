#include "support/loopback_https_server.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

#include "support/test_certificates.h"

namespace brellix::test {

namespace {

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return text;
}

// Waits until `fd` is readable or the stop pipe fires; false on stop.
bool wait_readable(int fd, int stop_fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents != 0) return false;
        if (fds[0].revents != 0) return true;
    }
}

SSL_CTX* make_tls_context() {
    const auto& certificates = test_certificates();
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr ||
        SSL_CTX_use_certificate_file(context, certificates.certificate_file.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, certificates.key_file.c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("cannot set up the test TLS context");
    return context;
}

}  // namespace

// One accepted connection, with its TLS session when there is one.
struct LoopbackHttpsServer::Connection {
    int fd = -1;
    SSL* ssl = nullptr;

    long read(char* buffer, int size) const { return ssl ? SSL_read(ssl, buffer, size) : ::read(fd, buffer, size); }
    bool pending() const { return ssl != nullptr && SSL_pending(ssl) > 0; }
    bool write(const std::string& bytes) const {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const int chunk = static_cast<int>(bytes.size() - sent);
            const long n = ssl ? SSL_write(ssl, bytes.data() + sent, chunk)
                               : ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }
    void close() {
        if (ssl) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
            ssl = nullptr;
        }
        if (fd >= 0) {
            ::shutdown(fd, SHUT_RDWR);
            ::close(fd);
        }
        fd = -1;
    }
};

LoopbackHttpsServer::Step LoopbackHttpsServer::Step::answer(const std::string& body, int status,
                                                            const std::string& content_type) {
    return {Kind::Answer, "HTTP/1.1 " + std::to_string(status) + (status / 100 == 2 ? " OK" : " Error") +
                              "\r\nContent-Type: " + content_type + "\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body};
}

LoopbackHttpsServer::Step LoopbackHttpsServer::Step::redirect(int status, const std::string& location) {
    return {Kind::Answer, "HTTP/1.1 " + std::to_string(status) + " Redirect\r\nLocation: " + location +
                              "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"};
}

LoopbackHttpsServer::Step LoopbackHttpsServer::Step::trickle(int bytes, std::chrono::milliseconds interval) {
    Step step{Kind::Trickle, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                 std::to_string(bytes) + "\r\nConnection: close\r\n\r\n"};
    step.trickled = bytes;
    step.interval = interval;
    return step;
}

std::string LoopbackHttpsServer::Request::target() const {
    const auto first = head.find(' ');
    const auto second = head.find(' ', first + 1);
    return first == std::string::npos ? std::string() : head.substr(first + 1, second - first - 1);
}

std::vector<std::string> LoopbackHttpsServer::Request::header_values(const std::string& name) const {
    std::vector<std::string> values;
    const std::string wanted = lower(name) + ":";
    std::size_t start = head.find("\r\n");
    while (start != std::string::npos && start + 2 < head.size()) {
        const auto end = head.find("\r\n", start + 2);
        const std::string line = head.substr(start + 2, end - start - 2);
        if (lower(line.substr(0, wanted.size())) == wanted) {
            std::string value = line.substr(wanted.size());
            while (!value.empty() && value.front() == ' ') value.erase(0, 1);
            values.push_back(value);
        }
        start = end;
    }
    return values;
}

LoopbackHttpsServer::LoopbackHttpsServer(std::vector<Step> script, bool tls) : script_(std::move(script)), tls_(tls) {
    if (script_.empty()) script_.push_back(Step::answer(""));
    std::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the test
    if (tls_) tls_context_ = make_tls_context();
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || ::listen(listener_, 8) != 0 ||
        ::pipe(stop_pipe_) != 0)
        throw std::runtime_error("cannot start the loopback server");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

LoopbackHttpsServer::~LoopbackHttpsServer() {
    const char stop = 'x';
    [[maybe_unused]] const auto written = ::write(stop_pipe_[1], &stop, 1);
    thread_.join();
    ::close(listener_);
    ::close(stop_pipe_[0]);
    ::close(stop_pipe_[1]);
    if (tls_context_) SSL_CTX_free(static_cast<SSL_CTX*>(tls_context_));
}

std::string LoopbackHttpsServer::base_url() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

int LoopbackHttpsServer::connections() const {
    std::lock_guard lock(mutex_);
    return connections_;
}

std::vector<LoopbackHttpsServer::Request> LoopbackHttpsServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void LoopbackHttpsServer::serve() {
    std::vector<Connection> held;
    while (wait_readable(listener_, stop_pipe_[0])) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        handle(fd, held);
    }
    for (auto& connection : held) connection.close();
}

void LoopbackHttpsServer::handle(int fd, std::vector<Connection>& held) {
    // A client that connects and then says nothing must not stall the server.
    const timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    Connection connection{fd, nullptr};
    std::size_t step_index = 0;
    {
        std::lock_guard lock(mutex_);
        step_index = static_cast<std::size_t>(connections_++);
    }
    const Step& step = script_[std::min(step_index, script_.size() - 1)];
    if (tls_) {
        connection.ssl = SSL_new(static_cast<SSL_CTX*>(tls_context_));
        SSL_set_fd(connection.ssl, fd);
        if (SSL_accept(connection.ssl) != 1) {  // the client refused the certificate
            ERR_clear_error();
            connection.close();
            return;
        }
    }
    Request request;
    std::string received;
    char buffer[4096];
    std::size_t body_length = 0;
    std::size_t head_end = std::string::npos;
    while (head_end == std::string::npos || received.size() < head_end + 4 + body_length) {
        if (!connection.pending() && !wait_readable(fd, stop_pipe_[0])) break;
        const long n = connection.read(buffer, sizeof buffer);
        if (n <= 0) break;
        received.append(buffer, static_cast<std::size_t>(n));
        if (head_end == std::string::npos && (head_end = received.find("\r\n\r\n")) != std::string::npos) {
            request.head = received.substr(0, head_end + 2);
            const auto lengths = request.header_values("Content-Length");
            if (!lengths.empty()) body_length = std::stoul(lengths.front());
        }
    }
    if (head_end != std::string::npos) request.body = received.substr(head_end + 4);
    else request.head = received;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    switch (step.kind) {
        case Step::Kind::Answer: connection.write(step.bytes); connection.close(); break;
        case Step::Kind::Hang: held.push_back(connection); break;
        case Step::Kind::Close: connection.close(); break;
        case Step::Kind::Trickle: {
            bool open = connection.write(step.bytes);
            for (int i = 0; open && i < step.trickled; ++i) {
                pollfd stop{stop_pipe_[0], POLLIN, 0};
                if (::poll(&stop, 1, static_cast<int>(step.interval.count())) != 0) break;  // the server ends
                open = connection.write("1");
            }
            connection.close();
            break;
        }
    }
}

}  // namespace brellix::test
