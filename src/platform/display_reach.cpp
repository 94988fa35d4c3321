#include "platform/display_reach.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#if !defined(_WIN32)
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>
#endif
#if defined(__linux__)
#include <dlfcn.h>
#include <sys/mman.h>
#endif

namespace brellix::display_reach {

namespace {

constexpr int kXTcpPortBase = 6000;
constexpr std::string_view kXSocketBase = "/tmp/.X11-unix/X";

bool all_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// The display number of "number[.screen]"; nothing for any other text.
std::optional<int> display_number(std::string_view text) {
    const auto dot = text.find('.');
    const std::string_view number = text.substr(0, dot);
    if (dot != std::string_view::npos && !all_digits(text.substr(dot + 1))) return std::nullopt;
    if (!all_digits(number) || number.size() > 5) return std::nullopt;
    const int value = std::stoi(std::string(number));
    if (value > 65535 - kXTcpPortBase) return std::nullopt;
    return value;
}

#if !defined(_WIN32)

class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// A listener that is there but has a full queue counts as answering.
bool unix_socket_answers(std::string_view path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    // An abstract name is counted exactly; a path ends with its terminating zero.
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.fd() < 0) return false;
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), length) == 0) return true;
    return errno == EAGAIN || errno == EINPROGRESS;
}

bool tcp_connection_made(const addrinfo& candidate, int seconds) {
    Socket socket(::socket(candidate.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (socket.fd() < 0) return false;
    if (::connect(socket.fd(), candidate.ai_addr, candidate.ai_addrlen) == 0) return true;
    if (errno != EINPROGRESS) return false;
    pollfd waiting{socket.fd(), POLLOUT, 0};
    int ready = 0;
    do {
        ready = ::poll(&waiting, 1, seconds * 1000);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) return false;
    int failure = 0;
    socklen_t size = sizeof(failure);
    return ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &failure, &size) == 0 && failure == 0;
}

// A host name that does not resolve answers nothing, as for the library.
bool tcp_port_answers(const std::string& host, int port, int seconds) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
    bool made = false;
    for (const addrinfo* candidate = found; candidate != nullptr && !made; candidate = candidate->ai_next)
        made = tcp_connection_made(*candidate, seconds);
    ::freeaddrinfo(found);
    return made;
}

#endif

#if defined(__linux__)

// The X client library, opened only to ask the server; the toolkit's platform
// loads the same library later. Unavailable where it is not installed.
class XClientLibrary {
public:
    XClientLibrary() : handle_(::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) return;
        connect_ = reinterpret_cast<Connect>(::dlsym(handle_, "xcb_connect"));
        has_error_ = reinterpret_cast<HasError>(::dlsym(handle_, "xcb_connection_has_error"));
        disconnect_ = reinterpret_cast<Disconnect>(::dlsym(handle_, "xcb_disconnect"));
    }
    ~XClientLibrary() {
        if (handle_ != nullptr) ::dlclose(handle_);
    }
    XClientLibrary(const XClientLibrary&) = delete;
    XClientLibrary& operator=(const XClientLibrary&) = delete;

    bool available() const { return connect_ != nullptr && has_error_ != nullptr && disconnect_ != nullptr; }
    // The connection's error code: 0 where the server took the client. Asked for
    // the screen, as the toolkit asks, the library also checks that it exists.
    int connection_error(const std::string& display_name) const {
        int screen = 0;
        void* connection = connect_(display_name.c_str(), &screen);
        const int error = has_error_(connection);
        disconnect_(connection);
        return error;
    }

private:
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    void* handle_;
    Connect connect_ = nullptr;
    HasError has_error_ = nullptr;
    Disconnect disconnect_ = nullptr;
};

// Standard error, taken into memory while `call` runs: the X library writes a
// server's refusal there itself.
template <typename Call>
std::string standard_error_of(const Call& call) {
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int capture = ::memfd_create("display-reply", MFD_CLOEXEC);
    const bool redirected = saved >= 0 && capture >= 0 && ::dup2(capture, STDERR_FILENO) >= 0;
    call();
    std::string text;
    if (redirected) {
        ::dup2(saved, STDERR_FILENO);
        char buffer[512];
        ssize_t n = 0;
        for (off_t at = 0; (n = ::pread(capture, buffer, sizeof buffer, at)) > 0; at += n)
            text.append(buffer, static_cast<std::size_t>(n));
    }
    if (saved >= 0) ::close(saved);
    if (capture >= 0) ::close(capture);
    return text;
}

std::string trimmed(std::string text) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.back())) text.pop_back();
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    return std::string(first, text.end());
}

#endif

}  // namespace

std::optional<std::vector<XEndpoint>> x_endpoints(std::string_view display_name) {
    if (display_name.empty() || display_name.front() == '/') return std::nullopt;
    const auto colon = display_name.rfind(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const auto number = display_number(display_name.substr(colon + 1));
    if (!number) return std::nullopt;
    std::string_view host = display_name.substr(0, colon);
    std::string_view protocol;
    if (const auto slash = host.rfind('/'); slash != std::string_view::npos) {
        protocol = host.substr(0, slash);
        host = host.substr(slash + 1);
    }
    if (!protocol.empty() && protocol != "unix" && protocol != "tcp" && protocol != "inet" && protocol != "inet6")
        return std::nullopt;
    if (host.ends_with(':')) return std::nullopt;  // DECnet
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);

    const int port = kXTcpPortBase + *number;
    const bool local = protocol == "unix" || (protocol.empty() && (host.empty() || host == "unix"));
    if (!local)
        return std::vector<XEndpoint>{{XEndpoint::Kind::tcp, host.empty() ? "localhost" : std::string(host), port}};

    const std::string socket_path = std::string(kXSocketBase) + std::to_string(*number);
    std::vector<XEndpoint> endpoints;
#if defined(__linux__)
    endpoints.push_back({XEndpoint::Kind::abstract_socket, socket_path});
#endif
    endpoints.push_back({XEndpoint::Kind::socket_file, socket_path});
    // Without a host the library tries the local TCP port last.
    if (protocol.empty() && host.empty()) endpoints.push_back({XEndpoint::Kind::tcp, "localhost", port});
    return endpoints;
}

Answer x_display_answer(std::string_view display_name, int tcp_seconds) {
#if defined(_WIN32)
    (void)display_name;
    (void)tcp_seconds;
    return Answer::unknown;
#else
    const auto endpoints = x_endpoints(display_name);
    if (!endpoints) return Answer::unknown;
    for (const XEndpoint& endpoint : *endpoints) {
        const bool abstract = endpoint.kind == XEndpoint::Kind::abstract_socket;
        const bool answered = endpoint.kind == XEndpoint::Kind::tcp
                                  ? tcp_port_answers(endpoint.address, endpoint.port, tcp_seconds)
                                  : unix_socket_answers(endpoint.address, abstract);
        if (answered) return Answer::answers;
    }
    return Answer::silent;
#endif
}

XReply x_display_reply(std::string_view display_name, int tcp_seconds) {
    XReply reply{x_display_answer(display_name, tcp_seconds), {}};
#if defined(__linux__)
    if (reply.answer != Answer::answers) return reply;
    const XClientLibrary library;
    if (!library.available()) return reply;
    int error = 0;
    const std::string said = standard_error_of([&] { error = library.connection_error(std::string(display_name)); });
    if (error == 0) return reply;
    constexpr int kInvalidScreen = 6;  // XCB_CONN_CLOSED_INVALID_SCREEN
    reply.answer = Answer::refused;
    reply.reason = trimmed(said);
    if (reply.reason.empty() && error == kInvalidScreen) reply.reason = "no such screen";
#endif
    return reply;
}

Answer wayland_display_answer(std::string_view display_name, const char* runtime_folder) {
#if defined(_WIN32)
    (void)display_name;
    (void)runtime_folder;
    return Answer::unknown;
#else
    std::string path(display_name);
    if (!display_name.starts_with('/')) {
        // The library finds a relative name only in the runtime folder.
        if (runtime_folder == nullptr || *runtime_folder == '\0') return Answer::silent;
        path = std::string(runtime_folder) + "/" + path;
    }
    return unix_socket_answers(path, false) ? Answer::answers : Answer::silent;
#endif
}

}  // namespace brellix::display_reach
