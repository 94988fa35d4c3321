/*
 * Gives the import's records their shared conversions: a parameter number as a value or as text,
 * the lookup of one analysis in a row, and the JSON row of a calibration record.
 */
#include "analysis/import_jobs.h"

#include "platform/helpers.h"
#include "platform/number_text.h"

namespace brellix {

double number_value(const ParameterNumber& number) {
    if (const auto* integer = std::get_if<std::int64_t>(&number)) return static_cast<double>(*integer);
    return std::get<double>(number);
}

std::string number_text(const ParameterNumber& number) {
    if (const auto* integer = std::get_if<std::int64_t>(&number)) return integer_text(*integer);
    return real_text(std::get<double>(number));
}

// The result points into this record's own levels, so it holds only while they stay unchanged;
// null means the row has no such analysis.
const LevelLists* AnalysisRowRecord::levels_of(std::string_view analysis_name) const {
    for (const auto& [name, lists] : levels)
        if (name == analysis_name) return &lists;
    return nullptr;
}

nlohmann::ordered_json calibration_row_json(const CalibrationRecord& record) {
    // An ordered_json keeps insertion order, so the order of the statements below is the key order
    // of the row.
    nlohmann::ordered_json row;
    row["command"] = record.command;
    row["index"] = record.index;
    row["date"] = date_to_string(record.date);
    row["deviation_absolute"] = record.deviation_absolute;
    row["deviation_linear"] = record.deviation_linear;
    // A missing value leaves its key out; with `origin` set, a present value becomes the integer
    // 0, not 0.0.
    auto put = [&](const char* key, const std::optional<double>& value, bool origin) {
        if (!value) return;
        if (origin)
            row[key] = 0;
        else
            row[key] = *value;
    };
    put("measured_ref_1_hz", record.measured_ref_1_hz, record.reference1_is_origin);
    put("measured_snr_1_db", record.measured_snr_1_db, record.reference1_is_origin);
    put("measured_ref_2_hz", record.measured_ref_2_hz, false);
    put("measured_snr_2_db", record.measured_snr_2_db, false);
    return row;
}

}  // namespace brellix
