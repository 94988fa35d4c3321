#include "support/silent_x_display.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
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
}

void SilentXDisplay::listen_on_tcp() {
    if (::listen(tcp4_fd_, 4) != 0) throw std::runtime_error("cannot listen on the held port");
}

}  // namespace brellix::test
