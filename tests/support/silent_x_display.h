#pragma once
// An X display number that nothing answers, held while the test runs: its
// abstract socket name and its local TCP ports are bound but not listened on, so
// a connection is refused and nobody else takes them meanwhile; no socket file
// of that number exists.

#include <string>

namespace brellix::test {

class SilentXDisplay {
public:
    SilentXDisplay();
    ~SilentXDisplay();
    SilentXDisplay(const SilentXDisplay&) = delete;
    SilentXDisplay& operator=(const SilentXDisplay&) = delete;

    int number() const { return number_; }
    // The display name, ":N".
    std::string name() const { return ":" + std::to_string(number_); }
    // The held IPv4 TCP port starts to take connections: the display answers there.
    void listen_on_tcp();
    // The display starts to answer as a server that was resetting: the first
    // connection that sends its setup is closed unanswered, and later ones reach
    // the X server listening at `socket_file` (through a socket file of this
    // number that leads there).
    void reset_once_then_lead_to(const std::string& socket_file);
    // The display answers as a slow server: connections lead to the X server
    // listening at `socket_file`, but nothing it sends comes through until `delay`
    // after the first client began its setup.
    void answer_late_through(const std::string& socket_file, int delay_milliseconds);

private:
    bool hold(int number);
    void release();

    int number_ = -1;
    int closer_ = -1;  // the process that closes the first setup, or holds replies back
    std::string link_;
    int abstract_fd_ = -1;
    int tcp4_fd_ = -1;
    int tcp6_fd_ = -1;
};

}  // namespace brellix::test
