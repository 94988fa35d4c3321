// Reader of the legacy CSV analysis files of Pallimor: one 10 kHz medium-wave
// analysis, offered as analysis_10k_lowres, optionally with a clock deviation per row.

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/data_loader.h"
#include "platform/helpers.h"
#include "platform/number_text.h"
#include "platform/real_bounds.h"
#include "platform/regular_file.h"

namespace brellix {

namespace {

constexpr std::int64_t kOldestReadableRevision = 601;

// The 10 kHz channels that lie on the 9 kHz raster too, hidden unless the file
// says otherwise.
constexpr std::int64_t kDefaultHiddenChannelsKhz[] = {540, 630, 720, 810, 900, 990,
                                                      1080, 1170, 1260, 1350, 1440, 1530};

[[noreturn]] void fault(const std::string& what) { throw DataFileError(what); }

// Lines without their ends (LF, CR LF or CR); a final line end makes no empty line.
std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

std::vector<std::string_view> split_fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
}

std::string_view line_at(const std::vector<std::string_view>& lines, std::size_t index) {
    if (index >= lines.size()) fault("the file has fewer than six header lines");
    return lines[index];
}

std::string_view field_at(const std::vector<std::string_view>& fields, std::size_t index, std::string_view where) {
    if (index >= fields.size()) fault(std::string(where) + " has too few fields");
    return fields[index];
}

// An integer field: blanks around the digits, a sign and single underscores
// between digits are accepted, a point is not.
std::int64_t integer_field(std::string_view text) {
    const auto value = parse_python_int(text);
    if (!value) fault("not an integer: " + std::string(text));
    return *value;
}

double real_field(std::string_view text) {
    const auto value = parse_real(text);
    if (!value) fault("not a number: " + std::string(text));
    return *value;
}

std::vector<std::int64_t> integer_list(std::string_view line) {
    std::vector<std::int64_t> values;
    if (line.empty()) return values;
    for (std::string_view field : split_fields(line)) values.push_back(integer_field(field));
    return values;
}

bool only_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct CsvRow {
    UtcTime date;
    std::string name;
    std::int64_t num_frames = 0;
    std::vector<float> signal;
    std::vector<float> noise;
    double deviation_absolute = 0.0;
    double deviation_linear = 0.0;
};

std::string whole_text(const std::string& file_path) {
    RegularFileStream file(file_path);
    if (!file) fault("cannot open " + file_path + ": " + open_failure_text(file.reason()));
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) fault("cannot read " + file_path);
    return std::move(content).str();
}

// What the header lines tell about the channels and the rows.
struct CsvLayout {
    std::size_t num_channels = 0;
    bool calibrated = false;
};

// Line 3: channel range, rate, centre frequency, calibration flag.
CsvLayout read_channel_line(std::string_view line, DataContainer& dc) {
    const auto line3 = split_fields(line);
    const std::int64_t khz_start = integer_field(field_at(line3, 0, "line 3"));
    const std::int64_t khz_stop = integer_field(field_at(line3, 1, "line 3"));
    // The stop is the end of the last 10 kHz channel: the range runs forwards and
    // lies where recordings can.
    if (khz_stop < khz_start) fault("the channel range ends before it starts");
    check_channel_range_khz(khz_start, khz_stop);
    const std::int64_t channel_count = (khz_stop - khz_start) / 10;
    if (static_cast<std::uint64_t>(channel_count) > kMaxChannels) fault("channel range too large");
    AnalysisInfo10K& analysis = dc.analysis_10k;
    analysis.highres_analysis = false;
    analysis.khz_first = khz_start;
    analysis.khz_last = khz_stop - 10;
    analysis.num_channels = channel_count;
    analysis.frequency_list_khz = channel_frequencies(khz_start, khz_stop - 10, 10);
    dc.sampling_rate_hz = static_cast<double>(integer_field(field_at(line3, 2, "line 3")));
    dc.center_frequency_hz = static_cast<double>(integer_field(field_at(line3, 3, "line 3")));
    // A rate of 0 is told as such once the rows are read.
    if (*dc.sampling_rate_hz != 0 && !is_within(*dc.sampling_rate_hz, kLeastSamplingRateHz, kMostSamplingRateHz))
        fault("the sampling rate is out of range");
    if (!is_within(*dc.center_frequency_hz, -kMostFrequencyHz, kMostFrequencyHz))
        fault("the centre frequency is out of range");
    CsvLayout layout;
    layout.num_channels = static_cast<std::size_t>(channel_count);
    if (line3.size() > 4 && only_digits(line3[4])) layout.calibrated = integer_field(line3[4]) > 0;
    dc.have_calibration = layout.calibrated;
    if (layout.calibrated) dc.calibration.calibration_method = "CSV1";
    return layout;
}

// The hidden channels: the defaults less those shown although on the 9 kHz
// raster, then the further ones, each once. Linear in the lengths of the lines.
std::vector<std::int64_t> hidden_channels(const std::vector<std::int64_t>& included_9k,
                                          const std::vector<std::int64_t>& excluded_10k) {
    const std::unordered_set<std::int64_t> shown(included_9k.begin(), included_9k.end());
    std::vector<std::int64_t> hidden;
    std::unordered_set<std::int64_t> taken;
    for (const std::int64_t khz : kDefaultHiddenChannelsKhz)
        if (!shown.contains(khz) && taken.insert(khz).second) hidden.push_back(khz);
    for (const std::int64_t khz : excluded_10k)
        if (taken.insert(khz).second) hidden.push_back(khz);
    return hidden;
}

// A clock deviation of a row, within ±limit unless it could not be measured.
double measured_deviation(double value, double limit) {
    if (std::isfinite(value) && !is_within(value, -limit, limit)) fault("a clock deviation is out of range");
    return value;
}

// Every row is parsed before any is stored.
std::vector<CsvRow> read_rows(const std::vector<std::string_view>& lines, const CsvLayout& layout) {
    const std::size_t num_channels = layout.num_channels;
    const std::size_t post_data_index = 4 + 2 * num_channels + 1;
    if (lines.size() > 6 && lines.size() - 6 > kMaxRows) fault("more rows than a recording can give");
    std::vector<CsvRow> rows;
    rows.reserve(lines.size() > 6 ? lines.size() - 6 : 0);
    for (std::size_t i = 6; i < lines.size(); ++i) {
        const auto fields = split_fields(lines[i]);
        if (fields.size() < 4) fault("a data row has fewer than 4 fields");
        // Rows shorter than their levels would not match the channel list.
        if (fields.size() < 4 + 2 * num_channels) fault("a data row has fewer levels than channels");
        if (layout.calibrated && fields.size() < post_data_index + 2) fault("a data row lacks its clock deviation");
        CsvRow row;
        try {
            row.date = string_to_date(fields[0]);
        } catch (const std::exception&) {
            fault("row date not in the date format: " + std::string(fields[0]));
        }
        row.name = std::string(fields[1]);
        row.num_frames = integer_field(fields[2]);
        integer_field(fields[3]);  // frame offset: checked, not used
        row.signal.reserve(num_channels);
        row.noise.reserve(num_channels);
        for (std::size_t k = 0; k < num_channels; ++k) {
            row.signal.push_back(nearest_float(real_field(fields[4 + 2 * k])));
            row.noise.push_back(nearest_float(real_field(fields[5 + 2 * k])));
        }
        if (layout.calibrated) {
            // Stored as linear then absolute; the field right after the levels is not read.
            row.deviation_absolute = measured_deviation(real_field(fields[post_data_index + 1]), kMostFrequencyHz);
            row.deviation_linear = measured_deviation(real_field(fields[post_data_index]), kMostDeviationHzPerMhz);
        }
        rows.push_back(std::move(row));
    }
    if (rows.empty()) fault("the file has no data rows");
    return rows;
}

// The rows as levels (and clock deviations), one recording per run of rows with
// the same name dated by the run's first row, and the end entry.
void store_rows(std::vector<CsvRow>& rows, bool calibrated, const std::string& file_format, DataContainer& dc) {
    for (CsvRow& row : rows) dc.analysis_10k.append_data(row.date, false, std::move(row.signal), std::move(row.noise));
    if (calibrated)
        for (const CsvRow& row : rows)
            dc.calibration.append_data(row.date, row.deviation_absolute, row.deviation_linear);
    std::string previous_name;
    for (const CsvRow& row : rows) {
        if (row.name == previous_name) continue;
        dc.append_file(row.name, row.date, row.num_frames, file_format);
        previous_name = row.name;
    }
    if (dc.file_list.empty()) fault("the data rows name no recording");
    const FileInfo& last = dc.file_list.back();
    const double seconds = static_cast<double>(last.frames) / *dc.sampling_rate_hz;
    const double microseconds = round_half_even(seconds * 1e6);
    if (!std::isfinite(microseconds) || std::fabs(microseconds) > 1e17) fault("recording length out of range");
    dc.append_file(std::nullopt, last.date + Microseconds(static_cast<std::int64_t>(microseconds)), 0, "");
    dc.date_begin = dc.file_list.front().date;
    dc.date_end = dc.file_list.back().date;
}

}  // namespace

std::optional<std::string> DataLoader::load_data_csv(const std::string& file_path) {
    DataContainer& dc = *_data_container;
    dc.analysis_list.emplace_back(AnalysisName::ANALYSIS_10K_LOWRES);
    const std::string text = whole_text(file_path);
    const std::vector<std::string_view> lines = split_lines(text);

    // Line 1: creator, its revision, creation date.
    const auto line1 = split_fields(line_at(lines, 0));
    if (integer_field(field_at(line1, 1, "line 1")) < kOldestReadableRevision)
        return std::string(DataLoaderMessage::TOO_OLD_PALLIMOR);
    field_at(line1, 2, "line 1");

    // Line 2: the import folder, quoted or not.
    std::string_view import_path = field_at(split_fields(line_at(lines, 1)), 1, "line 2");
    while (!import_path.empty() && import_path.front() == '"') import_path.remove_prefix(1);
    while (!import_path.empty() && import_path.back() == '"') import_path.remove_suffix(1);
    dc.import_path = std::string(import_path);

    const CsvLayout layout = read_channel_line(line_at(lines, 2), dc);

    // Lines 4 to 6: contrast, channels shown although hidden by default, further hidden ones.
    AnalysisInfo10K& analysis = dc.analysis_10k;
    const auto line4 = split_fields(line_at(lines, 3));
    analysis.contrast.db_min = static_cast<double>(integer_field(field_at(line4, 0, "line 4")));
    analysis.contrast.db_hil = static_cast<double>(integer_field(field_at(line4, 1, "line 4")));
    analysis.contrast.db_max = static_cast<double>(integer_field(field_at(line4, 2, "line 4")));
    analysis.hidden_channels_khz = hidden_channels(integer_list(line_at(lines, 4)), integer_list(line_at(lines, 5)));

    std::vector<CsvRow> rows = read_rows(lines, layout);
    if (*dc.sampling_rate_hz == 0) fault("the sampling rate is 0");
    store_rows(rows, layout.calibrated, file_format_, dc);
    _prepare_wav_files(file_path);
    return std::nullopt;
}

}  // namespace brellix
