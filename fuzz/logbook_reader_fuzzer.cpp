// libFuzzer target: the logbook reader. A refusal is fine; a crash, a hang or
// undefined behaviour is not. A logbook that loads must write out and read back
// to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "logbook/logbook_file.h"

namespace {

std::string text_of(const std::vector<brellix::LogEntry>& logs) {
    std::vector<const brellix::LogEntry*> order;
    for (const auto& log : logs) order.push_back(&log);
    return brellix::logbook_text(order);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto logs = brellix::read_logbook_text(text, "logbook.json");
    if (!logs) return 0;
    const std::string written = text_of(logs.value());
    auto again = brellix::read_logbook_text(written, "logbook.json");
    if (!again || text_of(again.value()) != written) std::abort();
    return 0;
}
