#pragma once
// Helpers of the benchmarks: measuring a piece of work in a child process of its
// own (so its peak memory is its own), and writing large synthetic analysis data
// files with the streaming JSON writer.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/utc_time.h"

namespace brellix::test {

// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); -1 when absent.
long status_kib(const char* field);

struct ChildFigures {
    double seconds = 0;
    long peak_kib = 0;  // peak resident size above the size when `work` began
    long value = 0;     // what `work` returned
};

// Forks; the child runs `prepare` (not measured), then `work`, and reports.
ChildFigures measure_in_child(const std::function<void()>& prepare, const std::function<long()>& work);

// One analysis with random levels (-130.0 .. -30.0 dB in tenths).
struct SyntheticDataFile {
    std::string analysis_name;
    int channels = 0;
    long long khz_first = 0;
    long long khz_step = 1;
    int rows = 0;
    std::function<UtcTime(int)> row_date;
    std::function<bool(int)> new_block = [](int) { return false; };
    std::vector<UtcTime> recording_starts;  // one recording each, closed at `end`
    UtcTime end{};
    nlohmann::ordered_json general;
    bool with_averages = false;  // one noise average per row
    nlohmann::ordered_json hidden_channels_khz;  // written when not null
    nlohmann::ordered_json contrast = {3.0, 10.0, 30.0};  // minimum, highlight, maximum
    unsigned seed = 1234;
};

// The large file of the load and view benchmarks: a 1 kHz analysis of
// `channels` channels from 3760 kHz, `rows` rows 3 s apart in four recordings,
// about 300 MB at 2000 x 11 500; its recordings named in `import_path`.
SyntheticDataFile f1k_like_data_file(int channels, int rows, const std::string& import_path);

// A 10 kHz analysis of `channels` channels from `khz_first` and `rows` rows a
// minute apart from 2024-03-01 20:00 UTC, in one recording.
SyntheticDataFile minute_rows_data_file(int channels, long long khz_first, int rows, const std::string& import_path);
// Very wide data for the window's memory: `channels` channels from 10 kHz (a
// million end at the largest frequency a data file may hold).
SyntheticDataFile wide_data_file(int channels, int rows, const std::string& import_path);

// Writes the data file beside `path` and renames it into place when complete.
void write_synthetic_data_file(const std::filesystem::path& path, const SyntheticDataFile& file);

}  // namespace brellix::test
