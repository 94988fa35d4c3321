#include "platform/osapi_hibernation_inhibit.h"

#include "platform/os_platform.h"

namespace brellix::osapi_hibernation_inhibit {

namespace {

void set_thread_execution_state(std::uint32_t flags);

void request(bool keep_awake) {
    try {
        if (const auto flags = execution_state_request(operating_system_name(), keep_awake))
            set_thread_execution_state(*flags);
    } catch (...) {
        // A refused request goes unnoticed, as the system itself would leave it.
    }
}

#if !defined(_WIN32)
void set_thread_execution_state(std::uint32_t) {}
#endif

}  // namespace

std::optional<std::uint32_t> execution_state_request(std::string_view os_name, bool keep_awake) {
    if (os_name != kWindowsName) return std::nullopt;
    return keep_awake ? (ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_AWAYMODE_REQUIRED) : ES_CONTINUOUS;
}

void enable() { request(true); }
void disable() { request(false); }

}  // namespace brellix::osapi_hibernation_inhibit

#if defined(_WIN32)
// Included last: windows.h defines the flag names above as macros.
#define WIN32_LEAN_AND_MEAN
#define NOGDI
#include <windows.h>

namespace brellix::osapi_hibernation_inhibit {
namespace {
void set_thread_execution_state(std::uint32_t flags) {
    ::SetThreadExecutionState(static_cast<EXECUTION_STATE>(flags));
}
}  // namespace
}  // namespace brellix::osapi_hibernation_inhibit
#endif
