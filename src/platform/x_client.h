#pragma once
// The X client library's own connection to a display, made as the toolkit's is
// (libxcb, opened with dlopen, with the authorisation of XAUTHORITY), but with a
// time limit: the library waits for ever on a server that takes the connection
// and never answers (a hung desktop, a dead forwarded display). The attempt runs
// in a child process that is killed at the limit; the connection it made comes
// back to this process and can be kept.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace brellix::x_client {

// An X connection that stands while this is held: a server that resets when its
// last client leaves (a bare Xvfb, xinit) does not reset while it stands, so a
// client connecting meanwhile cannot meet the reset. Closed when dropped.
class XConnection {
public:
    XConnection() = default;
    explicit XConnection(int fd) : fd_(fd) {}
    XConnection(XConnection&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    XConnection& operator=(XConnection&& other) noexcept;
    ~XConnection() { close(); }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    bool open() const { return fd_ >= 0; }

private:
    void close();
    int fd_ = -1;
};

// Whether the library can read the display name ([protocol/][host]:number[.screen]);
// nothing where the library is not installed.
std::optional<bool> display_name_readable(std::string_view display_name);

struct Attempt {
    enum class Outcome {
        connected,
        failed,     // the library's error code and its words
        no_reply,   // nothing came back within the limit
        not_tried,  // no library, or the attempt could not be made
    };
    Outcome outcome = Outcome::not_tried;
    int error = 0;
    std::string said;         // what the library wrote on standard error, trimmed
    XConnection connection;   // connected: the connection, where asked to keep it
};

// The library's error code for a connection that failed without a word from the
// server: the server closed it during its setup (as at a reset) or took none.
inline constexpr int kConnectionError = 1;  // XCB_CONN_ERROR
inline constexpr int kInvalidScreen = 6;    // XCB_CONN_CLOSED_INVALID_SCREEN

struct AttemptLimits {
    // For the library's answer, from the start of the attempt.
    std::chrono::milliseconds reply{4000};
    // Where set, called once when the server has not answered within
    // `waiting_after`; the attempt goes on waiting until `reply`.
    std::chrono::milliseconds waiting_after{0};
    std::function<void()> on_waiting;
    // A connection closed without a word (the server was resetting, as the last
    // client before this one left) is made again until this has passed.
    std::chrono::milliseconds retry{1000};
};

// Connects to the display as the toolkit would, asking for its screen.
Attempt connect_as_toolkit(std::string_view display_name, bool keep_connection, const AttemptLimits& limits = {});

}  // namespace brellix::x_client
