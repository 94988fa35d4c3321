#pragma once
// A pseudo-terminal pair standing for a serial line: the program opens the slave
// side by its name, the test reads and writes the master side without waiting.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace brellix::test {

struct PtyPair {
    int master = -1;
    int slave = -1;
    std::string slave_name;
    PtyPair() {
        char name[256] = {};
        termios raw{};
        cfmakeraw(&raw);
        if (openpty(&master, &slave, name, &raw, nullptr) != 0) return;
        slave_name = name;
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair() {
        close_master();
        if (slave >= 0) ::close(slave);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;
    void close_master() {
        if (master >= 0) ::close(master);
        master = -1;
    }
    void send(std::string_view bytes) const {
        ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What arrived since the last call.
    std::string received() const {
        std::string out;
        char buffer[256];
        ssize_t got;
        while ((got = ::read(master, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(got));
        return out;
    }
};

}  // namespace brellix::test
