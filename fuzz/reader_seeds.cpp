// Writes the seed corpora of the data file, JSON, station list and sample reader fuzzers, each
// input prefixed with the byte that chooses its mode in the target:
//   reader_fuzz_seeds <seeds folder> <tests/data folder>
// Data files and sidecars come from the test fixtures, recordings from the writers
// of the test recordings.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "seed_files.h"
#include "support/damaged_files.h"
#include "support/recording_writers.h"

using namespace brellix;
using namespace brellix::test;
using brellix::fuzz::seed;
using brellix::fuzz::slurp;

namespace {

const char kLegacyCsv[] =
    "Pallimor,601,2019-11-03\n\"C:\\recordings\\mw\",\"/legacy/recordings\"\n500,520,48000,500000,1\n3,10,30\n"
    "540\n1000,630\n"
    "2019-11-03 17:45:00.000000,rec1.wav,480000,0,-61.5,-90.2,-60.0,-91.0,x,0.25,1.5\n"
    "2019-11-03 17:45:10.000000,rec2.wav,480000,0,-61.5,-90.2,-60.0,-91.0,x,0.5,2.5\n";

// A seed for a target that reads its input as it is (no mode byte).
void raw_seed(const std::filesystem::path& folder, const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Preferences texts (mode 0) and literals (mode 1), batch tasks with stored
// settings, location files and update-check replies.
void write_settings_seeds(const std::filesystem::path& seeds, const std::filesystem::path& test_data) {
    seed(seeds / "preferences", "after_close", '\0', slurp(test_data / "app" / "preferences_after_close.py"));
    for (const auto& damaged : damaged_preference_texts())
        seed(seeds / "preferences", std::string("damaged_") + damaged.name, '\0', damaged.bytes);
    seed(seeds / "preferences", "whole_dictionary", '\0', "preferences = {'a': 1, 'b': (2,)}\ndynamic = {'x': [1,\n 2]}\n");
    const char* literals[] = {R"({'f10k': {'measurements_per_minute': 60, 'title': 'it\'s'}, 'x': [1.5, -2, None, True]})",
                              "(1200, 800)", "0x1F_FF", "1e999", R"(r'C:\raw' u'x' "y")", "'''triple\nline'''"};
    int n = 0;
    for (const char* literal : literals) seed(seeds / "preferences", "literal_" + std::to_string(n++), '\1', literal);

    const char* tasks[] = {
        "-import=f10k,path=/rec/night,title=Night_scan,file_suffix=a,measurements_per_minute=60,"
        "calibration=known_1:460000:0.5,qth=Home\n{'f10k': {'measurements_per_minute': 60, 'calibration_method': "
        "'Passive'}, 'advanced_settings': {'sdrsharp_filenametime_mode': False}}",
        "-import=ffm,path=/rec,calibration=known_2:531000:1602000\n{'ffm': {'fft_resolution_hz': 0.5, 'time_interval_ms': 9e18}}",
        "-import=fmw,path=/a,path=/b,calibration=passive",
        "--help",
    };
    n = 0;
    for (const char* task : tasks) raw_seed(seeds / "batch_task", "task_" + std::to_string(n++), task);

    raw_seed(seeds / "locations", "two",
             R"([{"uuid": "u1", "name": "K\u00f6ln", "locator": "JO30ma", "mwlist_id": "12"}, )"
             R"({"uuid": "u2", "name": "Home", "extra": [1, {"a": null}]}])");
    raw_seed(seeds / "locations", "empty", "[]");
    for (const auto& damaged : damaged_location_texts())
        raw_seed(seeds / "locations", std::string("damaged_") + damaged.name, damaged.bytes);

    raw_seed(seeds / "update_reply", "number", " 1500 \r\nsecond line\r\n");
    raw_seed(seeds / "update_reply", "underscores", "-1_600\n");
    raw_seed(seeds / "update_reply", "page", "<!DOCTYPE html><html><body>Not Found</body></html>");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: reader_fuzz_seeds <seeds folder> <tests/data folder>\n";
        return 2;
    }
    const std::filesystem::path seeds = argv[1];
    const std::filesystem::path fixtures = std::filesystem::path(argv[2]) / "model";

    // Data files (mode 0 .brx, 1 CSV, 2 sidecar) and the JSON texts among them.
    int n = 0;
    for (const auto& item : std::filesystem::directory_iterator(fixtures)) {
        const std::string text = slurp(item.path());
        const bool sidecar = item.path().extension() == ".bri";
        seed(seeds / "data_file", item.path().filename().string(), sidecar ? '\2' : '\0', text);
        seed(seeds / "json", "fixture_" + std::to_string(n++), '\0', text);
    }
    seed(seeds / "data_file", "legacy.csv", '\1', kLegacyCsv);
    // Logbooks as they stand (that target has one mode, so no mode byte).
    std::filesystem::create_directories(seeds / "logbook");
    for (const auto& item : std::filesystem::directory_iterator(fixtures.parent_path() / "logbook"))
        std::filesystem::copy_file(item.path(), seeds / "logbook" / item.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing);
    seed(seeds / "json", "numbers", '\x40', "[-87.3, 12, 0.125, 1e-5, -0.0, 1E+3, NaN, Infinity, -Infinity, 9007199254740993]");
    seed(seeds / "json", "strings", '\x20', R"({"a": "\u00e4\ud83d\ude00\n", "b": [true, false, null, {}], "c": ""})");

    // The test station list, whole (mode 0) and a few of its rows after the header (mode 1).
    const std::string stations = slurp(std::filesystem::path(argv[2]) / "stations" / "turtle.txt");
    seed(seeds / "station_list", "turtle", '\0', stations);
    const auto rows = stations.find('\n');
    seed(seeds / "station_list", "rows", '\1', stations.substr(rows + 1, 2000));

    // Recordings: the name index of the target (plus 9 for the prefetching reader).
    const std::filesystem::path scratch = seeds / "scratch.bin";
    const UtcTime start = utc_time(2024, 3, 15, 6, 15, 0);
    WavSpec wav;
    wav.frames = 300;
    wav.chunks = {vendor_chunk(WavVendor::sdr_console, 7100000, start, 48000)};
    write_wav(scratch, wav);
    seed(seeds / "sample_reader", "wav", '\0', slurp(scratch));
    seed(seeds / "sample_reader", "wav_prefetch", '\x09', slurp(scratch));
    wav.subtype = "FLOAT";
    write_wav(scratch, wav);
    seed(seeds / "sample_reader", "wav_float", '\0', slurp(scratch));
    seed(seeds / "sample_reader", "raw_iq_two_channels", '\1', encode_samples("PCM_16", 4, 200, {}));
    seed(seeds / "sample_reader", "raw_iq_float", '\x0b', encode_samples("FLOAT", 2, 200, {}));
    seed(seeds / "sample_reader", "raw_iq_u8", '\3', encode_samples("PCM_U8", 2, 200, {}));
    P22Header p22;
    p22.dual_channel_flag = 1;
    p22.center_frequency_hz[0] = 7100000.0;
    seed(seeds / "sample_reader", "p22", '\7', p22_header(p22) + std::string(256, '\3'));
    RxwSpec rxw;
    rxw.blocks = {RxwBlockSpec{3, std::nullopt, 305, 116444736000000000, 7100000},
                  RxwBlockSpec{2, std::nullopt, 305, 116444736000000000, 7100000}};
    write_rxw(scratch, rxw);
    seed(seeds / "sample_reader", "rxw", '\x08', slurp(scratch));
    std::filesystem::remove(scratch);
    write_settings_seeds(seeds, argv[2]);
    return 0;
}
