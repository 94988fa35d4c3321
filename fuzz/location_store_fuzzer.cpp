// libFuzzer target: the receiving-location store on a file of fuzzed bytes. A
// file that fails to load is left as it is; one that loads saves and loads again
// to the same records, and lookups never fail.
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "fuzz_files.h"
#include "platform/json_writer.h"
#include "stations/qth_container.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& folder = brellix::fuzz::work_folder();
    const std::filesystem::path path = folder / "qth.json";
    std::filesystem::remove(folder / "qth.json.unreadable");
    brellix::fuzz::write_input(path, data, size);
    brellix::QthContainer store(path);
    if (store.file_problem()) {
        if (!store.qth_list().empty() || std::filesystem::file_size(path) != size) std::abort();
        return 0;
    }
    for (const auto& entry : store.qth_list()) {
        (void)store.get_entry(entry->uuid_text(), entry->name_text());
        (void)store.get_entry(std::nullopt, entry->name_text());
    }
    if (!store.save_qth_list()) std::abort();
    brellix::QthContainer again(path);
    if (again.file_problem() || again.qth_list().size() != store.qth_list().size()) std::abort();
    for (std::size_t i = 0; i < again.qth_list().size(); ++i) {
        const brellix::QthEntry& a = *store.qth_list()[i];
        const brellix::QthEntry& b = *again.qth_list()[i];
        // Compared as written: a NaN a hand-edited file held is never equal to itself.
        const auto text = [](const brellix::QthEntry& e) {
            return brellix::json_text(e.uuid) + brellix::json_text(e.name) + brellix::json_text(e.locator) +
                   brellix::json_text(e.mwlist_id);
        };
        if (text(a) != text(b)) std::abort();
    }
    return 0;
}
