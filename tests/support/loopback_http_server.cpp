/*
 * Listens on a loopback port and handles one connection at a time on its own thread. serve() reads
 * a request up to the blank line after its headers, records it under the mutex, then sends the
 * fixed reply or, when answer_ is false, holds the connection open in silence. Its waits for input
 * also watch a pipe, which the destructor writes to so that the thread ends and can be joined.
 */
#include "support/loopback_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace brellix::test {

namespace {

int bound_loopback_socket(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one; getsockname below reads back which.
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        throw std::runtime_error("bind failed");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// Waits until `fd` is readable or the stop pipe fires; false on stop.
bool wait_readable(int fd, int stop_fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_fd, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) continue;
        // Stop wins when both are ready. The byte is never read from the pipe, so every later wait
        // returns false too and the nested loops of serve() both end.
        if (fds[1].revents != 0) return false;
        if (fds[0].revents != 0) return true;
    }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(std::string reply, bool answer)
    : reply_(std::move(reply)), answer_(answer) {
    listener_ = bound_loopback_socket(port_);
    if (::listen(listener_, 8) != 0 || ::pipe(stop_pipe_) != 0) {
        ::close(listener_);
        throw std::runtime_error("listen failed");
    }
    // Started last, since serve() uses the listener and the pipe at once.
    thread_ = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    const char stop = 'x';
    [[maybe_unused]] const auto written = ::write(stop_pipe_[1], &stop, 1);
    // The descriptors may close only after the join, as serve() polls them until it returns.
    thread_.join();
    ::close(listener_);
    ::close(stop_pipe_[0]);
    ::close(stop_pipe_[1]);
}

std::string LoopbackHttpServer::host() const { return "127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> LoopbackHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::string LoopbackHttpServer::reply_with(const std::string& body, int status, const std::string& content_type) {
    return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Error") +
           "\r\nContent-Type: " + content_type + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

void LoopbackHttpServer::serve() {
    std::vector<int> held;
    while (wait_readable(listener_, stop_pipe_[0])) {
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && wait_readable(connection, stop_pipe_[0])) {
            const ssize_t n = ::read(connection, buffer, sizeof buffer);
            if (n <= 0) break;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        {
            std::lock_guard lock(mutex_);
            const auto end = request.find("\r\n\r\n");
            // Keeps the blank line and drops body bytes read along with it: for "GET / HTTP/1.1"
            // and its blank line, `end` is 14 and 18 bytes stay. A client that closes early is
            // recorded with whatever came, even nothing. Recording precedes the reply, so a client
            // that has its answer finds the request in requests().
            requests_.push_back(end == std::string::npos ? request : request.substr(0, end + 4));
        }
        if (!answer_) {
            held.push_back(connection);
            continue;
        }
        std::size_t sent = 0;
        while (sent < reply_.size()) {
            // One call may take only part of the reply, hence the loop; MSG_NOSIGNAL turns a
            // departed client into an error instead of a SIGPIPE.
            const ssize_t n = ::send(connection, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        ::shutdown(connection, SHUT_WR);
        ::close(connection);
    }
    for (const int connection : held) ::close(connection);
}

// The socket is bound but never listens, and is closed again, so connecting to the port is refused
// as long as nothing else takes it.
int closed_loopback_port() {
    int port = 0;
    ::close(bound_loopback_socket(port));
    return port;
}

}  // namespace brellix::test
