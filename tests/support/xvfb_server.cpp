#include "support/xvfb_server.h"

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <random>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brellix::test {

namespace {

const char* const kXvfb = "/usr/bin/Xvfb";
constexpr int kStartMilliseconds = 20000;

std::string counted(const std::string& bytes) {
    const auto size = static_cast<std::uint16_t>(bytes.size());
    return std::string{static_cast<char>(size >> 8), static_cast<char>(size & 0xff)} + bytes;
}

// One entry of the authority file format: family, address, display number, name
// and data, each but the family with its length before it. The wild family with
// no number matches every display, so the file serves whichever number Xvfb takes.
std::string wild_cookie_entry() {
    std::random_device random;
    std::string cookie(16, '\0');
    for (char& byte : cookie) byte = static_cast<char>(random() & 0xff);
    return std::string("\xff\xff", 2) + counted("") + counted("") + counted("MIT-MAGIC-COOKIE-1") + counted(cookie);
}

// The display number Xvfb writes to its pipe once it takes connections.
int read_display_number(int fd, std::string& failure) {
    std::string text;
    pollfd waiting{fd, POLLIN, 0};
    while (text.find('\n') == std::string::npos) {
        if (::poll(&waiting, 1, kStartMilliseconds) <= 0) {
            failure = "Xvfb gave no display number in time";
            return -1;
        }
        char buffer[32];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            failure = "Xvfb ended without a display number";
            return -1;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    try {
        return std::stoi(text);
    } catch (...) {
        failure = "Xvfb wrote no display number: " + text;
        return -1;
    }
}

}  // namespace

XvfbServer::XvfbServer(XvfbKind kind) { start(kind); }

void XvfbServer::start(XvfbKind kind) {
    if (!std::filesystem::exists(kXvfb)) {
        failure_ = "Xvfb is not installed";
        return;
    }
    write_file(cookie_file(), wild_cookie_entry());
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) {
        failure_ = "no pipe";
        return;
    }
    const std::string number_fd = std::to_string(pipe_ends[1]);
    const std::string log = (folder_ / "xvfb.log").string();
    std::vector<std::string> arguments{"Xvfb", "-displayfd", number_fd, "-screen", "0", "1600x1000x24", "-nolisten",
                                       "tcp"};
    // But for a bare one, no reset when the last client leaves: a reset renews the
    // listening socket where another Xvfb looking for a free number has removed
    // its file meanwhile, and drops who waits there.
    if (kind != XvfbKind::bare) arguments.push_back("-noreset");
    if (kind == XvfbKind::cookie) arguments.insert(arguments.end(), {"-auth", cookie_file()});
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ == 0) {
        ::fcntl(pipe_ends[1], F_SETFD, 0);  // the one descriptor Xvfb keeps
        const int output = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (output >= 0) {
            ::dup2(output, STDOUT_FILENO);
            ::dup2(output, STDERR_FILENO);
        }
        ::execv(kXvfb, argv.data());
        ::_exit(127);
    }
    ::close(pipe_ends[1]);
    if (pid_ > 0) {
        number_ = read_display_number(pipe_ends[0], failure_);
    } else {
        failure_ = "fork failed";
    }
    ::close(pipe_ends[0]);
    if (number_ < 0) failure_ += "; " + read_file(log);
}

XvfbServer::~XvfbServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

}  // namespace brellix::test
