// Loading a large analysis data file: time and peak memory of DataLoader beside a
// plain read of the same file. The file (f1k-like: 2000 channels, 11 500 rows,
// about 300 MB on one line) is generated once and kept in /tmp.
//
// Every measurement runs in a child process of its own, so its peak resident size
// (VmHWM) is its own.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "model/data_loader.h"
#include "platform/helpers.h"
#include "platform/json_writer.h"
#include "platform/number_text.h"

namespace {

using namespace brellix;
using Clock = std::chrono::steady_clock;

constexpr int kChannels = 2000;
constexpr int kRows = 11500;
const std::filesystem::path kFolder = "/tmp/brellix_bench_model";
const std::filesystem::path kFile = kFolder / "f1k_like.brx";
const std::filesystem::path kDoneMark = kFolder / "f1k_like.done";

long status_kib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0) return std::stol(line.substr(length + 1));
    return -1;
}

void generate() {
    std::filesystem::create_directories(kFolder);
    std::filesystem::remove(kDoneMark);
    const auto start = Clock::now();
    std::ofstream out(kFile, std::ios::binary | std::ios::trunc);
    JsonTextWriter w(out);
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> level(-1300, -300);  // tenths of dB
    const UtcTime begin = utc_time(2024, 3, 5, 18);
    const int rows_per_recording = kRows / 4;

    w.begin_object();
    w.key("id");
    w.string_value("quarvel data file v1");
    w.key("quarvel_version");
    w.integer_value(1492);
    w.key("analysis_list");
    w.json_value(nlohmann::ordered_json::array({"analysis_1k"}));
    w.key("general");
    w.json_value(nlohmann::ordered_json::parse(R"({"import_path": "/tmp/brellix_bench_model/recordings",
        "source_file_format": "SDR Console", "qth_name": "Bench", "sampling_rate_hz": 2500000,
        "center_frequency_hz": 5000000, "num_iq_channels": 1, "calibration_method": "OFF",
        "calibration_version": 3, "have_calibration": false, "num_gaps": 0})"));
    w.key("calibration");
    w.json_value(nlohmann::ordered_json::array());
    w.key("file_list");
    w.begin_array();
    for (int r = 0; r < 4; ++r) {
        w.json_value({{"name", "rec" + std::to_string(r) + ".wav"},
                      {"date", date_to_string(begin + std::chrono::seconds(3 * rows_per_recording * r))},
                      {"num_frames", std::int64_t{2500000} * 3 * rows_per_recording},
                      {"time_gap_seconds", 0}});
    }
    w.json_value({{"name", nullptr}, {"date", date_to_string(begin + std::chrono::seconds(3 * kRows))}, {"num_frames", 0}});
    w.end_array();
    w.key("averages");
    w.begin_array();
    for (int i = 0; i < kRows; ++i) w.json_value({{"noise_average_dbm", round_decimals(-110.0 - (i % 50) * 0.1, 1)}});
    w.end_array();
    w.key("analysis_1k");
    w.begin_object();
    w.key("data");
    w.begin_array();
    std::vector<double> signal(kChannels);
    std::vector<double> noise(kChannels);
    for (int i = 0; i < kRows; ++i) {
        for (int k = 0; k < kChannels; ++k) {
            signal[static_cast<std::size_t>(k)] = level(random) / 10.0;
            noise[static_cast<std::size_t>(k)] = level(random) / 10.0;
        }
        w.begin_object();
        w.key("date");
        w.string_value(date_to_string(begin + std::chrono::seconds(3 * i) + std::chrono::milliseconds(1500)));
        w.key("new_block");
        w.bool_value(false);
        w.key("signal");
        w.real_array(signal);
        w.key("noise");
        w.real_array(noise);
        w.end_object();
    }
    w.end_array();
    w.key("khz_first");
    w.integer_value(3760);
    w.key("khz_last");
    w.integer_value(3760 + kChannels - 1);
    w.key("contrast_minimum");
    w.real_value(3.0);
    w.key("contrast_highlight");
    w.real_value(10.0);
    w.key("contrast_maximum");
    w.real_value(30.0);
    w.end_object();
    w.end_object();
    w.flush();
    out.close();
    std::ofstream(kDoneMark) << "ok\n";
    std::printf("generated %s (%.1f MB) in %.2f s with the streaming writer\n", kFile.c_str(),
                static_cast<double>(std::filesystem::file_size(kFile)) / 1e6,
                std::chrono::duration<double>(Clock::now() - start).count());
}

struct Figures {
    double seconds = 0;
    long peak_kib = 0;  // VmHWM minus VmRSS at the start
    long payload_floats = 0;
};

// Runs `work` in a child process and returns its figures.
Figures measure(const std::function<long()>& work) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_fds[0]);
        Figures f;
        const long rss_before = status_kib("VmRSS:");
        const auto start = Clock::now();
        f.payload_floats = work();
        f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        f.peak_kib = status_kib("VmHWM:") - rss_before;
        [[maybe_unused]] const auto written = ::write(pipe_fds[1], &f, sizeof f);
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    Figures f;
    [[maybe_unused]] const auto got = ::read(pipe_fds[0], &f, sizeof f);
    ::close(pipe_fds[0]);
    ::waitpid(child, nullptr, 0);
    return f;
}

Figures best_of(int runs, const std::function<long()>& work) {
    Figures best;
    for (int i = 0; i < runs; ++i) {
        const Figures f = measure(work);
        if (i == 0 || f.seconds < best.seconds) best.seconds = f.seconds;
        best.peak_kib = std::max(best.peak_kib, f.peak_kib);
        best.payload_floats = f.payload_floats;
    }
    return best;
}

long read_in_pieces() {
    std::ifstream in(kFile, std::ios::binary);
    std::vector<char> buffer(std::size_t{1} << 20);
    long total = 0;
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
        total += in.gcount();
    return total > 0 ? 0 : -1;
}

long read_whole() {
    std::ifstream in(kFile, std::ios::binary);
    std::string text(std::filesystem::file_size(kFile), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    return text.empty() ? -1 : 0;
}

long load() {
    DataLoader loader;
    const auto result = loader.load_file(kFile.string(), false);
    if (!result.ok()) {
        std::printf("load failed: %s\n", result.message().c_str());
        return -1;
    }
    long floats = 0;
    for (const auto& row : result.value()->analysis_1k.data)
        floats += static_cast<long>(row.signal.size() + row.noise.size());
    return floats;
}

}  // namespace

int main(int argc, char** argv) {
    const bool regenerate = argc > 1 && std::string(argv[1]) == "--regenerate";
    if (regenerate || !std::filesystem::exists(kDoneMark)) generate();
    const double megabytes = static_cast<double>(std::filesystem::file_size(kFile)) / 1e6;
    read_in_pieces();  // bring the file into the page cache

    const Figures pieces = best_of(3, read_in_pieces);
    const Figures whole = best_of(3, read_whole);
    const Figures loaded = best_of(3, load);
    const double payload_mb = static_cast<double>(loaded.payload_floats) * 4 / 1e6;

    std::printf("file: %.1f MB, level payload: %ld floats = %.1f MB\n", megabytes, loaded.payload_floats, payload_mb);
    std::printf("plain read, 1 MB pieces : %6.3f s  peak +%7.1f MB\n", pieces.seconds, pieces.peak_kib / 1024.0);
    std::printf("plain read, whole file  : %6.3f s  peak +%7.1f MB\n", whole.seconds, whole.peak_kib / 1024.0);
    std::printf("DataLoader.load_file    : %6.3f s  peak +%7.1f MB\n", loaded.seconds, loaded.peak_kib / 1024.0);
    std::printf("load / whole-file read  : %.2fx (goal <= 3x)\n", loaded.seconds / whole.seconds);
    std::printf("load peak / payload     : %.2fx (goal <= 2x)\n", loaded.peak_kib / 1024.0 * 1.048576 / payload_mb);
    return loaded.payload_floats > 0 ? 0 : 1;
}
