// The readers of the user's files and of data files on inputs with many members,
// keys or values: 10k, 100k and 1M of them, each read once after a warm-up. Every
// reader is linear, so ten times the input should cost about ten times the time;
// the goals are 0.1 s for a preferences file of 100k keys and 0.5 s for each
// other reader at 100k.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/data_loader.h"
#include "platform/json_reader.h"
#include "platform/preferences_store.h"
#include "platform/python_literal.h"
#include "stations/qth_container.h"
#include "support/temp_dir.h"

namespace {

using namespace brellix;
using Clock = std::chrono::steady_clock;

double seconds_of(const std::function<void()>& work) {
    work();  // warm-up: caches and allocator
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string preferences_text_of(int keys) {
    std::string text = "preferences = {}\n";
    for (int i = 0; i < keys; ++i) text += "preferences['key_" + std::to_string(i) + "'] = " + std::to_string(i) + "\n";
    return text;
}

std::string literal_dictionary_of(int entries) {
    std::string text = "{";
    for (int i = 0; i < entries; ++i) text += "'entry_" + std::to_string(i) + "': " + std::to_string(i) + ", ";
    return text + "}";
}

std::string json_object_of(int members) {
    std::string text = "{";
    for (int i = 0; i < members; ++i) text += (i > 0 ? ", \"m" : "\"m") + std::to_string(i) + "\": " + std::to_string(i);
    return text + "}";
}

// A small data file with many members at its top level.
std::string data_file_of(int members) {
    std::string text = R"({"quarvel_version": 1492, "analysis_list": ["analysis_10k"], )"
                       R"("general": {"import_path": "/none", "sampling_rate_hz": 2000000, "center_frequency_hz": 1000000, )"
                       R"("have_calibration": false}, "file_list": [{"name": "a.wav", "date": "2024-03-05 10:00:00.000000", )"
                       R"("num_frames": 2000000}, {"name": null, "date": "2024-03-05 10:00:01.000000", "num_frames": 0}], )"
                       R"("analysis_10k": {"data": [{"date": "2024-03-05 10:00:00.500000", "new_block": false, )"
                       R"("signal": [-80.0, -81.0], "noise": [-100.0, -101.0]}], "khz_first": 530, "khz_last": 540, )"
                       R"("contrast_minimum": 3.0, "contrast_highlight": 10.0, "contrast_maximum": 30.0, "hidden_channels_khz": []})";
    for (int i = 0; i < members; ++i) text += ", \"extra_" + std::to_string(i) + "\": " + std::to_string(i);
    return text + "}";
}

std::string location_file_of(int members) {
    std::string text = R"([{"uuid": "u1", "name": "Home")";
    for (int i = 0; i < members; ++i) text += ", \"extra_" + std::to_string(i) + "\": " + std::to_string(i);
    return text + "}]";
}

std::string legacy_csv_of(int hidden) {
    std::string text = "Pallimor,601,2019-11-03\n\"C:\\rec\",\"/rec\"\n500,510,48000,500000\n3,10,30\n540\n";
    for (int i = 0; i < hidden; ++i) text += (i > 0 ? "," : "") + std::to_string(2000 + i);
    return text + "\n2019-11-03 17:45:00.000000,rec1.wav,480000,0,-61.5,-90.2\n";
}

}  // namespace

// Other counts may be given as arguments (three at most).
int main(int argc, char** argv) {
    test::TempDir folder;
    std::vector<int> sizes = {10000, 100000, 1000000};
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc && i <= 3; ++i) sizes.push_back(std::atoi(argv[i]));
    }
    std::printf("%-44s", "reader (count of members, keys or values)");
    for (const int n : sizes) std::printf(" %12d", n);
    std::printf("  goal at 100k\n");
    const auto row = [&](const char* name, const char* goal, const std::function<std::function<void()>(int)>& make) {
        std::printf("%-44s", name);
        for (const int n : sizes) std::printf(" %10.4f s", seconds_of(make(n)));
        std::printf("  %s\n", goal);
        std::fflush(stdout);
    };
    row("preferences file, keys", "<= 0.1 s", [](int n) {
        return [text = preferences_text_of(n)] { (void)parse_preferences_text(text); };
    });
    row("Python-literal dictionary, entries", "<= 0.5 s", [](int n) {
        return [text = literal_dictionary_of(n)] { (void)parse_python_literal(text); };
    });
    row("JSON object, members", "<= 0.5 s", [](int n) {
        return [text = json_object_of(n)] { (void)parse_json_text(text); };
    });
    row(".brx file, top-level members", "<= 0.5 s", [&](int n) {
        const auto path = folder / "many.brx";
        test::write_file(path, data_file_of(n));
        return [path] {
            DataLoader loader([](const std::string&) -> std::optional<UtcTime> { return std::nullopt; });
            if (!loader.load_file(path.string(), true)) std::printf("(refused) ");
        };
    });
    row("qth.json, members of one location", "<= 0.5 s", [&](int n) {
        const auto path = folder / "qth.json";
        test::write_file(path, location_file_of(n));
        return [path] { QthContainer store(path); };
    });
    row("legacy CSV, hidden-channel values", "<= 0.5 s", [&](int n) {
        const auto path = folder / "legacy.csv";
        test::write_file(path, legacy_csv_of(n));
        return [path] {
            DataLoader loader([](const std::string&) -> std::optional<UtcTime> { return std::nullopt; });
            if (!loader.load_file(path.string(), true)) std::printf("(refused) ");
        };
    });
    return 0;
}
