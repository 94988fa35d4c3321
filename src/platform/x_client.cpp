/*
 * Tries to connect to an X display in a forked child, so that an attempt that hangs can be killed
 * without the caller hanging too. libxcb is loaded at run time, and the child sends its error
 * code, the library's words and the connection's descriptor back over a socket pair. The parent
 * waits up to `limits.reply`, then reads the answer or kills the child, and reaps it either way.
 * Outside Linux both public functions return empty results.
 */
#include "platform/x_client.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if !defined(_WIN32)
#include <unistd.h>
#endif
#if defined(__linux__)
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#endif

namespace brellix::x_client {

// Closes the descriptor held so far, then takes the other's and leaves it at -1, so each
// descriptor keeps one owner.
XConnection& XConnection::operator=(XConnection&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void XConnection::close() {
#if !defined(_WIN32)
    if (fd_ >= 0) ::close(fd_);
#endif
    fd_ = -1;
}

#if defined(__linux__)

namespace {

using Clock = std::chrono::steady_clock;

// A refusal is a line or two of the server's; more is cut.
constexpr std::size_t kMostSaid = 1000;
constexpr std::chrono::milliseconds kRetryPause{50};

// The X client library, opened only to ask the server; the toolkit's platform
// loads the same library later. Unavailable where it is not installed.
class XClientLibrary {
public:
    // If the library or one of its functions is missing, the pointer concerned stays null and
    // available() is false. The other methods call through the pointers unchecked, so available()
    // must be asked first.
    XClientLibrary() : handle_(::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) return;
        connect_ = reinterpret_cast<Connect>(::dlsym(handle_, "xcb_connect"));
        has_error_ = reinterpret_cast<OfConnection>(::dlsym(handle_, "xcb_connection_has_error"));
        file_descriptor_ = reinterpret_cast<OfConnection>(::dlsym(handle_, "xcb_get_file_descriptor"));
        disconnect_ = reinterpret_cast<Disconnect>(::dlsym(handle_, "xcb_disconnect"));
        parse_ = reinterpret_cast<Parse>(::dlsym(handle_, "xcb_parse_display"));
    }
    ~XClientLibrary() {
        if (handle_ != nullptr) ::dlclose(handle_);
    }
    XClientLibrary(const XClientLibrary&) = delete;
    XClientLibrary& operator=(const XClientLibrary&) = delete;

    bool available() const {
        return connect_ != nullptr && has_error_ != nullptr && file_descriptor_ != nullptr && disconnect_ != nullptr &&
               parse_ != nullptr;
    }
    bool readable(const std::string& display_name) const {
        char* host = nullptr;
        int number = 0;
        int screen = 0;
        const int parsed = parse_(display_name.c_str(), &host, &number, &screen);
        // The parser allocates the host name for the caller to free; freeing null does nothing.
        std::free(host);
        return parsed != 0;
    }
    // Asked for the screen, as the toolkit asks, the library also checks that it
    // exists.
    void* connect(const std::string& display_name) const {
        int screen = 0;
        return connect_(display_name.c_str(), &screen);
    }
    // xcb_connect returns a connection object even when it fails, so this code, 0 for success, is
    // what tells the two apart.
    int error(void* connection) const { return has_error_(connection); }
    int file_descriptor(void* connection) const { return file_descriptor_(connection); }
    void disconnect(void* connection) const { disconnect_(connection); }

private:
    using Connect = void* (*)(const char*, int*);
    using OfConnection = int (*)(void*);
    using Disconnect = void (*)(void*);
    using Parse = int (*)(const char*, char**, int*, int*);
    void* handle_;
    Connect connect_ = nullptr;
    OfConnection has_error_ = nullptr;
    OfConnection file_descriptor_ = nullptr;
    Disconnect disconnect_ = nullptr;
    Parse parse_ = nullptr;
};

// Standard error, taken into memory while `call` runs: the X library writes a
// server's refusal there itself.
template <typename Call>
std::string standard_error_of(const Call& call) {
    // Text already buffered must go to the real standard error, not into the capture.
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int capture = ::memfd_create("display-reply", MFD_CLOEXEC);
    // Redirects only when the old descriptor was saved, since it could not be put back otherwise.
    // `call` runs in any case; without the redirection the result is empty.
    const bool redirected = saved >= 0 && capture >= 0 && ::dup2(capture, STDERR_FILENO) >= 0;
    call();
    std::string text;
    if (redirected) {
        ::dup2(saved, STDERR_FILENO);
        char buffer[512];
        ssize_t n = 0;
        // Writing through descriptor 2 moved the offset it shares with `capture` to the end, so
        // the text is read by explicit position from 0.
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

// One message: the error code, then the library's words; the connection's
// descriptor rides along where it was made.
void send_attempt(int channel, std::int32_t error, const std::string& said, int connection_fd) {
    std::string payload(sizeof error, '\0');
    std::memcpy(payload.data(), &error, sizeof error);
    payload += said.substr(0, kMostSaid);
    iovec part{payload.data(), payload.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (connection_fd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        // SCM_RIGHTS gives the receiver its own duplicate of the descriptor, so the connection
        // outlives the child.
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &connection_fd, sizeof connection_fd);
    }
    (void)::sendmsg(channel, &message, MSG_NOSIGNAL);
}

// False where the child ended without a message.
bool receive_attempt(int channel, bool keep_connection, Attempt& attempt) {
    // Room for the largest message send_attempt makes, 4 + 1000 bytes, so none is cut.
    std::string payload(sizeof(std::int32_t) + kMostSaid, '\0');
    iovec part{payload.data(), payload.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t size = 0;
    do {
        size = ::recvmsg(channel, &message, MSG_CMSG_CLOEXEC);
    } while (size < 0 && errno == EINTR);
    // Holds a received descriptor until the outcome is known; it moves into `attempt` only for a
    // successful connection the caller wants to keep.
    XConnection connection;
    for (cmsghdr* header = size >= 0 ? CMSG_FIRSTHDR(&message) : nullptr; header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        int fd = -1;
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_RIGHTS)
            std::memcpy(&fd, CMSG_DATA(header), sizeof fd);
        if (fd >= 0) connection = XConnection(fd);
    }
    // The size is 0 when the child closed its end without sending, and -1 when receiving failed.
    if (size < static_cast<ssize_t>(sizeof(std::int32_t))) return false;
    std::int32_t error = 0;
    std::memcpy(&error, payload.data(), sizeof error);
    attempt.error = error;
    // The rest is text: a message of 30 bytes carries 26 characters.
    attempt.said = payload.substr(sizeof error, static_cast<std::size_t>(size) - sizeof error);
    attempt.outcome = error == 0 ? Attempt::Outcome::connected : Attempt::Outcome::failed;
    if (keep_connection && error == 0) attempt.connection = std::move(connection);
    return true;
}

// The child's work: attempts one after another while the server closes the
// connection without a word, as it closes one that meets its reset; the last
// goes to the parent. The child ends with its parent.
[[noreturn]] void attempt_in_child(const XClientLibrary& library, const std::string& display_name, int channel,
                                   const AttemptLimits& limits, pid_t parent) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that died before the prctl call would send no death signal; the changed parent id
    // shows it.
    if (::getppid() != parent) ::_exit(0);
    const auto until = Clock::now() + limits.retry;
    for (;;) {
        void* connection = nullptr;
        const std::string said = trimmed(standard_error_of([&] { connection = library.connect(display_name); }));
        const int error = library.error(connection);
        // Tries again only after a connection error without any text, and only until
        // `limits.retry` has passed. The first attempt is made regardless, so a retry time of 0
        // means exactly one.
        if (error != kConnectionError || !said.empty() || Clock::now() >= until) {
            send_attempt(channel, error, said, error == 0 ? library.file_descriptor(connection) : -1);
            // The connection stays open: the parent holds it now.
            ::_exit(0);
        }
        library.disconnect(connection);
        // 50 ms is 50,000,000 ns. The nanosecond field must stay below one second, so a pause that
        // long would need the seconds field.
        const timespec pause{0, std::chrono::nanoseconds(kRetryPause).count()};
        ::nanosleep(&pause, nullptr);
    }
}

// Whether `fd` has something to read (or was closed) before `deadline`.
bool readable_before(int fd, Clock::time_point deadline) {
    for (;;) {
        // Rounded up, so that 0.4 ms left still polls for 1 ms instead of counting as expired. The
        // time is worked out afresh after each interruption.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd waiting{fd, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(left));
        // A time-out or an interrupted poll goes round again, and the check above ends the loop.
        // Other poll errors return false.
        if (ready != 0 && !(ready < 0 && errno == EINTR)) return ready > 0;
    }
}

}  // namespace

// No value means the library could not be asked, which differs from false, a name it cannot parse.
std::optional<bool> display_name_readable(std::string_view display_name) {
    const XClientLibrary library;
    if (!library.available()) return std::nullopt;
    return library.readable(std::string(display_name));
}

Attempt connect_as_toolkit(std::string_view display_name, bool keep_connection, const AttemptLimits& limits) {
    Attempt attempt;
    // Loaded before the fork, so the child inherits the library ready for use.
    const XClientLibrary library;
    int ends[2];
    // SOCK_SEQPACKET keeps message boundaries, so one recvmsg takes the whole answer.
    if (!library.available() || ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return attempt;
    const auto start = Clock::now();
    const auto deadline = start + limits.reply;
    // Taken before the fork, for the child to compare with its getppid().
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        attempt_in_child(library, std::string(display_name), ends[1], limits, parent);
    }
    ::close(ends[1]);
    // With the parent's copy of the child's end closed, a child that dies wakes the wait at once.
    // A failed fork skips this block and returns the default attempt.
    if (child > 0) {
        bool answered = false;
        // With `waiting_after` 1 s and `reply` 10 s, a silent server leads to one on_waiting()
        // call at 1 s and a further wait until 10 s. The deadline counts from `start`, so time
        // spent in the callback is not added to it.
        if (limits.on_waiting && limits.waiting_after < limits.reply) {
            answered = readable_before(ends[0], start + limits.waiting_after);
            if (!answered) limits.on_waiting();
        }
        if (!answered && !readable_before(ends[0], deadline)) {
            attempt.outcome = Attempt::Outcome::no_reply;
            ::kill(child, SIGKILL);
        } else if (!receive_attempt(ends[0], keep_connection, attempt)) {
            attempt.outcome = Attempt::Outcome::not_tried;
        }
        // The child has been killed or is exiting by now; waiting for it keeps it from staying a
        // zombie.
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(ends[0]);
    return attempt;
}

#else

std::optional<bool> display_name_readable(std::string_view) { return std::nullopt; }

// The same default attempt that Linux gives when the library is unavailable.
Attempt connect_as_toolkit(std::string_view, bool, const AttemptLimits&) { return {}; }

#endif

}  // namespace brellix::x_client
