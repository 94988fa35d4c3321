#pragma once
// The program's trace output: one line on standard output per call when the
// process was started with BRELLIXDEBUG or the development-run marker present.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/number_text.h"

namespace brellix {

// Environment variable whose presence marks a development run. Besides switching
// on debug output it keeps the GUI toolkit's own logs and configuration on.
inline constexpr const char* kDevelopmentRunVariable = "BRELLIX_DEVRUN";
inline constexpr const char* kDebugVariable = "BRELLIXDEBUG";

namespace debug {

// Decided once per process, from the environment at the first use.
bool in_debugger();
bool in_debug_mode();
bool enable_debug_output();

// Writes one finished line (a line break is added) when debug output is on.
void write_line(std::string_view line);

// Plain text form of one value, as the program writes values everywhere.
inline std::string plain_text(std::string_view v) { return std::string(v); }
inline std::string plain_text(const char* v) { return std::string(v); }
inline std::string plain_text(const std::string& v) { return v; }
inline std::string plain_text(bool v) { return v ? "True" : "False"; }
inline std::string plain_text(char v) { return std::string(1, v); }
template <typename T>
    requires std::is_integral_v<T>
std::string plain_text(T v) { return integer_text(static_cast<std::int64_t>(v)); }
template <typename T>
    requires std::is_floating_point_v<T>
std::string plain_text(T v) { return real_text(static_cast<double>(v)); }

}  // namespace debug

// debug_print("a", 1, 2.5) writes "a 1 2.5"; no argument writes an empty line.
template <typename... Args>
void debug_print(const Args&... args) {
    if (!debug::enable_debug_output()) return;
    std::string line;
    bool first = true;
    ((line += (first ? "" : " "), line += debug::plain_text(args), first = false), ...);
    debug::write_line(line);
}

}  // namespace brellix
