// Reader of the program's analysis data files. The file is read in one streaming
// pass: the level tables go straight into float rows, everything else (a few
// thousand values at most) into a small document tree. The container is filled
// only after the whole text has parsed, in the order the format's generations need.

#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "model/brx_vocabulary.h"
#include "model/data_loader.h"
#include "platform/helpers.h"
#include "platform/json_object_builder.h"
#include "platform/json_reader.h"
#include "platform/number_text.h"
#include "platform/real_bounds.h"
#include "platform/regular_file.h"

namespace brellix {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::int64_t kOldestReadableBuild = 1010;

// What no import gives: a reference carrier beyond what the import takes (100
// GHz), a level beyond 10^4 dB, a calibration table of a version beyond any
// build's.
constexpr double kMostReferenceHz = 1e11;
constexpr double kMostLevelDb = 1e4;
constexpr double kMostCalibrationVersion = 1e6;

constexpr std::array<std::string_view, 5> kAnalysisNames = {
    AnalysisName::ANALYSIS_10K, AnalysisName::ANALYSIS_9K, AnalysisName::ANALYSIS_5K,
    AnalysisName::ANALYSIS_1K, AnalysisName::ANALYSIS_FM};

std::optional<std::size_t> analysis_index(std::string_view name) {
    for (std::size_t i = 0; i < kAnalysisNames.size(); ++i)
        if (kAnalysisNames[i] == name) return i;
    return std::nullopt;
}

[[noreturn]] void fault(const std::string& what) { throw DataFileError(what); }

struct StagedRow {
    std::optional<UtcTime> date;
    bool new_block = false;
    bool has_signal = false;
    bool has_noise = false;
    std::vector<float> signal;
    std::vector<float> noise;
};

// One analysis object as read from the file, before it goes into the container.
struct StagedAnalysis {
    bool present = false;
    bool has_data = false;
    std::vector<StagedRow> rows;
    JsonObjectBuilder members;  // every member but the rows
    std::optional<std::string> fault;  // first fault in the rows, raised when the analysis is loaded
};

void note_fault(StagedAnalysis& analysis, std::string what) {
    if (!analysis.fault) analysis.fault = std::move(what);
}

// Reads a level list straight into an exactly sized float row. The row gets room
// for as many levels as the list before: a row as long as the one before, which
// is every row of an intact file, is read without a copy.
void read_levels(JsonReader& reader, StagedAnalysis& analysis, std::size_t& expected_levels,
                 std::vector<float>& row_levels, std::string_view name) {
    if (reader.peek_kind() != JsonKind::array) {
        reader.skip_value();
        note_fault(analysis, "row member " + std::string(name) + " is not a list");
        return;
    }
    row_levels.clear();
    row_levels.reserve(expected_levels);
    if (!reader.read_float_array(row_levels)) note_fault(analysis, "row member " + std::string(name) + " holds a non-number");
    if (row_levels.capacity() != row_levels.size()) row_levels.shrink_to_fit();
    expected_levels = row_levels.size();
}

void read_row(JsonReader& reader, StagedAnalysis& analysis, std::size_t& expected_levels, std::string& key) {
    StagedRow row;
    if (reader.peek_kind() != JsonKind::object) {
        reader.skip_value();
        note_fault(analysis, "an analysis row is not an object");
        return;
    }
    reader.begin_object();
    while (reader.next_member(key)) {
        if (key == brx::key::DATE) {
            if (reader.peek_kind() != JsonKind::string) {
                reader.skip_value();
                note_fault(analysis, "a row date is not a text");
                continue;
            }
            const std::string text = reader.read_string();
            try {
                row.date = string_to_date(text);
            } catch (const std::exception&) {
                note_fault(analysis, "row date not in the date format: " + text);
            }
        } else if (key == brx::key::NEW_BLOCK) {
            if (reader.peek_kind() != JsonKind::boolean) {
                reader.skip_value();
                note_fault(analysis, "a row's new_block is not true or false");
                continue;
            }
            row.new_block = reader.read_bool();
        } else if (key == brx::key::SIGNAL) {
            row.has_signal = true;
            read_levels(reader, analysis, expected_levels, row.signal, brx::key::SIGNAL);
        } else if (key == brx::key::NOISE) {
            row.has_noise = true;
            read_levels(reader, analysis, expected_levels, row.noise, brx::key::NOISE);
        } else {
            reader.skip_value();
        }
    }
    if (!row.date) note_fault(analysis, "an analysis row without a date");
    if (!row.has_signal || !row.has_noise) note_fault(analysis, "an analysis row without signal or noise");
    analysis.rows.push_back(std::move(row));
}

void read_analysis(JsonReader& reader, StagedAnalysis& analysis) {
    analysis = StagedAnalysis{};
    analysis.present = true;
    if (reader.peek_kind() != JsonKind::object) {
        reader.skip_value();
        note_fault(analysis, "an analysis is not an object");
        return;
    }
    std::string key;
    std::string row_key;
    std::size_t expected_levels = 0;
    reader.begin_object();
    while (reader.next_member(key)) {
        if (key != brx::key::DATA) {
            analysis.members.set(key, reader.read_value());
            continue;
        }
        analysis.has_data = true;
        analysis.rows.clear();
        if (reader.peek_kind() != JsonKind::array) {
            reader.skip_value();
            note_fault(analysis, "analysis data is not a list");
            continue;
        }
        reader.begin_array();
        while (reader.next_element()) {
            if (analysis.rows.size() >= kMaxRows) {
                note_fault(analysis, "more rows than a recording can give");
                reader.skip_value();
                continue;
            }
            read_row(reader, analysis, expected_levels, row_key);
        }
    }
}

// Typed access to the small members; a missing key or a value of another kind is
// a fault of the file.
const Json& member(const Json& object, std::string_view key) {
    if (!object.is_object()) fault("expected an object holding " + std::string(key));
    const auto it = object.find(std::string(key));
    if (it == object.end()) fault("missing key " + std::string(key));
    return *it;
}

bool has_member(const Json& object, std::string_view key) {
    return object.is_object() && object.contains(std::string(key));
}

double as_number(const Json& value, std::string_view what) {
    if (!value.is_number()) fault(std::string(what) + " is not a number");
    return value.get<double>();
}

// A number within [low, high] (NaN is not).
double as_number_within(const Json& value, std::string_view what, double low, double high) {
    const double number = as_number(value, what);
    if (!is_within(number, low, high)) fault(std::string(what) + " is out of range: " + real_text(number));
    return number;
}

// A measured value: a number that is not finite marks one that could not be
// measured (the readers pass it over); a finite one must lie within ±limit.
double as_measurement(const Json& value, std::string_view what, double limit) {
    const double number = as_number(value, what);
    if (std::isfinite(number) && !is_within(number, -limit, limit))
        fault(std::string(what) + " is out of range: " + real_text(number));
    return number;
}

// A contrast limit: any finite number, as the import's parameters give it.
double as_contrast(const Json& value, std::string_view what) {
    const double number = as_number(value, what);
    if (!std::isfinite(number)) fault(std::string(what) + " is out of range: " + real_text(number));
    return number;
}

// A whole number; a real counts when it has no fraction.
std::int64_t as_whole_number(const Json& value, std::string_view what) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) {
        const double v = value.get<double>();
        if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.2e18) return static_cast<std::int64_t>(v);
    }
    fault(std::string(what) + " is not a whole number");
}

// An integer as written (a range of channels cannot start at a real).
std::int64_t as_integer(const Json& value, std::string_view what) {
    if (!value.is_number_integer()) fault(std::string(what) + " is not an integer");
    return value.get<std::int64_t>();
}

bool as_bool(const Json& value, std::string_view what) {
    if (!value.is_boolean()) fault(std::string(what) + " is not true or false");
    return value.get<bool>();
}

std::string as_text(const Json& value, std::string_view what) {
    if (!value.is_string()) fault(std::string(what) + " is not a text");
    return value.get<std::string>();
}

UtcTime as_date(const Json& value, std::string_view what) {
    const std::string text = as_text(value, what);
    try {
        return string_to_date(text);
    } catch (const std::exception&) {
        fault(std::string(what) + " not in the date format: " + text);
    }
}

// The build number: a whole number, a real cut to its whole part, or a text of a
// whole number (blanks, a sign and single underscores between digits allowed).
std::int64_t build_number(const Json& value) {
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) return std::numeric_limits<std::int64_t>::max();
    if (value.is_number_float()) {
        const double v = value.get<double>();
        if (!std::isfinite(v)) fault("quarvel_version is not a whole number");
        if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
        if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(v);
    }
    if (value.is_string()) {
        const auto parsed = parse_python_int(value.get_ref<const std::string&>());
        if (!parsed) fault("quarvel_version is not a whole number");
        return *parsed;
    }
    fault("quarvel_version is not a whole number");
}

}  // namespace

void check_channel_range_khz(std::int64_t first, std::int64_t last) {
    if (first < 0 || last < 0 || first > kMaxChannelKhz || last > kMaxChannelKhz)
        throw DataFileError("channel range out of range: " + std::to_string(first) + " to " + std::to_string(last) + " kHz");
}

std::vector<std::int64_t> channel_frequencies(std::int64_t first, std::int64_t last, std::int64_t step) {
    std::vector<std::int64_t> list;
    if (last < first) return list;
    // A damaged range must not make us allocate without bound.
    const auto span = static_cast<std::uint64_t>(last) - static_cast<std::uint64_t>(first);
    if (span / static_cast<std::uint64_t>(step) >= kMaxChannels)
        throw DataFileError("channel range too large: " + std::to_string(first) + " to " + std::to_string(last));
    list.reserve(span / static_cast<std::uint64_t>(step) + 1);
    for (std::uint64_t offset = 0; offset <= span; offset += static_cast<std::uint64_t>(step))
        list.push_back(first + static_cast<std::int64_t>(offset));
    return list;
}

void correct_calibration_outliers(std::vector<CalibrationData>& points) {
    const std::size_t n = points.size();
    if (n < 5) return;
    for (std::size_t i = 2; i + 2 < n; ++i) {
        const std::array<const CalibrationData*, 4> neighbours = {&points[i - 2], &points[i - 1], &points[i + 1],
                                                                  &points[i + 2]};
        struct Check {
            double mean;
            bool outlier;
        };
        const auto check = [&](double centre, double CalibrationData::*field) {
            double sum = 0.0;
            double low = neighbours[0]->*field;
            double high = low;
            for (const CalibrationData* p : neighbours) {
                const double v = p->*field;
                sum += v;
                low = std::min(low, v);
                high = std::max(high, v);
            }
            const double mean = sum / 4;
            const double allowed = (high - low) * 2;
            return Check{mean, std::fabs(centre - mean) > allowed};
        };
        CalibrationData& point = points[i];
        const Check absolute = check(point.deviation_absolute, &CalibrationData::deviation_absolute);
        const Check linear = check(point.deviation_linear, &CalibrationData::deviation_linear);
        if (absolute.outlier || linear.outlier) {
            point.deviation_absolute = absolute.mean;
            point.deviation_linear = linear.mean;
            point.diagnostics["correction"] = Json::array({"loading"});
        }
    }
}

namespace {

using StagedAnalyses = std::array<StagedAnalysis, kAnalysisNames.size()>;

// Which analyses a list names; none for a value that is no list (then every
// analysis is read, and the list's fault shows later).
std::optional<std::array<bool, kAnalysisNames.size()>> named_analyses(const Json& analysis_list) {
    if (!analysis_list.is_array()) return std::nullopt;
    std::array<bool, kAnalysisNames.size()> named{};
    for (const Json& name : analysis_list)
        if (name.is_string())
            if (const auto index = analysis_index(name.get_ref<const std::string&>())) named[*index] = true;
    return named;
}

// The whole text, parsed: every member but the analyses as JSON, the analyses the
// list names read straight into float rows, those it does not name only checked.
// Nothing for a text that is no JSON. Linear in the text, however many members
// (or repeated members) it holds.
std::optional<Json> read_data_file_text(std::istream& file, StagedAnalyses& staged) {
    JsonObjectBuilder top;
    try {
        JsonReader reader(file);
        if (reader.peek_kind() != JsonKind::object) {
            reader.skip_value();
            reader.finish();
            fault("the data file holds no object");
        }
        reader.begin_object();
        std::string key;
        std::optional<std::array<bool, kAnalysisNames.size()>> listed;
        while (reader.next_member(key)) {
            const auto index = analysis_index(key);
            if (!index) {
                Json value = reader.read_value();
                if (key == brx::key::ANALYSIS_LIST) listed = named_analyses(value);
                top.set(key, std::move(value));
                continue;
            }
            if (listed && !(*listed)[*index]) {
                reader.skip_value();
                staged[*index] = StagedAnalysis{};
                continue;
            }
            read_analysis(reader, staged[*index]);
        }
        reader.finish();
    } catch (const JsonParseError&) {
        return std::nullopt;
    }
    return top.take();
}

// The analysis list and the facts of "general"; older files keep some keys
// elsewhere or by another name. Gives the recordings' format name.
std::string read_general_facts(const Json& top, DataContainer& dc) {
    const Json& analysis_list = member(top, brx::key::ANALYSIS_LIST);
    if (!analysis_list.is_array()) fault("analysis_list is not a list");
    dc.analysis_list.clear();
    for (const Json& name : analysis_list) dc.analysis_list.push_back(as_text(name, "an analysis name"));

    const Json& general = member(top, brx::key::GENERAL);
    if (!general.is_object()) fault("general is not an object");
    if (has_member(general, brx::key::HAVE_CALIBRATION)) {
        dc.have_calibration = as_bool(member(general, brx::key::HAVE_CALIBRATION), brx::key::HAVE_CALIBRATION);
    } else {
        dc.have_calibration = as_bool(member(top, brx::key::HAVE_CALIBRATION), brx::key::HAVE_CALIBRATION);
    }
    if (has_member(general, brx::key::NUM_GAPS)) dc.num_gaps = as_whole_number(member(general, brx::key::NUM_GAPS), brx::key::NUM_GAPS);
    if (has_member(general, brx::key::NUM_IQ_CHANNELS)) {
        dc.num_iq_channels = as_whole_number(member(general, brx::key::NUM_IQ_CHANNELS), brx::key::NUM_IQ_CHANNELS);
    } else if (has_member(general, "num_channels")) {
        dc.num_iq_channels = as_whole_number(member(general, "num_channels"), "num_channels");
    }
    std::string file_format;
    if (has_member(general, brx::key::SOURCE_FILE_FORMAT))
        file_format = as_text(member(general, brx::key::SOURCE_FILE_FORMAT), brx::key::SOURCE_FILE_FORMAT);
    dc.import_path = member(general, brx::key::IMPORT_PATH);
    dc.sampling_rate_hz = as_number_within(member(general, brx::key::SAMPLING_RATE_HZ), brx::key::SAMPLING_RATE_HZ,
                                           kLeastSamplingRateHz, kMostSamplingRateHz);
    dc.center_frequency_hz = as_number_within(member(general, brx::key::CENTER_FREQUENCY_HZ),
                                              brx::key::CENTER_FREQUENCY_HZ, -kMostFrequencyHz, kMostFrequencyHz);
    if (has_member(general, brx::key::CALIBRATION_METHOD)) {
        const Json& method = member(general, brx::key::CALIBRATION_METHOD);
        if (method.is_null()) {
            dc.calibration.calibration_method.reset();
        } else {
            dc.calibration.calibration_method = as_text(method, brx::key::CALIBRATION_METHOD);
        }
    }
    if (dc.have_calibration) {
        for (const std::string_view key : {brx::key::CALIBRATION_REFERENCE1_HZ, brx::key::CALIBRATION_REFERENCE2_HZ})
            if (has_member(general, key))
                dc.calibration.reference_frequencies_hz.push_back(
                    as_number_within(member(general, key), key, -kMostReferenceHz, kMostReferenceHz));
    }
    if (has_member(general, brx::key::QTH_NAME)) dc.qth_name = as_text(member(general, brx::key::QTH_NAME), brx::key::QTH_NAME);
    return file_format;
}

// The recordings with their start dates, and the end entry.
void read_file_list(const Json& top, DataContainer& dc, const std::string& file_format) {
    const Json& file_list = member(top, brx::key::FILE_LIST);
    if (!file_list.is_array()) fault("file_list is not a list");
    for (const Json& entry : file_list) {
        const Json& name = member(entry, brx::key::NAME);
        std::optional<std::string> file_name;
        if (!name.is_null()) file_name = as_text(name, "a recording name");
        const UtcTime date = as_date(member(entry, brx::key::DATE), "a recording date");
        const std::int64_t frames = as_whole_number(member(entry, brx::key::NUM_FRAMES), brx::key::NUM_FRAMES);
        // Its length in microseconds must be a number the program can count.
        if (frames < 0 || static_cast<double>(frames) / *dc.sampling_rate_hz > static_cast<double>(kMostRecordingSeconds))
            fault(std::string(brx::key::NUM_FRAMES) + " is out of range: " + std::to_string(frames));
        dc.append_file(std::move(file_name), date, frames, file_format);
    }
}

// The calibration table in the layout of its version (1 without a version key;
// 2 stored the deviation at the band centre), then its outliers corrected.
void read_calibration(const Json& top, DataContainer& dc) {
    const Json& general = member(top, brx::key::GENERAL);
    const double version =
        has_member(general, brx::key::CALIBRATION_VERSION)
            ? as_number_within(member(general, brx::key::CALIBRATION_VERSION), brx::key::CALIBRATION_VERSION, 0,
                               kMostCalibrationVersion)
            : 1.0;
    const Json& rows = member(top, brx::key::CALIBRATION);
    if (!rows.is_array()) fault("calibration is not a list");
    for (const Json& row : rows) {
        const UtcTime date = as_date(member(row, brx::key::DATE), "a calibration date");
        double absolute =
            as_measurement(member(row, brx::key::DEVIATION_ABSOLUTE), brx::key::DEVIATION_ABSOLUTE, kMostFrequencyHz);
        const double linear =
            as_measurement(member(row, brx::key::DEVIATION_LINEAR), brx::key::DEVIATION_LINEAR, kMostDeviationHzPerMhz);
        Json diagnostics = Json::object();
        if (version >= 2) {
            for (std::string_view key : DataLoader::calibration_diagnostics_keys) {
                if (!has_member(row, key)) continue;
                const Json& measured = member(row, key);
                // Anything else than a number is kept and never drawn.
                if (measured.is_number())
                    as_measurement(measured, key, key.ends_with("_db") ? kMostLevelDb : kMostReferenceHz);
                diagnostics[std::string(key)] = measured;
            }
        }
        // Version 2 stored the deviation at the band centre; rebase it to 0 Hz.
        if (version == 2) absolute = absolute - linear * *dc.sampling_rate_hz / 2000000;
        dc.calibration.append_data(date, absolute, linear, std::move(diagnostics));
    }
    correct_calibration_outliers(dc.calibration.data);
}

// The analyses that the list names, in a fixed order, each checked against its
// channel list.
void read_analyses(StagedAnalyses& staged, DataContainer& dc) {
    for (std::size_t i = 0; i < kAnalysisNames.size(); ++i) {
        const std::string_view name = kAnalysisNames[i];
        if (std::find(dc.analysis_list.begin(), dc.analysis_list.end(), name) == dc.analysis_list.end()) continue;
        StagedAnalysis& source = staged[i];
        if (!source.present) fault("missing analysis " + std::string(name));
        if (source.fault) fault(*source.fault);
        if (!source.has_data) fault("analysis " + std::string(name) + " has no data");
        AnalysisInfo10K& analysis = *dc.analysis(name);
        analysis.data.reserve(source.rows.size());
        for (StagedRow& row : source.rows)
            analysis.append_data(*row.date, row.new_block, std::move(row.signal), std::move(row.noise));
        source.rows.clear();
        source.rows.shrink_to_fit();

        const Json members = source.members.take();
        analysis.khz_first = as_integer(member(members, brx::key::KHZ_FIRST), brx::key::KHZ_FIRST);
        analysis.khz_last = as_integer(member(members, brx::key::KHZ_LAST), brx::key::KHZ_LAST);
        check_channel_range_khz(*analysis.khz_first, *analysis.khz_last);
        if (analysis.data.empty()) fault("analysis " + std::string(name) + " has no rows");
        analysis.num_channels = static_cast<std::int64_t>(analysis.data.front().signal.size());
        analysis.contrast.db_min = as_contrast(member(members, brx::key::CONTRAST_MINIMUM), brx::key::CONTRAST_MINIMUM);
        analysis.contrast.db_hil = as_contrast(member(members, brx::key::CONTRAST_HIGHLIGHT), brx::key::CONTRAST_HIGHLIGHT);
        analysis.contrast.db_max = as_contrast(member(members, brx::key::CONTRAST_MAXIMUM), brx::key::CONTRAST_MAXIMUM);
        analysis.hidden_channels_khz.clear();
        if (name == AnalysisName::ANALYSIS_10K || name == AnalysisName::ANALYSIS_9K) {
            const Json& hidden = member(members, brx::key::HIDDEN_CHANNELS_KHZ);
            if (!hidden.is_array()) fault("hidden_channels_khz is not a list");
            for (const Json& khz : hidden) analysis.hidden_channels_khz.push_back(as_whole_number(khz, "a hidden channel"));
        }
        analysis.frequency_list_khz = channel_frequencies(*analysis.khz_first, *analysis.khz_last, analysis_step_khz(name));
        // Every reader of the levels indexes them by channel: a row that does not
        // match the channel list would make them read past its end.
        const std::size_t channels = analysis.frequency_list_khz->size();
        for (std::size_t r = 0; r < analysis.data.size(); ++r) {
            const AnalysisData& row = analysis.data[r];
            if (row.signal.size() != channels || row.noise.size() != channels)
                fault("row " + std::to_string(r) + " of " + std::string(name) + " does not hold one level per channel");
        }
    }
}

}  // namespace

std::optional<std::string> DataLoader::load_data_brx(const std::string& file_path) {
    RegularFileStream file(file_path);
    if (!file) fault("cannot open " + file_path + ": " + open_failure_text(file.reason()));
    StagedAnalyses staged;
    const std::optional<Json> top = read_data_file_text(file, staged);
    if (!top) return std::string(DataLoaderMessage::CORRUPT);
    file.close();

    // Files of builds before the current format are refused.
    if (build_number(member(*top, brx::key::VERSION)) < kOldestReadableBuild)
        return std::string(DataLoaderMessage::TOO_OLD_BRELLIX);

    DataContainer& dc = *_data_container;
    file_format_ = read_general_facts(*top, dc);
    read_file_list(*top, dc, file_format_);
    // Where the recordings are, which needs the file list.
    _prepare_wav_files(file_path);
    if (dc.file_list.empty()) fault("file_list is empty");
    dc.date_begin = dc.file_list.front().date;
    dc.date_end = dc.file_list.back().date;
    dc.averages = has_member(*top, brx::key::AVERAGES) ? member(*top, brx::key::AVERAGES) : Json::array();
    if (dc.have_calibration) read_calibration(*top, dc);
    read_analyses(staged, dc);
    return std::nullopt;
}

}  // namespace brellix
