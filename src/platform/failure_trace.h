#pragma once
// Text forms of a failure that escaped: the trace lines and the crash report of a
// worker ("Crash in process " + name + line break + trace lines).

#include <exception>
#include <string>
#include <string_view>

namespace brellix {

// One line per failure, the outermost first, each ended by a line break: the
// failure's type and message ("std::runtime_error: disk full"). Failures nested
// with std::throw_with_nested follow as further lines. A failure that is no
// std::exception gives its type name alone.
std::string failure_trace_lines(std::exception_ptr failure);

// "Crash in process " + process name + "\n" + the trace lines.
std::string crash_report_text(std::string_view process_name, std::exception_ptr failure);

}  // namespace brellix
