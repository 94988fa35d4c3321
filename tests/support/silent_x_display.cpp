#include "support/silent_x_display.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brellix::test {

namespace {

const std::string kSocketBase = "/tmp/.X11-unix/X";

int bound_abstract_socket(const std::string& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// -1 where the port is taken; -2 where the address does not exist here (no IPv6).
int bound_tcp_socket(int family, int port) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -2;
    int result = -1;
    if (family == AF_INET) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        result = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    } else {
        const int only_v6 = 1;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &only_v6, sizeof(only_v6));
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(static_cast<std::uint16_t>(port));
        address.sin6_addr = in6addr_loopback;
        result = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    }
    if (result == 0) return fd;
    const int reason = errno;
    ::close(fd);
    return reason == EADDRINUSE ? -1 : -2;
}

}  // namespace

SilentXDisplay::SilentXDisplay() {
    // Far above the numbers real servers and the other tests take.
    const int first = 600 + static_cast<int>(::getpid() % 300);
    for (int number = first; number < first + 300; ++number)
        if (hold(number)) return;
    throw std::runtime_error("no free X display number to hold");
}

SilentXDisplay::~SilentXDisplay() { release(); }

bool SilentXDisplay::hold(int number) {
    const std::string path = kSocketBase + std::to_string(number);
    if (std::filesystem::exists(std::filesystem::symlink_status(path))) return false;
    abstract_fd_ = bound_abstract_socket(path);
    tcp4_fd_ = bound_tcp_socket(AF_INET, 6000 + number);
    tcp6_fd_ = bound_tcp_socket(AF_INET6, 6000 + number);
    if (abstract_fd_ < 0 || tcp4_fd_ < 0 || tcp6_fd_ == -1) {
        release();
        return false;
    }
    number_ = number;
    return true;
}

void SilentXDisplay::release() {
    for (int* fd : {&abstract_fd_, &tcp4_fd_, &tcp6_fd_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    if (closer_ > 0) {
        ::kill(closer_, SIGKILL);
        ::waitpid(closer_, nullptr, 0);
    }
    closer_ = -1;
    if (!link_.empty()) ::unlink(link_.c_str());
    link_.clear();
}

void SilentXDisplay::listen_on_tcp() {
    if (::listen(tcp4_fd_, 4) != 0) throw std::runtime_error("cannot listen on the held port");
}

// A library that finds the abstract socket refused tries the socket file next. A
// connection that sends nothing (a look whether anything listens) is let be.
void SilentXDisplay::reset_once_then_lead_to(const std::string& socket_file) {
    const std::string path = kSocketBase + std::to_string(number_);
    if (::symlink(socket_file.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot make " + path);
    link_ = path;
    if (::listen(abstract_fd_, 8) != 0) throw std::runtime_error("cannot listen on the held socket");
    closer_ = ::fork();
    if (closer_ < 0) throw std::runtime_error("fork failed");
    if (closer_ == 0) {
        std::vector<pollfd> waiting{{abstract_fd_, POLLIN, 0}};
        for (;;) {
            if (::poll(waiting.data(), waiting.size(), -1) < 0 && errno != EINTR) ::_exit(1);
            if (waiting[0].revents != 0) waiting.push_back({::accept(abstract_fd_, nullptr, nullptr), POLLIN, 0});
            for (std::size_t i = 1; i < waiting.size(); ++i) {
                if (waiting[i].revents == 0) continue;
                char setup[64];
                if (::read(waiting[i].fd, setup, sizeof setup) > 0) ::_exit(0);
                ::close(waiting[i].fd);
                waiting[i].fd = -1;  // poll passes it over
            }
        }
    }
    ::close(abstract_fd_);
    abstract_fd_ = -1;
}

}  // namespace brellix::test
