// libFuzzer target: recording headers of every format, and the RXW block reader,
// built from arbitrary bytes. The first byte chooses how the bytes are named; with
// the name mode the file name itself comes from the input.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "fuzz_files.h"
#include "recording/sdr_wav_header.h"
#include "recording/winradio_data_file.h"

namespace {

using brellix::SdrWavHeader;

void parse(const std::filesystem::path& path, const nlohmann::ordered_json* settings) {
    try {
        const SdrWavHeader header(path.string(), settings);
        // Everything the callers use must be consistent when a format was recognised.
        if (header.format) {
            if (!header.frames || !header.sampling_rate_hz || !header.data_start_pos || !header.subtype ||
                !header.bytes_per_datavalue || !header.datetimeutc)
                std::abort();
            if (*header.sampling_rate_hz <= 0 || *header.frames < 0 || header.num_iq_channels < 1) std::abort();
        }
    } catch (const brellix::SdrWavHeaderError&) {
    }
}

void read_blocks(const std::filesystem::path& path, bool g39) {
    try {
        brellix::WinradioDataFile reader(g39 ? "WiNRADIO-RXW-G39" : "WiNRADIO-RXW-G33", path.string());
        const std::int64_t frames = reader.frames();
        const std::int64_t positions[] = {frames / 2, 0, frames, frames > 0 ? frames - 1 : 0, -1, frames + 1};
        for (const std::int64_t position : positions) {
            try {
                reader.seek(position);
                const std::int64_t left = frames - position;
                reader.read(left < 64 ? left : 64);
                reader.read(1);
            } catch (const std::exception&) {
            }
        }
        reader.close();
    } catch (const std::exception&) {
    }
}

// A file name from the input: no folder separators, no NUL, not empty.
std::string name_from(const std::uint8_t* data, std::size_t size, std::size_t& used) {
    std::string name;
    used = 0;
    while (used < size && used < 96 && data[used] != 0) {
        const char c = static_cast<char>(data[used++]);
        name += (c == '/') ? '_' : c;
    }
    if (used < size) ++used;  // the NUL
    if (name.empty() || name == "." || name == "..") name = "x.wav";
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t mode = data[0] % 10;
    ++data;
    --size;
    const std::filesystem::path& folder = brellix::fuzz::work_folder();
    static const bool dated_folder = std::filesystem::create_directories(folder / "2024_03_15");
    (void)dated_folder;
    const nlohmann::ordered_json utc{{"sdrsharp_filenametime_mode", "UTC"}};
    const nlohmann::ordered_json local{{"sdrsharp_filenametime_mode", "LOCAL"}};

    std::filesystem::path path;
    const nlohmann::ordered_json* settings = nullptr;
    switch (mode) {
        case 0: path = folder / "f.wav"; break;
        case 1: path = folder / "SDRconnect_IQ_20240315_061500_9600000Hz.wav"; break;
        case 2: path = folder / "2024_03_15" / "06-15-00_9600000hz.wav"; settings = &utc; break;
        case 3: path = folder / "data.raw"; break;
        case 4: path = folder / "iq_pcm16_ch2_sr48000.raw"; settings = &local; break;
        case 5: path = folder / "rec-7.2MHz_21-03-05_12'00'00-^002.ddc"; break;
        case 6: path = folder / "a.p22"; break;
        case 7:
        case 8: path = folder / "a.rxw"; break;
        default: {
            // The name comes from the input, the content after it.
            std::size_t used = 0;
            path = folder / name_from(data, size, used);
            data += used;
            size -= used;
            settings = (size % 2 == 0) ? &utc : nullptr;
            break;
        }
    }
    brellix::fuzz::write_input(path, data, size);
    parse(path, settings);
    if (mode == 7 || mode == 8) read_blocks(path, mode == 8);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return 0;
}
