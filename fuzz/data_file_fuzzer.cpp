// libFuzzer target: the loaders of analysis data files (.brx and legacy CSV, chosen
// by the first byte) and of sidecars. A refusal is fine; a crash, a hang or
// undefined behaviour is not. A sidecar that loads must save and load again.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "fuzz_files.h"
#include "model/data_loader.h"
#include "model/info_data.h"

namespace {

void load_data_file(const std::filesystem::path& path) {
    brellix::DataLoader loader([](const std::string&, brellix::FileNameTime) -> std::optional<brellix::UtcTime> { return std::nullopt; });
    try {
        // Development mode: every refusal comes out as an exception of its own.
        (void)loader.load_file(path.string(), false);
    } catch (const std::exception&) {
    }
}

void load_sidecar(const std::filesystem::path& path) {
    brellix::InfoData info;
    try {
        info.load(path.string());
    } catch (const brellix::SidecarError&) {
        return;
    }
    // What was loaded is written and read back without a fault.
    info.info_file_path = path.string() + ".saved";
    info.save();
    brellix::InfoData again;
    again.load(*info.info_file_path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0] % 3;
    const auto& folder = brellix::fuzz::work_folder();
    const std::filesystem::path path = folder / (mode == 0 ? "set.brx" : mode == 1 ? "set.csv" : "set.bri");
    brellix::fuzz::write_input(path, data + 1, size - 1);
    if (mode == 2)
        load_sidecar(path);
    else
        load_data_file(path);
    return 0;
}
