#pragma once
// The records that travel between the import engine and its workers: analysis and
// calibration jobs, the work data a worker keeps per kind of job, and the result
// records. Field names are the keys the import uses everywhere.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/utc_time.h"
#include "recording/sample_reader.h"
#include "signal/spectrum.h"

namespace brellix {

// A parameter that keeps whether it was given as an integer (3) or a real (3.0);
// messages show it as given.
using ParameterNumber = std::variant<std::int64_t, double>;
double number_value(const ParameterNumber& number);
std::string number_text(const ParameterNumber& number);

// First and last channel of a raster, in kHz.
struct FrequencyRangeKhz {
    std::int64_t first = 0;
    std::int64_t last = 0;
    bool operator==(const FrequencyRangeKhz&) const = default;
};

// Raises spectrum bin `dst` to the magnitude of bin `src` when that is larger.
struct OffChannelInclude {
    std::int64_t src = 0;
    std::int64_t dst = 0;
    bool operator==(const OffChannelInclude&) const = default;
};

// A run of frames of one recording file.
struct Chunk {
    std::string path;             // the recording's full path
    std::int64_t frame_pos = 0;   // first frame, from 0 at the file's first frame
    std::int64_t frame_count = 0;
    bool operator==(const Chunk&) const = default;
};

// One snippet of fft_frames consecutive frames: one chunk, or two when it runs over
// the end of a recording into the next one of its block.
using Measurement = std::vector<Chunk>;

// One row of the analysis data file to measure.
struct AnalysisJob {
    std::string command = "analysis";
    std::string import_method;  // ImportMethod code
    std::string file_format;
    std::int64_t fft_frames = 0;
    std::int64_t noise_bandwidth_khz = 0;
    ParameterNumber dbw_width_multiplier = std::int64_t{0};
    std::int64_t fft_measurements_per_khz = 0;
    double scale_factor = 1.0;  // 2 / fft_frames × the block's first recording's scale factor

    // Medium-wave methods ("f10k", "f9k", "fmw").
    std::optional<FrequencyRangeKhz> frequency_range_9k_khz;
    std::optional<std::int64_t> num_channels_9k;
    std::optional<std::int64_t> fft_first_slot_9k;
    std::optional<std::int64_t> fft_last_slot_9k;
    std::optional<FrequencyRangeKhz> frequency_range_10k_khz;
    std::optional<std::int64_t> num_channels_10k;
    std::optional<std::int64_t> fft_first_slot_10k;
    std::optional<std::int64_t> fft_last_slot_10k;
    std::optional<std::vector<OffChannelInclude>> off_channel_includes_index_10k;
    std::optional<std::vector<OffChannelInclude>> off_channel_includes_index_9k;

    // Short-wave methods ("f5k", "f1k").
    std::optional<std::int64_t> num_channels_sw;
    std::optional<std::int64_t> fft_first_slot_sw;
    std::optional<std::int64_t> fft_last_slot_sw;

    // FM method ("ffm").
    std::optional<std::int64_t> num_channels_fm;
    std::optional<std::int64_t> fft_first_slot_fm;
    std::optional<std::int64_t> fft_last_slot_fm;

    // Short-wave and FM methods: channel spacing in kHz.
    std::optional<std::int64_t> khz_per_channel;

    std::int64_t index = 0;
    UtcTime date{};          // centre of the row's measurement interval
    bool new_block = false;  // first row of a block that follows a gap
    std::vector<Measurement> measurement_list;
};

// The calibration settings of an import.
struct CalibrationSettings {
    std::string method;  // CalibrationMethod: "Known_1", "Known_2" or "Passive"
    double reference1_hz = 0.0;
    double reference2_hz = 0.0;
    double sdr_clock_deviation = 1.0;
};

// One clock-calibration point of an import.
struct CalibrationJob {
    std::string command = "calibration";
    CalibrationSettings calibration;
    std::string file_format;
    double center_frequency_hz = 0.0;
    std::optional<FrequencyRangeKhz> frequency_range_9k_khz;  // medium-wave imports only
    std::int64_t fft_frames = 0;        // smallest power of two not below the sampling rate
    double fft_resolution_hz = 0.0;     // sampling rate / fft_frames
    std::int64_t fft_index_offset = 0;  // absolute bin number of spectrum index 0
    std::int64_t index = 0;
    UtcTime date{};
    std::vector<Measurement> measurement_list;
};

// What load_data keeps between calls: the recordings' format and the open reader.
struct SampleLoaderState {
    std::string file_format;
    std::optional<std::string> current_filepath;  // none until the first set-up
    std::unique_ptr<SampleReader> file;
    // The samples of the last measurement read, as interleaved I, Q floats. It only
    // grows, so measurements of one length reuse it without filling it first.
    std::vector<float> sample_buffer;
};

// One worker's state for one analysis method, made from the first job of that
// method the worker runs and kept for the worker's life.
struct KernelWorkData : SampleLoaderState {
    explicit KernelWorkData(AnalysisJob first_job)
        : SampleLoaderState{first_job.file_format, std::nullopt, nullptr, {}}, params(std::move(first_job)) {}

    AnalysisJob params;                         // the import's parameters, as the first job had them
    std::optional<std::vector<double>> window;  // made at the first job
    WindowedSpectrum spectrum;                  // transform buffers reused by every measurement
};

// One worker's calibration state, made from its first calibration job.
struct CalibrationWorkData : SampleLoaderState {
    explicit CalibrationWorkData(CalibrationJob first_job)
        : SampleLoaderState{first_job.file_format, std::nullopt, nullptr, {}}, params(std::move(first_job)) {}

    CalibrationJob params;
    std::optional<std::vector<double>> window;
    WindowedSpectrum spectrum;
};

// Signal and noise level per channel in dB, rounded to 0.1, lowest channel first.
struct LevelLists {
    std::vector<double> signal;
    std::vector<double> noise;
    bool operator==(const LevelLists&) const = default;
};

// The levels of one row.
struct AnalysisRowRecord {
    std::string command;
    std::int64_t index = 0;
    UtcTime date{};
    bool new_block = false;
    // Medium-wave methods. None when the raster holds no channel that counts for the
    // average (only channels both rasters share, or none): the same for every row of
    // an import, so the row simply has no such average.
    std::optional<double> signal_average_9k;
    std::optional<double> signal_average_10k;
    double noise_average_dbm = 0.0;
    // One level mapping per analysis name ("analysis_10k", "analysis_9k", "analysis_5k",
    // "analysis_1k", "analysis_fm"), in record order.
    std::vector<std::pair<std::string, LevelLists>> levels;
    std::vector<std::string> analysis_list;  // in the order the data file lists them

    const LevelLists* levels_of(std::string_view analysis_name) const;
};

// One clock-deviation measurement: the error line f + deviation_absolute +
// deviation_linear × f / 1e6 at which a carrier of nominal frequency f is found.
struct CalibrationRecord {
    std::string command;
    std::int64_t index = 0;
    UtcTime date{};
    double deviation_absolute = 0.0;  // Hz, 6 decimals
    double deviation_linear = 0.0;    // Hz per MHz, 6 decimals
    std::optional<double> measured_ref_1_hz;  // "Known_1", "Known_2"
    std::optional<double> measured_snr_1_db;
    std::optional<double> measured_ref_2_hz;  // "Known_2"
    std::optional<double> measured_snr_2_db;
    // Reference 1 was the origin (0 Hz): its diagnostics are stored as the integer 0.
    bool reference1_is_origin = false;
    // Set when this point gave no measurement (no carrier found, too few peaks, an
    // undetermined line); the text says why. Such a record is not a calibration row.
    std::optional<std::string> no_measurement;
};

// The data file row of a calibration record: its keys in order, the date as
// "%Y-%m-%d %H:%M:%S.%f" text.
nlohmann::ordered_json calibration_row_json(const CalibrationRecord& record);

}  // namespace brellix
