/*
 * Fills the three contrast inputs from a record, checks the texts that come back and writes
 * accepted values into the record. Control runs from contrast_texts through check_contrast_texts
 * to apply_contrast, which does not test the order again, so its values must come from a
 * successful check.
 */
#include "dialogs/contrast_settings.h"

#include "platform/number_text.h"

namespace brellix::dialogs {

std::array<std::string, 3> contrast_texts(const ContrastInfo& contrast) {
    const auto text = [](const std::optional<double>& value) { return value ? plain_number_text(*value) : std::string(); };
    return {text(contrast.db_min), text(contrast.db_hil), text(contrast.db_max)};
}

Outcome<ContrastValues> check_contrast_texts(std::string_view minimum, std::string_view highlight,
                                             std::string_view maximum) {
    const auto min = parse_digits(trim_c_blanks(minimum));
    if (!min) return Outcome<ContrastValues>::failure("\"Contrast Min\" must be an integer value.");
    const auto hil = parse_digits(trim_c_blanks(highlight));
    if (!hil) return Outcome<ContrastValues>::failure("\"Contrast Highlight\" must be an integer value.");
    const auto max = parse_digits(trim_c_blanks(maximum));
    if (!max) return Outcome<ContrastValues>::failure("\"Contrast Max\" must be an integer value.");
    // Tested last because it needs all three parsed values. Both comparisons are strict: 10, 10,
    // 20 is refused since 10 < 10 is false.
    if (!(*min < *hil && *hil < *max)) return Outcome<ContrastValues>::failure("Contrast must be Min < Highlight < Max.");
    return Outcome<ContrastValues>::success({*min, *hil, *max});
}

bool apply_contrast(ContrastInfo& record, const ContrastValues& values) {
    const auto differs = [](const std::optional<double>& stored, std::int64_t value) {
        // A value the record lacks counts as different, and so does a fractional one: 40.5 stored
        // against 40 entered leads to a write.
        return !stored || *stored != static_cast<double>(value);
    };
    if (!differs(record.db_min, values.db_min) && !differs(record.db_hil, values.db_hil) &&
        !differs(record.db_max, values.db_max))
        return false;
    record.db_min = static_cast<double>(values.db_min);
    record.db_hil = static_cast<double>(values.db_hil);
    record.db_max = static_cast<double>(values.db_max);
    return true;
}

}  // namespace brellix::dialogs
