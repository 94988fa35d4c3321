#pragma once
// The words of the analysis data file (.brx): its identification and the keys of
// its members, shared by the import's writer and the loader so that both speak
// the same file. The analysis names themselves are AnalysisName (data_container.h).

#include <string_view>

namespace brellix::brx {

inline constexpr std::string_view FILE_ID = "quarvel data file v1";

namespace key {
// The file's top level.
inline constexpr std::string_view ID = "id";
inline constexpr std::string_view VERSION = "quarvel_version";
inline constexpr std::string_view ANALYSIS_LIST = "analysis_list";
inline constexpr std::string_view GENERAL = "general";
inline constexpr std::string_view CALIBRATION = "calibration";
inline constexpr std::string_view FILE_LIST = "file_list";
inline constexpr std::string_view AVERAGES = "averages";

// "general": facts of the whole import.
inline constexpr std::string_view IMPORT_PATH = "import_path";
inline constexpr std::string_view SOURCE_FILE_FORMAT = "source_file_format";
inline constexpr std::string_view QTH_NAME = "qth_name";
inline constexpr std::string_view QTH_LOCATOR = "qth_locator";
inline constexpr std::string_view SAMPLING_RATE_HZ = "sampling_rate_hz";
inline constexpr std::string_view CENTER_FREQUENCY_HZ = "center_frequency_hz";
inline constexpr std::string_view NUM_IQ_CHANNELS = "num_iq_channels";
inline constexpr std::string_view CALIBRATION_METHOD = "calibration_method";
inline constexpr std::string_view CALIBRATION_VERSION = "calibration_version";
inline constexpr std::string_view CALIBRATION_REFERENCE1_HZ = "calibration_reference1_hz";
inline constexpr std::string_view CALIBRATION_REFERENCE2_HZ = "calibration_reference2_hz";
inline constexpr std::string_view CALIBRATION_SDR_CLOCK_DEVIATION = "calibration_sdr_clock_deviation";
inline constexpr std::string_view HAVE_CALIBRATION = "have_calibration";
inline constexpr std::string_view NUM_GAPS = "num_gaps";

// Entries of "file_list" (DATE also dates calibration points and analysis rows).
inline constexpr std::string_view NAME = "name";
inline constexpr std::string_view DATE = "date";
inline constexpr std::string_view NUM_FRAMES = "num_frames";
inline constexpr std::string_view TIME_GAP_SECONDS = "time_gap_seconds";

// Points of "calibration".
inline constexpr std::string_view DEVIATION_ABSOLUTE = "deviation_absolute";
inline constexpr std::string_view DEVIATION_LINEAR = "deviation_linear";

// Entries of "averages".
inline constexpr std::string_view SIGNAL_AVERAGE_9K = "signal_average_9k";
inline constexpr std::string_view SIGNAL_AVERAGE_10K = "signal_average_10k";
inline constexpr std::string_view NOISE_AVERAGE_DBM = "noise_average_dbm";

// An analysis and its rows.
inline constexpr std::string_view DATA = "data";
inline constexpr std::string_view NEW_BLOCK = "new_block";
inline constexpr std::string_view SIGNAL = "signal";
inline constexpr std::string_view NOISE = "noise";
inline constexpr std::string_view KHZ_FIRST = "khz_first";
inline constexpr std::string_view KHZ_LAST = "khz_last";
inline constexpr std::string_view CONTRAST_MINIMUM = "contrast_minimum";
inline constexpr std::string_view CONTRAST_HIGHLIGHT = "contrast_highlight";
inline constexpr std::string_view CONTRAST_MAXIMUM = "contrast_maximum";
inline constexpr std::string_view HIDDEN_CHANNELS_KHZ = "hidden_channels_khz";
}  // namespace key

}  // namespace brellix::brx
