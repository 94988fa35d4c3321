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
    // One write per line, so that lines of different threads never interleave.
    std::string text(line);
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace brellix::debug
