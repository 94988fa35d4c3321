// libFuzzer target: the sample readers on fuzzed recordings. The first byte names
// the file (and so its format) and picks the synchronous or the prefetching reader;
// a recording whose header is accepted is then read at a few positions. A read gives
// exactly the frames asked for or a failure; nothing may crash.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "fuzz_files.h"
#include "recording/sdr_data_file.h"
#include "recording/sdr_wav_header.h"

namespace {

constexpr const char* kNames[] = {
    "f.wav", "iq_pcm16_ch2_cf1000000_sr48000_dt20240301-120000.raw", "iq_float_cf1000000_sr48000.raw",
    "iq_pcmu8_cf1000000_sr48000.raw", "gqrx_20240301_120000_7100000_192000_fc.raw", "data.raw",
    "rec-7.2MHz_21-03-05_12'00'00-^002.ddc", "a.p22", "a.rxw"};

void read_some(brellix::SampleReader& reader, bool exact) {
    const std::int64_t frames = reader.frames();
    const std::int64_t positions[] = {0, frames / 2, frames - 1, frames, -1};
    for (const std::int64_t position : positions) {
        try {
            reader.seek(position);
            for (const std::int64_t count : {std::int64_t{1}, std::int64_t{0}, std::int64_t{257}}) {
                const brellix::SampleBlock block = reader.read(count, true);
                if (exact && block.rows() != static_cast<std::size_t>(count)) std::abort();
                if (block.columns != 2 && block.columns != 4) std::abort();
            }
        } catch (const std::exception&) {
        }
    }
    reader.close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t name_index = data[0] % std::size(kNames);
    const bool prefetch = data[0] / std::size(kNames) % 2 == 1;
    const std::filesystem::path path = brellix::fuzz::work_folder() / kNames[name_index];
    brellix::fuzz::write_input(path, data + 1, size - 1);
    try {
        const brellix::SdrWavHeader header(path.string(), &brellix::default_import_header_settings());
        if (!header.format) return 0;
        auto reader = brellix::get_data_file(path.string(), *header.format, prefetch ? std::int64_t{64} : 0);
        // Block files may end inside a block: fewer frames are allowed there.
        read_some(*reader, !header.format->starts_with("WiNRADIO-RXW-"));
    } catch (const std::exception&) {
    }
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return 0;
}
