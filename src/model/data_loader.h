#pragma once
// Turns a file on disk into a filled DataContainer: the program's analysis data
// files (.brx, every generation) and the legacy CSV analysis files, and finds the
// recordings of the data set on disk.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/data_container.h"
#include "platform/outcome.h"
#include "platform/utc_time.h"
#include "recording/sdr_wav_header.h"

namespace brellix {

// Messages the readers give for files they refuse; shown to the user unchanged.
namespace DataLoaderMessage {
inline constexpr std::string_view CORRUPT = "Incompatible or corrupt file";
inline constexpr std::string_view TOO_OLD_BRELLIX = "File was created by a too old Brellix version.";
inline constexpr std::string_view TOO_OLD_PALLIMOR = "File was created by a too old Pallimor version.";
}  // namespace DataLoaderMessage

// Any other fault of a data file: a missing key, a value of the wrong kind, a
// malformed date, a file that cannot be opened.
class DataFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How an import read the times in recording file names: as UTC (its default) or
// as local time (its advanced setting). The data file does not say which.
enum class FileNameTime { utc, local };
// The start time that a recording's header gives with file-name times read so
// (none when it gives none); may throw for an unreadable or damaged file.
using RecordingStartReader = std::function<std::optional<UtcTime>(const std::string& path, FileNameTime reading)>;
// The default: the start time of SdrWavHeader.
std::optional<UtcTime> read_recording_start(const std::string& path, FileNameTime reading);

class DataLoader {
public:
    using Result = Outcome<std::shared_ptr<DataContainer>>;

    DataLoader();
    explicit DataLoader(RecordingStartReader recording_start_reader);

    // Loads into a new container. A release build turns every failure raised
    // while loading into the message "Incompatible or corrupt file"; a development
    // build lets it through to the caller.
    Result load_file(const std::string& file_path);
    Result load_file(const std::string& file_path, bool release_build);

    // Loads into the current container (no renewal, nothing caught): names ending
    // in ".csv" (any case) go to the legacy reader, all others to the .brx reader.
    Result load_data(const std::string& file_path);

    // The readers: none when the container is filled, else the refusal message.
    // Other faults throw (DataFileError, or errors of file access).
    std::optional<std::string> load_data_brx(const std::string& file_path);
    std::optional<std::string> load_data_csv(const std::string& file_path);

    // Gives every recording of the file list its path and accessible flag: the data
    // file's folder when its first present recording has the stored start time,
    // else the import folder.
    void _prepare_wav_files(const std::string& file_path);

    const std::shared_ptr<DataContainer>& data_container() const { return _data_container; }
    // The recordings' format name: set from the data file, given to every recording.
    const std::string& file_format() const { return file_format_; }

    static constexpr std::array<std::string_view, 4> calibration_diagnostics_keys = {
        "measured_ref_1_hz", "measured_ref_2_hz", "measured_snr_1_db", "measured_snr_2_db"};

private:
    std::shared_ptr<DataContainer> _data_container;
    std::string file_format_;
    RecordingStartReader recording_start_reader_;
};

// True for a name that can only mean a file inside the folder it is joined to:
// not empty, not "." or "..", without a path separator or NUL.
bool is_bare_file_name(std::string_view name);

// What no recording can give, refused by the readers as a damaged file: a
// channel outside 0 Hz to 10 GHz (every raster of the import lies below 110 MHz),
// more than a million channels in an analysis (a 1 kHz raster over 1 GHz), more
// than ten million rows (eight weeks of rows at the shortest interval, 0.5 s).
inline constexpr std::int64_t kMaxChannelKhz = 10'000'000;
inline constexpr std::uint64_t kMaxChannels = 1'000'000;
inline constexpr std::size_t kMaxRows = 10'000'000;
// Nor does a recording have a sampling rate below 1 Hz, or what its header may
// not give (sdr_wav_header.h).
inline constexpr double kLeastSamplingRateHz = 1.0;
inline constexpr auto kMostSamplingRateHz = static_cast<double>(kMostRecordingRateHz);
inline constexpr auto kMostFrequencyHz = static_cast<double>(kMostRecordingFrequencyHz);
// A clock deviation beyond a clock off by its own rate (10^6 Hz per MHz), or by
// more than that bound in Hz, is none that was measured; one that is not finite
// marks a point that could not be measured.
inline constexpr double kMostDeviationHzPerMhz = 1e6;

// Throws DataFileError when the channel range [first, last] leaves 0 to kMaxChannelKhz.
void check_channel_range_khz(std::int64_t first, std::int64_t last);

// The channel frequencies first, first + step, ... up to last (empty when last is
// below first); throws DataFileError for a range of more than kMaxChannels channels.
std::vector<std::int64_t> channel_frequencies(std::int64_t first, std::int64_t last, std::int64_t step);

// Outlier check of a calibration series (run after loading): a point that leaves
// the range of its four neighbours is replaced by their mean and marked.
void correct_calibration_outliers(std::vector<CalibrationData>& points);

}  // namespace brellix
