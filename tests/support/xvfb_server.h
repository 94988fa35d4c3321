#pragma once
// A virtual X server (Xvfb) for the few tests where a real X display is the
// point. Xvfb picks a display number that is free itself (-displayfd), so a test
// never meets another X server. With `demand_cookie` the server lets in only
// clients that hold the cookie of cookie_file() (XAUTHORITY), as a desktop's
// server does.

#include <string>
#include <sys/types.h>

#include "support/temp_dir.h"

namespace brellix::test {

class XvfbServer {
public:
    explicit XvfbServer(bool demand_cookie = false);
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

private:
    void start(bool demand_cookie);

    TempDir folder_;
    pid_t pid_ = -1;
    int number_ = -1;
    std::string failure_;
};

}  // namespace brellix::test
