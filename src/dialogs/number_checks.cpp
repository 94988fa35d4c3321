/*
 * Adds a finiteness test to the program's number parsers, for lists and for single values.
 */
#include "dialogs/number_checks.h"

#include <cmath>
#include <string>

#include "platform/helpers.h"
#include "platform/number_text.h"

namespace brellix::dialogs {

// Parses first, then looks for the first value that is not finite and walks the text again to
// quote its entry. For "5,,inf" the values are 5 and inf, so wanted is 1; the walk counts "5" as
// 0, skips the blank entry and quotes "inf".
Outcome<std::vector<double>> extract_csv_finite_real(std::string_view text, std::string_view list_type) {
    auto values = extract_csv_real(text, list_type);
    if (!values) return values;
    // The n-th value came from the n-th non-empty entry.
    std::size_t wanted = 0;
    while (wanted < values.value().size() && std::isfinite(values.value()[wanted])) ++wanted;
    if (wanted == values.value().size()) return values;
    // The loop has no exit at the end of the text: it relies on each value having its own
    // non-empty entry, so that the wanted one is met.
    std::size_t start = 0;
    for (std::size_t seen = 0;;) {
        const std::size_t comma = text.find(',', start);
        const std::string_view piece = trim_c_blanks(
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (!piece.empty() && seen++ == wanted)
            return Outcome<std::vector<double>>::failure("Input \"" + std::string(piece) + "\" in " +
                                                         std::string(list_type) + " is not an integer or real value");
        start = comma + 1;
    }
}

std::optional<double> parse_finite_real(std::string_view text) {
    const auto value = parse_real(text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::optional<double> parse_clock_deviation(std::string_view text) { return parse_finite_real(text); }

}  // namespace brellix::dialogs
