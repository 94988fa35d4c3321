#pragma once
// Helpers shared by the data model tests: fixture paths, a small data file to vary,
// and a fake recording-header reader.

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "model/data_loader.h"
#include "platform/helpers.h"
#include "platform/json_writer.h"
#include "support/temp_dir.h"

namespace brellix::test {

inline std::filesystem::path model_fixture(const std::string& name) {
    const char* root = std::getenv("BRELLIX_TEST_DATA");
    const std::filesystem::path base = root != nullptr ? root : BRELLIX_SOURCE_TEST_DATA;
    return base / "model" / name;
}

// A small current-generation data file: one 10 kHz analysis of two rows, no calibration.
inline nlohmann::ordered_json small_brx() {
    return nlohmann::ordered_json::parse(R"({
        "id": "quarvel data file v1", "quarvel_version": 1492, "analysis_list": ["analysis_10k"],
        "general": {"import_path": "/nowhere/recordings", "source_file_format": "WinRad", "qth_name": "Home",
                    "sampling_rate_hz": 2000000, "center_frequency_hz": 1000000, "num_iq_channels": 1,
                    "calibration_method": "OFF", "calibration_version": 3, "have_calibration": false, "num_gaps": 0},
        "calibration": [],
        "file_list": [{"name": "a.wav", "date": "2024-03-05 10:00:00.000000", "num_frames": 2000000, "time_gap_seconds": 0},
                      {"name": null, "date": "2024-03-05 10:00:01.000000", "num_frames": 0}],
        "averages": [{"noise_average_dbm": -100.0}],
        "analysis_10k": {"data": [{"date": "2024-03-05 10:00:00.500000", "new_block": false, "signal": [-80.0, -81.0], "noise": [-100.0, -101.0]},
                                  {"date": "2024-03-05 10:00:00.750000", "new_block": false, "signal": [-82.0, -83.0], "noise": [-102.0, -103.0]}],
                         "khz_first": 530, "khz_last": 540, "contrast_minimum": 3.0, "contrast_highlight": 10.0,
                         "contrast_maximum": 30.0, "hidden_channels_khz": []}
    })");
}

inline std::string write_brx(const TempDir& dir, const nlohmann::ordered_json& content,
                             const std::string& name = "data.brx") {
    const auto path = dir / name;
    write_file(path, json_text(content));
    return path.string();
}

// Start times by recording path (those in `local_starts` when file-name times are
// read as local time); a path in `unreadable` throws like a damaged header.
struct FakeHeaders {
    std::map<std::string, std::optional<UtcTime>> starts;
    std::map<std::string, std::optional<UtcTime>> local_starts;
    std::set<std::string> unreadable;
    std::vector<std::string> asked;

    RecordingStartReader reader() {
        return [this](const std::string& path, FileNameTime reading) -> std::optional<UtcTime> {
            asked.push_back(path);
            if (unreadable.count(path) != 0) throw std::runtime_error("damaged header");
            if (reading == FileNameTime::local)
                if (const auto it = local_starts.find(path); it != local_starts.end()) return it->second;
            const auto it = starts.find(path);
            return it == starts.end() ? std::nullopt : it->second;
        };
    }
};

}  // namespace brellix::test
