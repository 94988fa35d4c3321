/*
 * Turns an import's results, parameters and recordings into the text of the data file. summarise
 * sorts the result records into rows, calibration points and analysis names, check_rows matches
 * the rows against the parameters, and the write functions then emit the members through one
 * JsonTextWriter. The summary holds pointers into content.results, so those results must outlive
 * it. Of the two write_data_file overloads, one fills an AtomicFileWriter's stream and leaves the
 * commit to its caller, while the other opens and commits a writer itself; both turn other
 * standard exceptions into DataFileWriteError.
 */
#include "analysis/import_data_file_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "analysis/import_constants.h"
#include "model/brx_vocabulary.h"
#include "platform/atomic_file.h"
#include "platform/debug.h"
#include "platform/helpers.h"
#include "platform/json_writer.h"
#include "platform/number_text.h"
#include "platform/shown_text.h"

namespace brellix {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::int64_t kCalibrationVersion = 3;

// Parameter keys behind each analysis, in the order their members get them.
struct AnalysisKeys {
    std::string_view name;
    std::string_view range;
    std::string_view num_channels;
    // A suffix for the three contrast keys, not a whole parameter key as in range, num_channels
    // and hidden.
    std::string_view contrast;
    std::string_view hidden;  // empty: no hidden channels
};
// An analysis needs an entry here, or check_rows rejects its results. The 5k and 1k entries share
// the sw keys, so both are held to the same channel count and range.
constexpr AnalysisKeys kAnalysisKeys[] = {
    {"analysis_9k", "frequency_range_9k_khz", "num_channels_9k", "9k", "hidden_channels_9k_khz"},
    {"analysis_10k", "frequency_range_10k_khz", "num_channels_10k", "10k", "hidden_channels_10k_khz"},
    {"analysis_5k", "frequency_range_sw_khz", "num_channels_sw", "sw", ""},
    {"analysis_1k", "frequency_range_sw_khz", "num_channels_sw", "sw", ""},
    {"analysis_fm", "frequency_range_fm_khz", "num_channels_fm", "fm", ""},
};

// Gives null for an unlisted name. check_rows turns that null into an error; write_analysis and
// the range lookup dereference the result directly and so must run after it.
const AnalysisKeys* keys_of(std::string_view analysis_name) {
    for (const AnalysisKeys& keys : kAnalysisKeys)
        if (keys.name == analysis_name) return &keys;
    return nullptr;
}

// Also serves nested objects such as a frequency range. On a JSON value that is not an object,
// find gives end(), so a malformed range is reported as a missing "first". The returned reference
// points into the parameters.
const Json& parameter(const Json& parameters, std::string_view key) {
    const auto found = parameters.find(std::string(key));
    if (found == parameters.end())
        throw DataFileWriteError("the import parameters have no " + std::string(key));
    return *found;
}

// An absent optional passes, so a point without a second reference is kept; a NaN or an infinity
// in a value that is present rejects the point.
bool finite_point(const CalibrationRecord& record) {
    for (const std::optional<double>& value :
         {std::optional<double>(record.deviation_absolute), std::optional<double>(record.deviation_linear),
          record.measured_ref_1_hz, record.measured_snr_1_db, record.measured_ref_2_hz, record.measured_snr_2_db})
        if (value && !std::isfinite(*value)) return false;
    return true;
}

// What the results give beside the rows themselves.
struct ResultSummary {
    std::vector<const AnalysisRowRecord*> rows;             // by job index
    std::vector<const CalibrationRecord*> calibration;      // measured points, by date
    // Without any row this initial entry remains and is what the file lists, while
    // analysis_members stays empty and no level table is written.
    std::vector<std::string> analysis_list{"analysis_10k"};  // the last row's list
    std::vector<std::string> analysis_members;               // in order of first appearance
    std::int64_t num_gaps = 0;
};

ResultSummary summarise(std::span<const std::optional<ImportResult>> results) {
    ResultSummary summary;
    for (const auto& result : results) {
        // An empty slot yields neither a row nor a point. The rows after it move up, so a position
        // in rows can be lower than the job index.
        if (!result) continue;
        if (const auto* row = std::get_if<AnalysisRowRecord>(&*result)) {
            summary.rows.push_back(row);
            if (row->new_block) ++summary.num_gaps;
            // Each row overwrites the list, while analysis_members grows. After a row with 10k and
            // 9k followed by a row with 10k alone, the list holds just analysis_10k but the
            // members hold both.
            summary.analysis_list = row->analysis_list;
            for (const std::string& name : row->analysis_list)
                if (std::find(summary.analysis_members.begin(), summary.analysis_members.end(), name) ==
                    summary.analysis_members.end())
                    summary.analysis_members.push_back(name);
        } else {
            const auto& point = std::get<CalibrationRecord>(*result);
            if (point.no_measurement) {
                debug_print("Calibration point", point.index, "left out:", *point.no_measurement);
            } else if (!finite_point(point)) {
                debug_print("Calibration point", point.index, "left out: a value is not finite");
            } else {
                summary.calibration.push_back(&point);
            }
        }
    }
    // The results come by job index, which need not follow the dates. The stable sort leaves
    // points of equal date in job order, so equal input gives equal text.
    std::stable_sort(summary.calibration.begin(), summary.calibration.end(),
                     [](const CalibrationRecord* a, const CalibrationRecord* b) { return a->date < b->date; });
    return summary;
}

// Every row of an analysis has one level per channel of its raster.
void check_rows(const ResultSummary& summary, const Json& parameters) {
    for (const std::string& name : summary.analysis_members) {
        const AnalysisKeys* keys = keys_of(name);
        if (!keys) throw DataFileWriteError("the results name an unknown analysis " + name);
        const Json& channels = parameter(parameters, keys->num_channels);
        // The type is tested before the conversion, because get would cut a real such as 118.5 to
        // 118 and would throw the JSON library's own error for text.
        if (!channels.is_number_integer()) throw DataFileWriteError(std::string(keys->num_channels) + " is not a count");
        const auto expected = channels.get<std::int64_t>();
        for (const AnalysisRowRecord* row : summary.rows) {
            const LevelLists* levels = row->levels_of(name);
            // A row may lack this analysis when other rows have it; write_analysis skips such a
            // row in the same way.
            if (!levels) continue;
            if (static_cast<std::int64_t>(levels->signal.size()) != expected ||
                static_cast<std::int64_t>(levels->noise.size()) != expected)
                throw DataFileWriteError("row " + integer_text(row->index) + " of " + name + " has " +
                                         integer_text(static_cast<std::int64_t>(levels->signal.size())) +
                                         " levels for " + integer_text(expected) + " channels");
        }
    }
}

void write_general(JsonTextWriter& w, const DataFileContent& content, const ResultSummary& summary) {
    const Json& p = content.parameters;
    // front() needs a non-empty list, which write_data_file_text checks beforehand. The sampling
    // rate and centre frequency of this first recording stand for the whole file.
    const RecordingEntry& first = content.file_list.front();
    w.key(brx::key::GENERAL);
    w.begin_object();
    w.key(brx::key::IMPORT_PATH);
    w.json_value(parameter(p, "import_path"));
    w.key(brx::key::SOURCE_FILE_FORMAT);
    w.json_value(parameter(p, "file_format"));
    w.key(brx::key::QTH_NAME);
    const auto qth_name = p.find("qth_name");
    if (qth_name != p.end())
        w.json_value(*qth_name);
    else
        w.string_value("not set");
    // The locator's key is left out when the parameters lack it, whereas the name above is written
    // in either case, with a fallback text.
    if (const auto locator = p.find("qth_locator"); locator != p.end()) {
        w.key(brx::key::QTH_LOCATOR);
        w.json_value(*locator);
    }
    w.key(brx::key::SAMPLING_RATE_HZ);
    w.integer_value(first.sampling_rate_hz);
    w.key(brx::key::CENTER_FREQUENCY_HZ);
    w.integer_value(first.center_frequency_hz);
    w.key(brx::key::NUM_IQ_CHANNELS);
    w.json_value(parameter(p, "num_iq_channels"));
    const Json& method = parameter(p, "calibration_method");
    w.key(brx::key::CALIBRATION_METHOD);
    w.json_value(method);
    w.key(brx::key::CALIBRATION_VERSION);
    w.integer_value(kCalibrationVersion);
    // Known_1 stores one reference and the clock deviation, Known_2 two references and no
    // deviation. With any other method neither branch adds a key. The comparison is
    // case-sensitive.
    if (method == std::string(CalibrationMethod::KNOWN_1)) {
        w.key(brx::key::CALIBRATION_REFERENCE1_HZ);
        w.json_value(parameter(p, "calibration_reference1_hz"));
        w.key(brx::key::CALIBRATION_SDR_CLOCK_DEVIATION);
        w.json_value(parameter(p, "calibration_sdr_clock_deviation"));
    } else if (method == std::string(CalibrationMethod::KNOWN_2)) {
        w.key(brx::key::CALIBRATION_REFERENCE1_HZ);
        w.json_value(parameter(p, "calibration_reference1_hz"));
        w.key(brx::key::CALIBRATION_REFERENCE2_HZ);
        w.json_value(parameter(p, "calibration_reference2_hz"));
    }
    w.key(brx::key::HAVE_CALIBRATION);
    // Reflects the points that summarise kept, not the chosen method: if all points were dropped,
    // this is false even with calibration switched on.
    w.bool_value(!summary.calibration.empty());
    w.key(brx::key::NUM_GAPS);
    w.integer_value(summary.num_gaps);
    w.end_object();
}

void write_file_list(JsonTextWriter& w, std::span<const RecordingEntry> file_list) {
    w.key(brx::key::FILE_LIST);
    w.begin_array();
    for (std::size_t i = 0; i < file_list.size(); ++i) {
        const RecordingEntry& entry = file_list[i];
        w.begin_object();
        w.key(brx::key::NAME);
        w.string_value(entry.name);
        w.key(brx::key::DATE);
        w.string_value(date_to_string(entry.date));
        w.key(brx::key::NUM_FRAMES);
        w.integer_value(entry.num_frames);
        w.key(brx::key::TIME_GAP_SECONDS);
        if (i == 0) {
            // Nothing precedes the first recording, so its gap is written as 0 whatever the entry
            // holds.
            w.integer_value(0);
        } else {
            // Three decimals from the exact value of the real, ties to even.
            const auto rounded = parse_real(fixed_text(entry.time_gap_seconds, 3));
            // The rounded text is parsed back so that the writer gets a number: 12.34567 goes out
            // as 12.346. If the parse gives nothing, the unrounded gap is used.
            w.real_value(rounded.value_or(entry.time_gap_seconds));
        }
        w.end_object();
    }
    // A closing entry with a null name marks where the last recording ends: it carries that end
    // date, zero frames and no time gap. The array is therefore one longer than the recording
    // list, so three recordings give four entries.
    w.begin_object();
    w.key(brx::key::NAME);
    w.null_value();
    w.key(brx::key::DATE);
    w.string_value(date_to_string(file_list.back().end_date()));
    w.key(brx::key::NUM_FRAMES);
    w.integer_value(0);
    w.end_object();
    w.end_array();
}

void write_averages(JsonTextWriter& w, const ResultSummary& summary) {
    w.key(brx::key::AVERAGES);
    w.begin_array();
    // No row is skipped, so entry n belongs to summary.rows[n]. The two signal averages appear
    // just where the row has them.
    for (const AnalysisRowRecord* row : summary.rows) {
        w.begin_object();
        if (row->signal_average_9k) {
            w.key(brx::key::SIGNAL_AVERAGE_9K);
            w.real_value(*row->signal_average_9k);
        }
        if (row->signal_average_10k) {
            w.key(brx::key::SIGNAL_AVERAGE_10K);
            w.real_value(*row->signal_average_10k);
        }
        w.key(brx::key::NOISE_AVERAGE_DBM);
        w.real_value(row->noise_average_dbm);
        w.end_object();
    }
    w.end_array();
}

void write_analysis(JsonTextWriter& w, const std::string& name, const ResultSummary& summary, const Json& p) {
    const AnalysisKeys& keys = *keys_of(name);
    w.key(name);
    w.begin_object();
    w.key(brx::key::DATA);
    w.begin_array();
    for (const AnalysisRowRecord* row : summary.rows) {
        const LevelLists* levels = row->levels_of(name);
        // Skipping makes positions here differ from those in the averages: if the second of two
        // rows is the first to have this analysis, it is entry 0 here but entry 1 there.
        if (!levels) continue;
        w.begin_object();
        w.key(brx::key::DATE);
        w.string_value(date_to_string(row->date));
        w.key(brx::key::NEW_BLOCK);
        w.bool_value(row->new_block);
        w.key(brx::key::SIGNAL);
        w.real_array(levels->signal);
        w.key(brx::key::NOISE);
        w.real_array(levels->noise);
        w.end_object();
    }
    w.end_array();
    const Json& range = parameter(p, keys.range);
    w.key(brx::key::KHZ_FIRST);
    w.json_value(parameter(range, "first"));
    w.key(brx::key::KHZ_LAST);
    w.json_value(parameter(range, "last"));
    // For analysis_5k the suffix is sw, so the keys read are contrast_minimum_sw,
    // contrast_highlight_sw and contrast_maximum_sw.
    const std::string suffix(keys.contrast);
    w.key(brx::key::CONTRAST_MINIMUM);
    w.json_value(parameter(p, "contrast_minimum_" + suffix));
    w.key(brx::key::CONTRAST_HIGHLIGHT);
    w.json_value(parameter(p, "contrast_highlight_" + suffix));
    w.key(brx::key::CONTRAST_MAXIMUM);
    w.json_value(parameter(p, "contrast_maximum_" + suffix));
    if (!keys.hidden.empty()) {
        w.key(brx::key::HIDDEN_CHANNELS_KHZ);
        w.json_value(parameter(p, keys.hidden));
    }
    w.end_object();
}

}  // namespace

void write_data_file_text(std::ostream& out, const DataFileContent& content) {
    // This check must come first: write_general takes the front of the list and write_file_list
    // its back, and both are undefined on an empty span.
    if (content.file_list.empty()) throw DataFileWriteError("the import has no recordings");
    const ResultSummary summary = summarise(content.results);
    check_rows(summary, content.parameters);
    // Every value taken from the parameters is looked up before the first byte is
    // written, so a missing one leaves nothing behind.
    for (const std::string& name : summary.analysis_members) {
        const AnalysisKeys& keys = *keys_of(name);
        // The returned values are dropped; these calls are made for the exception that a missing
        // key raises.
        parameter(parameter(content.parameters, keys.range), "first");
        parameter(parameter(content.parameters, keys.range), "last");
    }

    JsonTextWriter w(out);
    w.begin_object();
    w.key(brx::key::ID);
    w.string_value(brx::FILE_ID);
    w.key(brx::key::VERSION);
    w.integer_value(content.program_build);
    w.key(brx::key::ANALYSIS_LIST);
    w.begin_array();
    for (const std::string& name : summary.analysis_list) w.string_value(name);
    w.end_array();
    write_general(w, content, summary);
    w.key(brx::key::CALIBRATION);
    w.begin_array();
    // With no points kept, the member is still written, as an empty array.
    for (const CalibrationRecord* point : summary.calibration) w.json_value(calibration_row_json(*point));
    w.end_array();
    write_file_list(w, content.file_list);
    write_averages(w, summary);
    for (const std::string& name : summary.analysis_members) write_analysis(w, name, summary, content.parameters);
    w.end_object();
    w.flush();
}

void write_data_file(AtomicFileWriter& file, const DataFileContent& content) {
    try {
        write_data_file_text(file.stream(), content);
    } catch (const DataFileWriteError&) {
        // This handler must stand before the one for std::exception, from which DataFileWriteError
        // derives; otherwise a message about unfit results could be replaced by a disk error or
        // wrapped again.
        throw;
    } catch (const std::exception& error) {
        // The stream only went bad: the file's writer knows why (a full disk).
        if (const int cause = file.write_error(); cause != 0)
            throw DataFileWriteError(std::string(std::strerror(cause)) + " (writing " + shown_text(file.target().string()) + ")");
        // No system cause was recorded for the file, so the exception's own message is passed on.
        throw DataFileWriteError(error.what());
    }
}

void write_data_file(const std::string& path, const DataFileContent& content) {
    try {
        // The writer is created inside the try, so a failure to open it also reaches the caller as
        // DataFileWriteError.
        AtomicFileWriter file(path);
        write_data_file(file, content);
        // The commit comes last: an exception before it leaves the block without committing, and
        // the writer is destroyed as the stack unwinds.
        file.commit();
    } catch (const DataFileWriteError&) {
        throw;
    } catch (const std::exception& error) {
        throw DataFileWriteError(error.what());
    }
}

}  // namespace brellix
