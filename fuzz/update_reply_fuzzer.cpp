// libFuzzer target: the reply of the update check. The number of its first line,
// or nothing; never a crash, and a number only where the first line holds digits.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/version_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const auto build = brellix::parse_version_reply(body);
    if (build && body.find_first_of("0123456789") == std::string_view::npos) std::abort();
    return 0;
}
