#pragma once
// A virtual X server (Xvfb) for the few tests where a real X display is the
// point. Xvfb picks a display number that is free itself (-displayfd), so a test
// never meets another X server.

#include <string>
#include <sys/types.h>

#include "support/temp_dir.h"

namespace brellix::test {

enum class XvfbKind {
    // Every local client is let in; no reset when the last client leaves, as a
    // desktop's server with its window manager.
    open,
    // Only clients that hold the cookie of cookie_file() (XAUTHORITY) are let in,
    // as a desktop's server does.
    cookie,
    // Every local client is let in, and the server resets when its last client
    // leaves, as a bare server does (xinit, Xvfb by default): a client connecting
    // during the reset is closed during its setup. A reset makes the socket file
    // anew where it was removed (and takes nothing at the abstract socket after).
    bare,
};

class XvfbServer {
public:
    explicit XvfbServer(XvfbKind kind = XvfbKind::open);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // False where Xvfb is not installed or did not come up; failure() says why.
    bool running() const { return number_ >= 0; }
    const std::string& failure() const { return failure_; }
    // The display name, ":N".
    std::string name() const { return ":" + std::to_string(number_); }
    // An authority file whose cookie the server takes, for any display number.
    std::string cookie_file() const { return (folder_ / "cookie").string(); }
    // The socket file of the display, where the server listens beside its
    // abstract socket.
    std::string socket_file() const { return "/tmp/.X11-unix/X" + std::to_string(number_); }

private:
    void start(XvfbKind kind);

    TempDir folder_;
    pid_t pid_ = -1;
    int number_ = -1;
    std::string failure_;
};

}  // namespace brellix::test
