#include "platform/debug.h"

#include <cstdio>
#include <cstdlib>

namespace brellix::debug {

namespace {

struct Switches {
    bool in_debugger = std::getenv(kDevelopmentRunVariable) != nullptr;
    bool in_debug_mode = std::getenv(kDebugVariable) != nullptr;
    bool enabled = in_debugger || in_debug_mode;
};

const Switches& switches() {
    static const Switches instance;
    return instance;
}

}  // namespace

bool in_debugger() { return switches().in_debugger; }
bool in_debug_mode() { return switches().in_debug_mode; }
bool enable_debug_output() { return switches().enabled; }

void write_line(std::string_view line) {
    // One write per line, so that lines of different threads never interleave;
    // flushed at once, so that a file or a pipe has each line when it is printed
    // and not only when the program ends.
    std::string text(line);
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace brellix::debug
