#pragma once
// One loaded analysis data set: its recordings, the five analyses with their level
// tables, contrast and hidden channels, the clock calibration and the averages.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/utc_time.h"

namespace brellix {

// Analysis names: they key the data file, the sidecar, the carrier-view storage,
// the view geometry and exported image names.
namespace AnalysisName {
inline constexpr std::string_view ANALYSIS_10K = "analysis_10k";
inline constexpr std::string_view ANALYSIS_9K = "analysis_9k";
inline constexpr std::string_view ANALYSIS_5K = "analysis_5k";
inline constexpr std::string_view ANALYSIS_1K = "analysis_1k";
inline constexpr std::string_view ANALYSIS_FM = "analysis_fm";
// Legacy CSV data; stands for the analysis_10k record.
inline constexpr std::string_view ANALYSIS_10K_LOWRES = "analysis_10k_lowres";
}  // namespace AnalysisName

// Channel spacing in kHz of an analysis name (10 for the legacy one); 0 for a name
// that is none of them.
std::int64_t analysis_step_khz(std::string_view analysis_name);

// One recording of the data set, or the end entry (no name, no path, 0 frames,
// dated at the end of the last recording).
struct FileInfo {
    std::optional<std::string> name;  // file name without folder
    std::optional<std::string> path;  // where the recording was looked for
    UtcTime date{};                   // start (end entry: end of the last recording)
    std::int64_t frames = 0;
    std::string file_format;  // selects the sample reader; empty when unknown
    bool accessible = false;  // a file exists at `path`
};

// One point of the clock calibration: a carrier of f MHz appears at
// f + deviation_absolute + deviation_linear * f (Hz).
struct CalibrationData {
    UtcTime date{};
    double deviation_absolute = 0.0;  // Hz
    double deviation_linear = 0.0;    // Hz per MHz
    // Measured values by name (measured_ref_1_hz, ..., and "correction" when the
    // loader replaced an outlier); an object of the point's own.
    nlohmann::ordered_json diagnostics = nlohmann::ordered_json::object();
};

struct CalibrationInfo {
    std::optional<std::string> calibration_method;  // CalibrationMethod text, "CSV1" for legacy data
    std::vector<double> reference_frequencies_hz;
    std::vector<CalibrationData> data;  // ascending dates

    void append_data(UtcTime date, double deviation_abs, double deviation_rel,
                     nlohmann::ordered_json diagnostics = nlohmann::ordered_json::object());
};

// The three dB values by which the overview images colour the levels.
struct ContrastInfo {
    std::optional<double> db_min;
    std::optional<double> db_hil;
    std::optional<double> db_max;
};

// One row: the levels of every channel for one measurement interval, in the
// order of the analysis's frequency_list_khz.
struct AnalysisData {
    UtcTime date{};
    bool new_block = false;  // the row follows a gap in the recording
    std::vector<float> signal;  // dB
    std::vector<float> noise;   // dB
};

class DataContainer;

// One analysis on any raster.
struct AnalysisInfo10K {
    bool highres_analysis = true;  // false for the legacy low-resolution analysis
    std::optional<std::int64_t> khz_first;
    std::optional<std::int64_t> khz_last;
    std::optional<std::int64_t> num_channels;
    std::optional<std::vector<std::int64_t>> frequency_list_khz;
    ContrastInfo contrast;
    std::vector<std::int64_t> hidden_channels_khz;
    std::vector<AnalysisData> data;  // ascending dates

    void append_data(UtcTime date, bool new_block, std::vector<float> signal_list,
                     std::vector<float> noise_list);

    // Row of the date: none outside the span of the recordings (the file list of
    // the container holding this analysis), else the last row at or before it
    // (row 0 before the first row).
    std::optional<std::size_t> get_set_index_for_date(UtcTime date, const std::vector<FileInfo>& file_list) const;
};

// The fields of a data set; DataContainer adds the operations.
struct DataContainerFields {
    std::optional<std::string> load_path;
    // Where the recordings were imported from: a folder text, or for an import of
    // selected files the list of their paths; null when unknown.
    nlohmann::ordered_json import_path;
    std::optional<double> sampling_rate_hz;
    std::optional<double> center_frequency_hz;
    std::int64_t num_iq_channels = 1;
    std::vector<FileInfo> file_list;  // recordings by start, then the end entry
    std::optional<UtcTime> date_begin;
    std::optional<UtcTime> date_end;
    std::string qth_name;
    std::vector<std::string> analysis_list;
    AnalysisInfo10K analysis_10k;
    AnalysisInfo10K analysis_9k;
    AnalysisInfo10K analysis_5k;
    AnalysisInfo10K analysis_1k;
    AnalysisInfo10K analysis_fm;
    std::int64_t num_gaps = 0;
    // One mapping per measurement interval, as stored in the data file.
    nlohmann::ordered_json averages = nlohmann::ordered_json::array();
    bool have_calibration = false;
    CalibrationInfo calibration;
};

// A loaded data set. Whatever reads it on another thread (a render job, say)
// shares it as SharedDataContainer and never changes it: an edit makes a new
// container.
class DataContainer : public DataContainerFields {
public:
    void append_file(std::optional<std::string> name, UtcTime date, std::int64_t num_frames,
                     std::string file_format = "");

    // Lowest and highest frequency the recordings cover, 10 kHz inside the band
    // edges, never below 0. Need the rate and the centre frequency.
    double get_frequency_khz_min() const;
    double get_frequency_khz_max() const;

    // Recording a date falls in (the one before a gap for a date inside it);
    // none before the first start and from the end of the last recording on.
    std::optional<std::size_t> get_file_list_index_for_date(UtcTime date) const;
    // The calibration point in force at a date (the stored point itself); none
    // without calibration. Points with a non-finite deviation are passed over.
    const CalibrationData* get_clock_deviation_for_date(UtcTime date) const;

    // The record an analysis name selects (analysis_10k_lowres gives analysis_10k);
    // null for an unknown name.
    AnalysisInfo10K* analysis(std::string_view analysis_name);
    const AnalysisInfo10K* analysis(std::string_view analysis_name) const;
};

using SharedDataContainer = std::shared_ptr<const DataContainer>;

}  // namespace brellix
