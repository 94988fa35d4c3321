/*
 * Runs a benchmark's work in a forked child and brings its time, memory and result back through a
 * pipe, and builds large synthetic data files. The builder functions only fill in a description:
 * the rows exist as a count and a date function until write_synthetic_data_file walks through
 * them. That writer streams the JSON row by row, so its memory depends on the number of channels
 * and not on the number of rows.
 */
#include "support/bench_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <random>

#include "platform/helpers.h"
#include "platform/json_writer.h"
#include "platform/number_text.h"

namespace brellix::test {

// The name must include its colon. For "VmRSS:", a tab and "5120 kB", the text after the tab is
// parsed; stol skips leading blanks and stops before the unit, giving 5120.
long status_kib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, length, field) == 0) return std::stol(line.substr(length + 1));
    return -1;
}

ChildFigures measure_in_child(const std::function<void()>& prepare, const std::function<long()>& work) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_fds[0]);
        // Runs in the child, so whatever it builds is visible to the work but never reaches the
        // parent.
        prepare();
        ChildFigures f;
        const long rss_before = status_kib("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        f.value = work();
        f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // VmHWM is the high-water mark of the resident size: 350000 KiB with 100000 KiB in use
        // before the work gives 250000.
        f.peak_kib = status_kib("VmHWM:") - rss_before;
        [[maybe_unused]] const auto written = ::write(pipe_fds[1], &f, sizeof f);
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    // Stays all zero when the child ends without reporting: with the parent's write end closed,
    // the read then meets end of file instead of waiting forever.
    ChildFigures f;
    [[maybe_unused]] const auto got = ::read(pipe_fds[0], &f, sizeof f);
    ::close(pipe_fds[0]);
    ::waitpid(child, nullptr, 0);
    return f;
}

SyntheticDataFile f1k_like_data_file(int channels, int rows, const std::string& import_path) {
    const UtcTime begin = utc_time(2024, 3, 5, 18);
    // Integer division: 10 rows give 2 per recording, and the last recording takes the remaining
    // rows because the end is computed from all of them.
    const int rows_per_recording = rows / 4;
    SyntheticDataFile file;
    file.analysis_name = "analysis_1k";
    file.channels = channels;
    file.khz_first = 3760;
    file.rows = rows;
    // Each row is dated in the middle of its 3 s interval, so row 0 falls 1.5 s after the start
    // and row 1 at 4.5 s.
    file.row_date = [begin](int i) { return begin + std::chrono::seconds(3 * i) + std::chrono::milliseconds(1500); };
    for (int r = 0; r < 4; ++r) file.recording_starts.push_back(begin + std::chrono::seconds(3 * rows_per_recording * r));
    file.end = begin + std::chrono::seconds(3 * rows);
    file.general = nlohmann::ordered_json::parse(R"({"source_file_format": "SDR Console", "qth_name": "Bench",
        "sampling_rate_hz": 2500000, "center_frequency_hz": 5000000, "num_iq_channels": 1, "calibration_method": "OFF",
        "calibration_version": 3, "have_calibration": false, "num_gaps": 0})");
    file.general["import_path"] = import_path;
    return file;
}

SyntheticDataFile minute_rows_data_file(int channels, long long khz_first, int rows, const std::string& import_path) {
    const UtcTime begin = utc_time(2024, 3, 1, 20, 0);
    SyntheticDataFile file;
    file.analysis_name = "analysis_10k";
    file.channels = channels;
    file.khz_first = khz_first;
    file.khz_step = 10;
    file.rows = rows;
    file.row_date = [begin](int row) { return begin + std::chrono::minutes(row); };
    file.recording_starts = {begin};
    file.end = begin + std::chrono::minutes(rows);
    file.general = {{"import_path", import_path}, {"qth_name", "Home"}, {"sampling_rate_hz", 2000000},
                    {"center_frequency_hz", 1000000}, {"num_iq_channels", 1}, {"calibration_method", "OFF"},
                    {"have_calibration", false}, {"num_gaps", 0}};
    // An empty list, not null, so the key is written; the 1 kHz description leaves it null and the
    // key is omitted.
    file.hidden_channels_khz = nlohmann::ordered_json::array();
    return file;
}

SyntheticDataFile wide_data_file(int channels, int rows, const std::string& import_path) {
    // Channel k lies at 10 + 10 * k kHz, so a million channels end at 10000000 kHz.
    return minute_rows_data_file(channels, 10, rows, import_path);
}

void write_synthetic_data_file(const std::filesystem::path& path, const SyntheticDataFile& file) {
    std::filesystem::create_directories(path.parent_path());
    // Lies in the same folder as the target, so the final rename stays within one file system and
    // readers never meet a half-written file under the real name.
    const std::filesystem::path temporary = path.string() + ".part";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    JsonTextWriter w(out);
    w.begin_object();
    w.key("id");
    w.string_value("quarvel data file v1");
    w.key("quarvel_version");
    w.integer_value(1492);
    w.key("analysis_list");
    w.json_value(nlohmann::ordered_json::array({file.analysis_name}));
    w.key("general");
    w.json_value(file.general);
    w.key("calibration");
    w.json_value(nlohmann::ordered_json::array());
    w.key("file_list");
    w.begin_array();
    for (std::size_t r = 0; r < file.recording_starts.size(); ++r)
        w.json_value({{"name", "rec" + std::to_string(r) + ".wav"}, {"date", date_to_string(file.recording_starts[r])},
                      {"num_frames", 1000000}, {"time_gap_seconds", 0}});
    // The list closes with an entry that has no name and no frames; its date marks the end of the
    // last recording.
    w.json_value({{"name", nullptr}, {"date", date_to_string(file.end)}, {"num_frames", 0}});
    w.end_array();
    w.key("averages");
    w.begin_array();
    // Without averages the loop ends at once and an empty list is written. The values cycle from
    // -110.0 down to -114.9 and start again at row 50; rounding removes binary remainders.
    for (int i = 0; file.with_averages && i < file.rows; ++i)
        w.json_value({{"noise_average_dbm", round_decimals(-110.0 - (i % 50) * 0.1, 1)}});
    w.end_array();
    w.key(file.analysis_name);
    w.begin_object();
    w.key("data");
    w.begin_array();
    std::mt19937 random(file.seed);
    std::uniform_int_distribution<int> level(-1300, -300);  // tenths of dB
    // Both buffers are reused for every row. The noise buffer takes its length from the signal
    // buffer, which is declared just before it.
    std::vector<double> signal(static_cast<std::size_t>(file.channels)), noise(signal.size());
    for (int i = 0; i < file.rows; ++i) {
        for (std::size_t k = 0; k < signal.size(); ++k) {
            // Drawing whole tenths keeps one decimal in the text: -873 becomes -87.3. Signal and
            // noise alternate on one generator, so changing the order of draws changes the
            // contents for a given seed.
            signal[k] = level(random) / 10.0;
            noise[k] = level(random) / 10.0;
        }
        w.begin_object();
        w.key("date");
        w.string_value(date_to_string(file.row_date(i)));
        w.key("new_block");
        w.bool_value(file.new_block(i));
        w.key("signal");
        w.real_array(signal);
        w.key("noise");
        w.real_array(noise);
        w.end_object();
    }
    w.end_array();
    w.key("khz_first");
    w.integer_value(file.khz_first);
    w.key("khz_last");
    // The last channel is included: 2000 channels from 3760 kHz in steps of 1 end at 5759.
    w.integer_value(file.khz_first + (file.channels - 1) * file.khz_step);
    if (!file.hidden_channels_khz.is_null()) {
        w.key("hidden_channels_khz");
        w.json_value(file.hidden_channels_khz);
    }
    const char* contrast_keys[] = {"contrast_minimum", "contrast_highlight", "contrast_maximum"};
    for (std::size_t i = 0; i < 3; ++i) {
        w.key(contrast_keys[i]);
        // Access through at throws when the description holds fewer than three contrast values.
        w.json_value(file.contrast.at(i));
    }
    w.end_object();
    w.end_object();
    // The writer is flushed into the stream before the stream is closed, and only then is the file
    // renamed, so the final name appears after the last byte has been handed over.
    w.flush();
    out.close();
    std::filesystem::rename(temporary, path);
}

}  // namespace brellix::test
