// Time of the analysis report of a 12-hour "f10k" import beside the import's own
// time. A 12-hour 2 MS/s recording (345 GB) is out of reach here, so the import is
// timed on two minutes of such a band and scaled to 12 hours by its throughput; the
// report is timed on a 12-hour data file made from that import's own rows (the
// two minutes repeated, 120 rows a minute, every channel of the band), written in the
// program's own format. The report reads its data file anew, so its time is the
// load plus the drawing; both are printed.
//
//   bench_export_report [--runs N]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "analysis/import_constants.h"
#include "analysis/import_generator.h"
#include "export/export_image.h"
#include "model/data_loader.h"
#include "platform/helpers.h"
#include "platform/json_file.h"
#include "platform/json_writer.h"
#include "platform/number_text.h"
#include "recording/band_recording.h"

namespace {

using namespace brellix;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

constexpr std::int64_t kRate = 2000000;
constexpr std::int64_t kCentre = 1000000;
constexpr std::int64_t kRecordedSeconds = 120;
constexpr std::int64_t kNightSeconds = 12 * 3600;
const fs::path kFolder = "/tmp/brellix-export-bench";

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void ensure_recording() {
    fs::create_directories(kFolder / "recording");
    const fs::path path = kFolder / "recording" / "band.wav";
    BandRecording spec;
    spec.sampling_rate_hz = kRate;
    spec.center_frequency_hz = kCentre;
    spec.frames = kRate * kRecordedSeconds;
    spec.noise_rms = 3e-5;
    spec.start = utc_time(2024, 1, 31, 22, 0, 0);
    const double carriers[][2] = {{531, 0.02}, {603, 0.05}, {810, 0.08}, {1000, 0.1}, {1215, 0.03}, {1440, 0.06}};
    for (std::size_t i = 0; i < std::size(carriers); ++i)
        spec.carriers.push_back({carriers[i][0] * 1000, carriers[i][1], 0.4 * static_cast<double>(i)});
    std::error_code error;
    if (fs::file_size(path, error) > static_cast<std::uintmax_t>(spec.frames * 4) && !error) return;
    std::cout << "Making " << path.string() << " (" << kRecordedSeconds << " s at " << kRate << " Hz) ..." << std::flush;
    write_band_recording(path, spec);
    std::cout << " done\n";
}

// Imports the minute without a report; answers the data file and the wall time.
std::pair<std::string, double> import_minute() {
    for (const auto& item : fs::directory_iterator(kFolder / "recording"))
        if (item.path().extension() != ".wav") fs::remove(item.path());
    const Json p = default_import_parameters("f10k", (kFolder / "recording").string());
    const auto t = Clock::now();
    Generator generator(p, 0);
    if (Status started = generator.start(); !started) throw std::runtime_error(started.message());
    while (true) {
        const PollResult result = generator.poll_result();
        if (result.state == PollState::DONE) return {result.data_file_path, seconds_since(t)};
        if (result.state != PollState::WAIT) throw std::runtime_error(result.text);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The minute's data file stretched to 12 hours: its rows and averages repeated
// with dates running on, written member by member so that no document of the
// whole night is held in memory.
fs::path make_night_file(const std::string& minute_file, std::size_t& rows, std::size_t& channels) {
    const Json minute = read_json_file(minute_file);
    const Json& analysis = minute.at("analysis_10k");
    const Json& source_rows = analysis.at("data");
    const Json& source_averages = minute.at("averages");
    channels = source_rows.at(0).at("signal").size();
    const UtcTime first = string_to_date(source_rows.at(0).at("date").get<std::string>());
    const auto step = std::chrono::microseconds(60'000'000 / default_parameters_of("f10k")->at("measurements_per_minute").get<int>());
    rows = static_cast<std::size_t>(std::chrono::seconds(kNightSeconds) / step);

    const fs::path path = kFolder / "night_f10k.brx";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "{";
    bool first_member = true;
    for (const auto& [key, value] : minute.items()) {
        if (!first_member) out << ", ";
        first_member = false;
        out << json_text(key) << ": ";
        if (key == "averages") {
            out << "[";
            for (std::size_t i = 0; i < rows; ++i)
                out << (i ? ", " : "") << json_text(source_averages.at(i % source_averages.size()));
            out << "]";
        } else if (key == "analysis_10k") {
            out << "{\"data\": [";
            for (std::size_t i = 0; i < rows; ++i) {
                Json row = source_rows.at(i % source_rows.size());
                row["date"] = date_to_string(first + step * static_cast<long>(i));
                row["new_block"] = false;
                out << (i ? ", " : "") << json_text(row);
            }
            out << "]";
            for (const auto& [member, member_value] : value.items())
                if (member != "data") out << ", " << json_text(member) << ": " << json_text(member_value);
            out << "}";
        } else if (key == "file_list") {
            Json files = value;
            files.back()["date"] = date_to_string(first + std::chrono::seconds(kNightSeconds));
            out << json_text(files);
        } else {
            out << json_text(value);
        }
    }
    out << "}";
    if (!out.flush()) throw std::runtime_error("could not write " + path.string());
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--runs") runs = std::max(1, std::stoi(argv[i + 1]));
    try {
        ensure_recording();
        double import_seconds = 1e300;
        std::string minute_file;
        for (int run = 0; run < runs; ++run) {
            auto [file, seconds] = import_minute();
            minute_file = file;
            import_seconds = std::min(import_seconds, seconds);
        }
        const double night_import = import_seconds * kNightSeconds / kRecordedSeconds;
        std::cout << "Import of " << kRecordedSeconds << " s of a 2 MS/s band (f10k, all cores): "
                  << fixed_text(import_seconds, 2) << " s; of 12 hours at that pace: " << fixed_text(night_import, 0)
                  << " s\n";

        std::size_t rows = 0;
        std::size_t channels = 0;
        const fs::path night = make_night_file(minute_file, rows, channels);
        std::cout << "12-hour data file: " << rows << " rows x " << channels << " channels, "
                  << fixed_text(static_cast<double>(fs::file_size(night)) / 1e6, 0) << " MB\n";

        double load_seconds = 1e300;
        double report_seconds = 1e300;
        for (int run = 0; run < runs; ++run) {
            auto t = Clock::now();
            DataLoader loader;
            if (!loader.load_data(night.string())) throw std::runtime_error("the night file does not load");
            load_seconds = std::min(load_seconds, seconds_since(t));
            t = Clock::now();
            const Status report = export_image::start(night.string(), "Bench night", "not set");
            if (!report) throw std::runtime_error(report.message());
            report_seconds = std::min(report_seconds, seconds_since(t));
        }
        std::cout << "Report of the 12-hour data file: " << fixed_text(report_seconds, 2) << " s (of which reading "
                  << "the data file anew: " << fixed_text(load_seconds, 2) << " s)\n";
        std::cout << "Report / import of 12 hours: " << fixed_text(report_seconds / night_import, 4)
                  << " (the report must not dominate the import)\n";
    } catch (const std::exception& error) {
        std::cerr << "Error: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
