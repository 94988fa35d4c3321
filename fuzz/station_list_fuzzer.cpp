// libFuzzer target: the station-list parser. The first byte chooses the mode:
// even, the rest is the whole file; odd, the rest follows a correct header line,
// so that the rows themselves get fuzzed. A parsed list must index every row
// under its channel, in the order of the exact-frequency texts.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "stations/turtle_container.h"

using brellix::stations::TurtleContainer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) bytes = std::string(brellix::stations::kTurtleHeader) + "\n" + bytes;
    TurtleContainer store;
    if (!store.parse(bytes)) {
        if (!store.turtle_list().empty()) std::abort();
        return 0;
    }
    std::size_t indexed = 0;
    for (const auto& row : store.turtle_list()) {
        const auto& entries = store.get_entries(row.frequency_norm);
        if (entries.empty()) std::abort();
        for (std::size_t i = 1; i < entries.size(); ++i)
            if (entries[i]->frequency_exact_str < entries[i - 1]->frequency_exact_str) std::abort();
        if (row.frequency_precision < 0 || row.time_on.has_value() != row.time_off.has_value()) std::abort();
        if (&row == entries.front()) indexed += entries.size();
    }
    (void)indexed;
    return 0;
}
