#pragma once
// Keeps the system awake while long computations run. Only Windows is acted on;
// elsewhere both calls do nothing. Requests are not counted: one disable() ends
// the request however many enable() calls came before.

#include <cstdint>
#include <optional>
#include <string_view>

namespace brellix::osapi_hibernation_inhibit {

// Flags of SetThreadExecutionState, the published Windows values.
inline constexpr std::uint32_t ES_CONTINUOUS = 0x80000000u;
inline constexpr std::uint32_t ES_SYSTEM_REQUIRED = 0x1u;
inline constexpr std::uint32_t ES_AWAYMODE_REQUIRED = 0x40u;

// The execution state to request on the named system, nothing where none is
// requested. The display is never kept on.
std::optional<std::uint32_t> execution_state_request(std::string_view os_name, bool keep_awake);

// Called on the GUI thread, which owns the request. Nothing is reported.
void enable();
void disable();

}  // namespace brellix::osapi_hibernation_inhibit
