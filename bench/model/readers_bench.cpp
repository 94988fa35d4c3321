// The readers and writers of the user's stores and of data files on inputs with
// many members, keys or values: 10k, 100k and 1M of them, each the best of a few
// runs after a warm-up. Every one is linear, so ten times the input should cost about ten
// times the time: the last column is the time of the largest count over that of
// the middle one, against its goal (at most 12 for 1M against 100k); the first two
// rows, a plain copy and a key index, show what the memory alone adds to that
// ratio on this machine (a quadratic path gives about 100 for ten times the count).
// The allocator keeps what it is given back, so every count is measured with its
// memory already mapped: otherwise only the large counts pay the kernel's fresh
// pages at every run, and the ratio measures that. The goals at 100k are
// 0.1 s for a preferences file of 100k keys and 0.5 s for each other.
// These inputs are far beyond what the fuzz targets reach (their inputs are
// capped at a few kilobytes), so this is where a quadratic path would show.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <malloc.h>

#include "app/player_parameters.h"
#include "dialogs/import_parameters.h"
#include "analysis/import_constants.h"
#include "logbook/logbook_container.h"
#include "logbook/logbook_file.h"
#include "model/data_loader.h"
#include "model/info_data.h"
#include "platform/json_reader.h"
#include "platform/key_index.h"
#include "platform/preferences_store.h"
#include "platform/python_literal.h"
#include "stations/qth_container.h"
#include "support/temp_dir.h"

namespace {

using namespace brellix;
using Clock = std::chrono::steady_clock;

// The best of at least two runs (up to five while they take less than a second
// in all) after a warm-up: another process on the machine only ever adds time.
double seconds_of(const std::function<void()>& work) {
    work();  // warm-up: caches and allocator
    double best = 0.0, total = 0.0;
    for (int runs = 0; runs < 2 || (runs < 5 && total < 1.0); ++runs) {
        const auto start = Clock::now();
        work();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        best = runs == 0 ? seconds : std::min(best, seconds);
        total += seconds;
    }
    return best;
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

// One logbook entry with `members` members that the program does not know.
std::string logbook_with_unknown_members(int members) {
    std::string text = R"([{"date": "2024-03-05 21:07", "frequency_khz": 999, "station": "S", "country": "D", )"
                       R"("language": "", "qth": "Home")";
    for (int i = 0; i < members; ++i) text += ", \"x" + std::to_string(i) + "\": " + std::to_string(i);
    return text + "}]";
}

std::string logbook_of(int logs) {
    std::string text = "[";
    for (int i = 0; i < logs; ++i)
        text += std::string(i > 0 ? ", " : "") + R"({"date": "2024-03-05 21:07", "frequency_khz": )" +
                std::to_string(500 + i % 1200) + R"(, "station": "S)" + std::to_string(i) +
                R"(", "country": "D", "language": "", "qth": "Home"})";
    return text + "]";
}

nlohmann::ordered_json player_parameters_of(int frequencies) {
    std::string text = "{";
    for (int i = 0; i < frequencies; ++i)
        text += std::string(i > 0 ? ", \"" : "\"") + std::to_string(i) + R"(": {"bandwidth": 4000})";
    return parse_json_text(text + "}");
}

// Import parameters whose f10k set holds `keys` keys the defaults lack.
nlohmann::ordered_json import_parameters_of(int keys) {
    nlohmann::ordered_json parameters = DefaultParameters();
    std::string text = "{";
    for (int i = 0; i < keys; ++i) text += std::string(i > 0 ? ", \"" : "\"") + "k" + std::to_string(i) + "\": 1";
    nlohmann::ordered_json set = parse_json_text(text + "}");
    parameters["f10k"] = std::move(set);
    return parameters;
}

// A sidecar with `entries` phasing entries and as many offsets.
std::string sidecar_of(int entries) {
    std::string phasing, offsets;
    for (int i = 0; i < entries; ++i) {
        const std::string key = "\"" + std::to_string(100 + i) + "\": ";
        phasing += (i > 0 ? ", " : "") + key + R"({"phase": 90, "balance": "A"})";
        offsets += (i > 0 ? ", " : "") + key + "1.5";
    }
    return R"({"analysis_list": ["analysis_10k"], "phasing_data": {)" + phasing +
           R"(}, "analysis_10k": {"bookmark_list": [], "fsam_offset_list": {)" + offsets + "}}}";
}

}  // namespace

// Other counts may be given as arguments (three at most); an argument that is no
// number runs only the rows whose name holds it.
int main(int argc, char** argv) {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    test::TempDir folder;
    std::vector<int> sizes;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (!argument.empty() && std::isdigit(static_cast<unsigned char>(argument[0])) != 0) {
            if (sizes.size() < 3) sizes.push_back(std::atoi(argument.c_str()));
        } else {
            only.push_back(argument);
        }
    }
    if (sizes.empty()) sizes = {10000, 100000, 1000000};
    std::printf("%-48s", "reader or writer (count of members, keys or values)");
    for (const int n : sizes) std::printf(" %12d", n);
    std::printf("  goal at 100k  last/middle (goal)\n");
    const double growth = sizes.size() >= 2 ? static_cast<double>(sizes.back()) / sizes[sizes.size() - 2] : 1.0;
    const auto row = [&](const char* name, const char* goal, const std::function<std::function<void()>(int)>& make) {
        if (!only.empty() && std::none_of(only.begin(), only.end(), [&](const std::string& part) {
                return std::string_view(name).find(part) != std::string_view::npos;
            }))
            return;
        std::printf("%-48s", name);
        std::vector<double> times;
        for (const int n : sizes) {
            times.push_back(seconds_of(make(n)));
            std::printf(" %10.4f s", times.back());
            std::fflush(stdout);
        }
        std::printf("  %-12s", goal);
        // Linear: ten times the count within 12 times the time (1.2 times the growth).
        if (times.size() >= 2 && times[times.size() - 2] > 0.0)
            std::printf("  %6.1fx (<= %.0fx)", times.back() / times[times.size() - 2], 1.2 * growth);
        std::printf("\n");
        std::fflush(stdout);
    };
    // The yardstick: work that is linear by construction (a copy of an object of n
    // members, and its release), whose ratio shows what the machine's caches and
    // memory add from the middle count to the largest one.
    row("reference: copy of an object (linear)", "", [](int n) {
        return [object = parse_json_text(json_object_of(n))] { nlohmann::ordered_json copy = object; };
    });
    // What the readers that keep the first place of a repeated key pay at least: one
    // lookup and one insert per key in an index that outgrows the caches.
    row("reference: key index of n keys (linear)", "", [](int n) {
        std::vector<std::string> keys;
        for (int i = 0; i < n; ++i) keys.push_back("key_" + std::to_string(i));
        return [keys = std::move(keys)] {
            KeyIndex index;
            const auto key_at = [&](std::size_t place) -> const std::string& { return keys[place]; };
            for (std::size_t place = 0; place < keys.size(); ++place) {
                const std::uint32_t hash = KeyIndex::hash_of(keys[place]);
                if (index.find(keys[place], hash, key_at, keys.size()) == keys.size()) index.add(hash, place);
            }
        };
    });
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
            DataLoader loader([](const std::string&, FileNameTime) -> std::optional<UtcTime> { return std::nullopt; });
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
            DataLoader loader([](const std::string&, FileNameTime) -> std::optional<UtcTime> { return std::nullopt; });
            if (!loader.load_file(path.string(), true)) std::printf("(refused) ");
        };
    });
    row("logbook read, unknown members of a log", "<= 0.5 s", [](int n) {
        return [text = logbook_with_unknown_members(n)] {
            if (!read_logbook_text(text, "logbook.json")) std::printf("(refused) ");
        };
    });
    row("logbook written, unknown members of a log", "<= 0.5 s", [](int n) {
        auto logs = std::make_shared<std::vector<LogEntry>>(read_logbook_text(logbook_with_unknown_members(n), "").value());
        return [logs] { (void)logbook_text({&logs->front()}); };
    });
    row("logbook file read and indexed, logs", "<= 0.5 s", [&](int n) {
        const auto path = folder / "logbook.json";
        test::write_file(path, logbook_of(n));
        return [path, backup = folder / "logbook_backup.json"] {
            LogbookContainer store(path, backup);
            if (!store.get_load_state().success) std::printf("(refused) ");
        };
    });
    row("logbook file written, logs", "<= 0.5 s", [](int n) {
        auto logs = std::make_shared<std::vector<LogEntry>>(read_logbook_text(logbook_of(n), "").value());
        return [logs] {
            std::vector<const LogEntry*> order;
            for (const LogEntry& log : *logs) order.push_back(&log);
            (void)logbook_text(order);
        };
    });
    row("player parameters to the preference, freqs", "<= 0.5 s", [](int n) {
        return [stored = player_parameters_of(n)] { (void)app::PlayerParameterStore(stored).to_json(); };
    });
    row("preferences text written, player_parameters", "<= 0.5 s", [](int n) {
        PreferencesStore::Entries entries{{"player_parameters", player_parameters_of(n)}};
        return [entries] { (void)preferences_text(entries); };
    });
    row("import parameters pruned, keys of a set", "<= 0.5 s", [](int n) {
        return [parameters = import_parameters_of(n)] {
            nlohmann::ordered_json copy = parameters;
            dialogs::prune_import_parameters(copy);
        };
    });
    row("import parameters completed, keys of a set", "<= 0.5 s", [](int n) {
        return [parameters = import_parameters_of(n)] {
            nlohmann::ordered_json copy = parameters;
            dialogs::complete_import_parameters(copy);
        };
    });
    row("sidecar read, phasing and offset entries", "<= 0.5 s", [&](int n) {
        const auto path = folder / "set.bri";
        test::write_file(path, sidecar_of(n));
        return [path] {
            InfoData info;
            info.load(path.string());
        };
    });
    row("sidecar written, phasing and offset entries", "<= 0.5 s", [&](int n) {
        const auto path = folder / "set.bri";
        test::write_file(path, sidecar_of(n));
        auto info = std::make_shared<InfoData>();
        info->load(path.string());
        return [info] { info->save(); };
    });
    row("sidecar written, analysis names", "<= 0.5 s", [&](int n) {
        auto info = std::make_shared<InfoData>();
        info->info_file_path = (folder / "names.bri").string();
        for (int i = 0; i < n; ++i) info->_ensure_analysis_exists("analysis_" + std::to_string(i));
        return [info] { info->save(); };
    });
    return 0;
}
