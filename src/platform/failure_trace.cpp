#include "platform/failure_trace.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace brellix {

namespace {

std::string readable_type_name(const std::type_info* type) {
    if (type == nullptr) return "unknown failure";
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type->name());
}

// Appends the line of the failure being handled right now, then the lines of any
// failure nested inside it.
void append_current_failure(std::string& lines, int depth) {
    const std::string type = readable_type_name(abi::__cxa_current_exception_type());
    try {
        throw;
    } catch (const std::exception& e) {
        // Failures that carry no text of their own (what() is the base class's
        // generic text) are named by their type alone.
        const std::string text = e.what();
        lines += text.empty() || text == "std::exception" ? type + "\n" : type + ": " + text + "\n";
        if (depth < 32) {
            try {
                std::rethrow_if_nested(e);
            } catch (...) {
                append_current_failure(lines, depth + 1);
            }
        }
    } catch (...) {
        lines += type + "\n";
    }
}

}  // namespace

std::string failure_trace_lines(std::exception_ptr failure) {
    if (!failure) return "unknown failure\n";
    std::string lines;
    try {
        std::rethrow_exception(failure);
    } catch (...) {
        append_current_failure(lines, 0);
    }
    return lines;
}

std::string crash_report_text(std::string_view process_name, std::exception_ptr failure) {
    return "Crash in process " + std::string(process_name) + "\n" + failure_trace_lines(failure);
}

}  // namespace brellix
