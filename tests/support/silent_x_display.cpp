#include "support/silent_x_display.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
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

int connected_unix_socket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), std::min(path.size(), sizeof(address.sun_path) - 1));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

using Clock = std::chrono::steady_clock;

// Moves one part from `from` to `to`, with the descriptors that ride along (the
// shared memory of the X server's MIT-SHM goes so); false where either has closed.
bool passed_on(int from, int to, const std::atomic<Clock::rep>* release) {
    char buffer[4096];
    iovec part{buffer, sizeof buffer};
    alignas(cmsghdr) char control[CMSG_SPACE(16 * sizeof(int))];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(from, &message, MSG_CMSG_CLOEXEC);
    if (n <= 0) return false;
    while (release != nullptr && Clock::now().time_since_epoch().count() < release->load()) ::usleep(10000);
    part.iov_len = static_cast<std::size_t>(n);
    if (message.msg_controllen == 0) message.msg_control = nullptr;
    const bool sent = ::sendmsg(to, &message, MSG_NOSIGNAL) == n;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
        const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
            ::close(fd);
        }
    }
    return sent;
}

// Copies `from` to `to` until either ends; each part waits for `release` where
// given: the time set once a client began its setup.
void copy_until_end(int from, int to, const std::atomic<Clock::rep>* release) {
    while (passed_on(from, to, release)) {
    }
    ::shutdown(to, SHUT_WR);
}

// One client's connection led to the server, each way in its own process so
// that neither waits on the other; both end with the relay.
[[noreturn]] void relay_one(int client, const std::string& socket_file, std::atomic<Clock::rep>* release,
                            std::chrono::milliseconds delay) {
    const int server = connected_unix_socket(socket_file);
    if (server < 0) ::_exit(1);
    const pid_t to_server = ::fork();
    if (to_server == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        pollfd waiting{client, POLLIN, 0};
        if (::poll(&waiting, 1, -1) == 1) {
            Clock::rep unset = 0;
            release->compare_exchange_strong(unset, (Clock::now() + delay).time_since_epoch().count());
        }
        copy_until_end(client, server, nullptr);
        ::_exit(0);
    }
    copy_until_end(server, client, release);
    ::waitpid(to_server, nullptr, 0);
    ::_exit(0);
}

// The slow server's relay, in its own process.
[[noreturn]] void relay_late(int listener, const std::string& socket_file, std::chrono::milliseconds delay) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    void* shared = ::mmap(nullptr, sizeof(std::atomic<Clock::rep>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                          -1, 0);
    if (shared == MAP_FAILED) ::_exit(1);
    auto* release = new (shared) std::atomic<Clock::rep>(0);
    ::signal(SIGCHLD, SIG_IGN);  // the relays of ended connections are reaped
    for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0) continue;
        const pid_t relay = ::fork();
        if (relay == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            relay_one(client, socket_file, release, delay);
        }
        ::close(client);
    }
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

void SilentXDisplay::answer_late_through(const std::string& socket_file, int delay_milliseconds) {
    if (::listen(abstract_fd_, 8) != 0) throw std::runtime_error("cannot listen on the held socket");
    closer_ = ::fork();
    if (closer_ < 0) throw std::runtime_error("fork failed");
    if (closer_ == 0) relay_late(abstract_fd_, socket_file, std::chrono::milliseconds(delay_milliseconds));
    ::close(abstract_fd_);
    abstract_fd_ = -1;
}

}  // namespace brellix::test
