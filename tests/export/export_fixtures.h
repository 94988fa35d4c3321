#pragma once
// Analyses, data files and drawing tools for the image export tests: analyses
// built in memory with known levels, written as data files when an entry point is
// under test; fixed-metric fonts and scale strips that show where they were
// pasted; golden images compared on decoded pixels.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "export/export_tools.h"
#include "platform/helpers.h"
#include "platform/json_writer.h"
#include "raster/png_io.h"
#include "support/fake_text_renderer.h"
#include "support/temp_dir.h"

namespace brellix::test {

using Json = nlohmann::ordered_json;

// Colours the fake strips mark their first column with, so a test sees which strip
// lies where.
inline constexpr Color kTopStripMark{200, 0, 200};
inline constexpr Color kBottomStripMark{0, 200, 200};

// Rows `step` apart from `start`; channel c of row i has a noise of -100 - c/2 dB
// and a signal-to-noise ratio of (3c + i) mod 40 dB, so every display level occurs.
struct AnalysisSpec {
    std::size_t channels = 10;
    std::size_t rows = 40;
    UtcTime start = utc_time(2024, 5, 1, 22, 50);
    std::chrono::seconds step = std::chrono::minutes(1);
    std::int64_t khz_first = 530;
    std::int64_t khz_step = 10;
    std::set<std::size_t> block_starts;  // rows flagged new_block
    double db_min = 6, db_hil = 12, db_max = 36;
    std::vector<std::int64_t> hidden_khz;
};

inline double spec_noise(std::size_t c) { return -100.0 - static_cast<double>(c) / 2.0; }
inline double spec_snr(std::size_t c, std::size_t i) { return static_cast<double>((3 * c + i) % 40); }

inline AnalysisInfo10K make_analysis(const AnalysisSpec& spec) {
    AnalysisInfo10K a;
    a.num_channels = static_cast<std::int64_t>(spec.channels);
    a.khz_first = spec.khz_first;
    a.khz_last = spec.khz_first + spec.khz_step * static_cast<std::int64_t>(spec.channels - 1);
    std::vector<std::int64_t> khz;
    for (std::size_t c = 0; c < spec.channels; ++c) khz.push_back(spec.khz_first + spec.khz_step * static_cast<std::int64_t>(c));
    a.frequency_list_khz = khz;
    a.hidden_channels_khz = spec.hidden_khz;
    a.contrast = ContrastInfo{spec.db_min, spec.db_hil, spec.db_max};
    for (std::size_t i = 0; i < spec.rows; ++i) {
        std::vector<float> signal;
        std::vector<float> noise;
        for (std::size_t c = 0; c < spec.channels; ++c) {
            noise.push_back(static_cast<float>(spec_noise(c)));
            signal.push_back(static_cast<float>(spec_noise(c) + spec_snr(c, i)));
        }
        a.append_data(spec.start + spec.step * static_cast<long>(i), spec.block_starts.contains(i), signal, noise);
    }
    return a;
}

// Average records with the given keys: "signal_average_10k" rises by 1 dB a row,
// "signal_average_9k" falls, "noise_average_dbm" alternates by 0.5 dB.
inline Json make_averages(std::size_t rows, const std::vector<std::string>& keys) {
    Json records = Json::array();
    for (std::size_t i = 0; i < rows; ++i) {
        Json record = Json::object();
        for (const std::string& key : keys) {
            if (key == "signal_average_10k") record[key] = -90.0 + static_cast<double>(i);
            if (key == "signal_average_9k") record[key] = -60.0 - static_cast<double>(i);
            if (key == "noise_average_dbm") record[key] = i % 2 == 0 ? -110.0 : -109.5;
        }
        records.push_back(record);
    }
    return records;
}

inline const std::vector<std::string> kAllAverageKeys{"signal_average_10k", "signal_average_9k", "noise_average_dbm"};

inline Json analysis_json(const AnalysisInfo10K& a) {
    Json rows = Json::array();
    for (const AnalysisData& row : a.data)
        rows.push_back(Json{{"date", date_to_string(row.date)}, {"new_block", row.new_block},
                            {"signal", row.signal}, {"noise", row.noise}});
    return Json{{"data", rows},
                {"khz_first", *a.khz_first},
                {"khz_last", *a.khz_last},
                {"contrast_minimum", *a.contrast.db_min},
                {"contrast_highlight", *a.contrast.db_hil},
                {"contrast_maximum", *a.contrast.db_max},
                {"hidden_channels_khz", a.hidden_channels_khz}};
}

// A current data file with the given analyses (name, record), averages and
// calibration records.
inline Json make_brx(const std::vector<std::pair<std::string, const AnalysisInfo10K*>>& analyses, Json averages,
                     Json calibration = Json::array(), Json import_path = "/data/recordings") {
    Json names = Json::array();
    for (const auto& [name, analysis] : analyses) names.push_back(name);
    const UtcTime start = analyses.empty() ? utc_time(2024, 5, 1) : analyses.front().second->data.front().date;
    Json general{{"import_path", std::move(import_path)}, {"source_file_format", "WinRad"}, {"qth_name", "Home"},
                 {"sampling_rate_hz", 2000000}, {"center_frequency_hz", 1000000}, {"num_iq_channels", 1},
                 {"calibration_method", calibration.empty() ? "OFF" : "Known_2"}, {"calibration_version", 3},
                 {"calibration_reference1_hz", 1008000}, {"calibration_reference2_hz", 1500},
                 {"have_calibration", !calibration.empty()}, {"num_gaps", 0}};
    Json brx{{"id", "quarvel data file v1"}, {"quarvel_version", 1492}, {"analysis_list", names},
             {"general", general}, {"calibration", std::move(calibration)},
             {"file_list", Json::array({Json{{"name", "a.wav"}, {"date", date_to_string(start)}, {"num_frames", 2000000},
                                             {"time_gap_seconds", 0}},
                                        Json{{"name", nullptr}, {"date", date_to_string(start + std::chrono::hours(12))},
                                             {"num_frames", 0}}})},
             {"averages", std::move(averages)}};
    for (const auto& [name, analysis] : analyses) brx[name] = analysis_json(*analysis);
    return brx;
}

inline std::string write_text_file(const TempDir& dir, const std::string& name, const std::string& text) {
    const auto path = dir / name;
    write_file(path, text);
    return path.string();
}

inline std::string write_brx_file(const TempDir& dir, const Json& brx, const std::string& name = "rec.brx") {
    return write_text_file(dir, name, json_text(brx));
}

// Fixed-metric fonts, strips that mark themselves, every folder writable.
inline ExportTools fake_tools() {
    ExportTools tools;
    tools.fonts = FrameFonts{std::make_shared<FakeTextRenderer>(kFontSizeHead),
                             std::make_shared<FakeTextRenderer>(kFontSizeData)};
    tools.frequency_strip = [](std::string_view name) -> std::optional<FrequencyStripMaker> {
        if (name == "analysis_10k_lowres") return std::nullopt;
        return FrequencyStripMaker([](StripSide side, int height, int zoom_x, std::int64_t channels, std::int64_t,
                                      std::int64_t, const std::vector<std::int64_t>&) {
            Image strip(static_cast<int>((channels + 10) * 7 * zoom_x), height, Color{60, 60, 60});
            strip.draw_line(0, 0, 0, height - 1, side == StripSide::top ? kTopStripMark : kBottomStripMark);
            return strip;
        });
    };
    // Column 0 of each row shows the row's minute of the hour, so the date list can
    // be read back from the page.
    tools.time_strip = [](StripSide, int width, int zoom_y, const std::vector<UtcTime>& dates) {
        Image strip(width, static_cast<int>(dates.size()) * zoom_y, Color{60, 60, 60});
        for (std::size_t i = 0; i < dates.size(); ++i) {
            const auto minute = static_cast<std::uint8_t>(civil_from_utc(dates[i]).minute * 4);
            strip.set_pixel(0, static_cast<int>(i), Color{minute, 0, 0});
        }
        return strip;
    };
    tools.write_access = [](const std::string&) { return true; };
    tools.program_version = "rev. 1492";
    return tools;
}

// Compares an image with a golden PNG under tests/data/export on decoded pixels.
// UPDATE_GOLDEN=1 writes the golden instead; a mismatch leaves the image drawn
// beside the test program for a look.
inline void expect_matches_golden(const Image& image, const std::string& name) {
    const char* root = std::getenv("BRELLIX_TEST_DATA");
    const std::filesystem::path base = root != nullptr ? root : BRELLIX_SOURCE_TEST_DATA;
    const std::filesystem::path golden = base / "export" / name;
    if (std::getenv("UPDATE_GOLDEN") != nullptr) {
        std::filesystem::create_directories(golden.parent_path());
        ASSERT_TRUE(write_png(golden, image).ok());
        return;
    }
    auto expected = read_png(golden);
    ASSERT_TRUE(expected.ok()) << expected.message();
    const Image& want = expected.value();
    bool same = want.width() == image.width() && want.height() == image.height();
    int first_x = -1, first_y = -1;
    for (int y = 0; same && y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!(want.pixel(x, y) == image.pixel(x, y))) {
                same = false;
                first_x = x;
                first_y = y;
                break;
            }
    if (!same) (void)write_png(std::filesystem::path("actual_" + name), image);
    EXPECT_TRUE(same) << name << ": " << image.width() << "x" << image.height() << " against " << want.width() << "x"
                      << want.height() << ", first difference at (" << first_x << ", " << first_y << ")";
}

}  // namespace brellix::test
