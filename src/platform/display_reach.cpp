#include "platform/display_reach.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

#if !defined(_WIN32)
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace brellix::display_reach {

namespace {

constexpr int kXTcpPortBase = 6000;
constexpr std::string_view kXSocketBase = "/tmp/.X11-unix/X";

bool all_digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// The display number of "number[.screen]"; nothing for any other text, and for
// a number beyond what the library holds.
std::optional<int> display_number(std::string_view text) {
    const auto dot = text.find('.');
    const std::string_view number = text.substr(0, dot);
    if (dot != std::string_view::npos && !all_digits(text.substr(dot + 1))) return std::nullopt;
    if (!all_digits(number)) return std::nullopt;
    int value = 0;
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec != std::errc()) return std::nullopt;
    return value;
}

// The library takes the port as a 16-bit number: above 59535 it wraps round.
int x_tcp_port(int number) { return static_cast<std::uint16_t>(kXTcpPortBase + static_cast<unsigned>(number)); }

#if !defined(_WIN32)

class Socket {
public:
    explicit Socket(int fd = -1) : fd_(fd) {}
    Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    Socket& operator=(Socket&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int fd() const { return fd_; }
    bool open() const { return fd_ >= 0; }

private:
    int fd_;
};

// A listener that is there but has a full queue counts as taking the connection.
Socket unix_socket_connection(std::string_view path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof(address.sun_path)) return Socket();
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    // An abstract name is counted exactly; a path ends with its terminating zero.
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.open()) return socket;
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), length) == 0) return socket;
    return errno == EAGAIN || errno == EINPROGRESS ? std::move(socket) : Socket();
}

Socket tcp_connection(const addrinfo& candidate, int seconds) {
    Socket socket(::socket(candidate.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.open()) return socket;
    if (::connect(socket.fd(), candidate.ai_addr, candidate.ai_addrlen) == 0) return socket;
    if (errno != EINPROGRESS) return Socket();
    pollfd waiting{socket.fd(), POLLOUT, 0};
    int ready = 0;
    do {
        ready = ::poll(&waiting, 1, seconds * 1000);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) return Socket();
    int failure = 0;
    socklen_t size = sizeof(failure);
    const bool made = ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &failure, &size) == 0 && failure == 0;
    return made ? std::move(socket) : Socket();
}

// A host name that does not resolve takes nothing, as for the library.
Socket tcp_port_connection(const std::string& host, int port, int seconds) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return Socket();
    Socket made;
    for (const addrinfo* candidate = found; candidate != nullptr && !made.open(); candidate = candidate->ai_next) {
        Socket socket = tcp_connection(*candidate, seconds);
        if (socket.open()) made = std::move(socket);
    }
    ::freeaddrinfo(found);
    return made;
}

// The connection to the first place of the display that takes one.
Socket x_connection_taken(const std::vector<XEndpoint>& endpoints, int tcp_seconds) {
    for (const XEndpoint& endpoint : endpoints) {
        const bool abstract = endpoint.kind == XEndpoint::Kind::abstract_socket;
        Socket socket = endpoint.kind == XEndpoint::Kind::tcp
                            ? tcp_port_connection(endpoint.address, endpoint.port, tcp_seconds)
                            : unix_socket_connection(endpoint.address, abstract);
        if (socket.open()) return socket;
    }
    return Socket();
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

    const int port = x_tcp_port(*number);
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
    return x_connection_taken(*endpoints, tcp_seconds).open() ? Answer::answers : Answer::silent;
#endif
}

XReply x_display_reply(std::string_view display_name, const XReplyOptions& options) {
    XReply reply;
#if !defined(_WIN32)
    if (x_client::display_name_readable(display_name) == false) {
        reply.answer = Answer::malformed;
        return reply;
    }
    // Left open until the library's connection stands: a server that resets when
    // its last client leaves (a bare one) would reset as this one left, and the
    // library's connection would meet the reset. A form whose places are not
    // known here (a socket path, DECnet, a number as only the library reads it)
    // is left to the library's own attempt.
    const auto endpoints = x_endpoints(display_name);
    const Socket taken = endpoints ? x_connection_taken(*endpoints, options.tcp_seconds) : Socket();
    if (endpoints && !taken.open()) {
        reply.answer = Answer::silent;
        return reply;
    }
    x_client::Attempt attempt = x_client::connect_as_toolkit(display_name, options.keep_connection, options.limits);
    switch (attempt.outcome) {
        case x_client::Attempt::Outcome::connected:
            reply.answer = Answer::answers;
            reply.connection = std::move(attempt.connection);
            break;
        case x_client::Attempt::Outcome::no_reply:
            reply.answer = Answer::no_reply;
            break;
        case x_client::Attempt::Outcome::failed:
            // Without a word from a server, where nothing was seen to take the
            // connection, nothing did.
            if (!endpoints && attempt.error == x_client::kConnectionError && attempt.said.empty()) {
                reply.answer = Answer::silent;
                break;
            }
            reply.answer = Answer::refused;
            reply.reason = attempt.said;
            if (reply.reason.empty() && attempt.error == x_client::kInvalidScreen) reply.reason = "no such screen";
            break;
        case x_client::Attempt::Outcome::not_tried:
            if (endpoints) reply.answer = Answer::answers;
            break;
    }
#else
    (void)display_name;
    (void)options;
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
    return unix_socket_connection(path, false).open() ? Answer::answers : Answer::silent;
#endif
}

}  // namespace brellix::display_reach
