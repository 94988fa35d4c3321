/*
 * Converts numbers to text and text to numbers through std::to_chars and std::from_chars, with
 * rounding and floor division beside them. The signed readers share one path: trim the blanks,
 * take off one sign, check what is left, convert the magnitude, then put the sign back. Bad input
 * gives an empty optional, not an exception. The writers build on each other: plain_number_text
 * hands whole values to integer_text and the rest to real_text.
 */
#include "platform/number_text.h"

#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <system_error>

namespace brellix {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Folds only `a`, and only the letters A to Z, so `b` must be given in lower case.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != b[i]) return false;
    }
    return true;
}

// Drops a leading sign; true when it was a minus.
bool take_sign(std::string_view& text) {
    // False stands for a plus and for no sign alike. Only one sign goes: "--5" leaves "-5", which
    // the digit checks of the readers then refuse.
    if (text.empty() || (text.front() != '+' && text.front() != '-')) return false;
    const bool negative = text.front() == '-';
    text.remove_prefix(1);
    return negative;
}

// Strips single underscores between digits; fails on any other underscore.
std::optional<std::string> without_digit_separators(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '_') {
            out.push_back(text[i]);
            continue;
        }
        // Both neighbours must be digits: "1_000" becomes "1000", while "_1", "1_", "1__0" and
        // "1_.5" fail. The two index tests come first because they guard the reads on either side.
        if (i == 0 || i + 1 >= text.size() || !is_digit(text[i - 1]) || !is_digit(text[i + 1]))
            return std::nullopt;
    }
    return out;
}

// Checks the decimal grammar: digits, at most one point, at least one digit in the
// mantissa, then optionally e/E, a sign and at least one digit.
bool is_decimal_literal(std::string_view s) {
    std::size_t i = 0;
    std::size_t mantissa_digits = 0;
    while (i < s.size() && is_digit(s[i])) { ++i; ++mantissa_digits; }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i])) { ++i; ++mantissa_digits; }
    }
    // The count spans both sides of the point, so "5." and ".5" pass and "." fails.
    if (mantissa_digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponent_digits = 0;
        while (i < s.size() && is_digit(s[i])) { ++i; ++exponent_digits; }
        if (exponent_digits == 0) return false;
    }
    return i == s.size();
}

// strtod in the "C" locale: only used when from_chars reports a value out of range,
// where it gives the correctly signed infinity or zero.
double strtod_c_locale(const std::string& text) {
    // Created at the first call and kept for the rest of the run.
    static locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    return strtod_l(text.c_str(), nullptr, c_locale);
}

}  // namespace

std::string real_text(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";

    // Shortest round-trip digits in exponent form: "-d.ddde+XX".
    std::array<char, 64> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                   std::chars_format::scientific);
    std::string_view sci(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    // The sign is read from the text, not from value < 0, so negative zero keeps it and comes out
    // as "-0.0".
    const bool negative = sci.front() == '-';
    if (negative) sci.remove_prefix(1);
    const std::size_t e_pos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e_pos))
        if (c != '.') digits.push_back(c);
    int exponent = 0;
    std::string_view exp_text = sci.substr(e_pos + 1);
    // std::from_chars accepts a minus but no leading plus.
    if (exp_text.front() == '+') exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

    std::string out = negative ? "-" : "";
    // The exponent is that of the first digit. 0.00012 has digits "12" and exponent -4, so it
    // stays positional: "0.", three zeros, "12". 0.00001 has exponent -5 and becomes "1e-05".
    if (exponent < -4 || exponent >= 16) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += exponent < 0 ? "e-" : "e+";
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
        return out;
    }
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return out;
    }
    // 100000.0 has the single digit "1" and exponent 5, hence six integer digits: five zeros are
    // added, then ".0". 87.2 has digits "872" and exponent 1, so the point goes after the second
    // digit.
    const std::size_t integer_digits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= integer_digits) {
        out += digits;
        out.append(integer_digits - digits.size(), '0');
        out += ".0";
    } else {
        out += digits.substr(0, integer_digits);
        out += '.';
        out += digits.substr(integer_digits);
    }
    return out;
}

std::string integer_text(std::int64_t value) {
    std::array<char, 24> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), end);
}

std::string plain_number_text(double value) {
    // The bound keeps the cast within std::int64_t, where a larger double would be undefined
    // behaviour. Negative zero passes the test and gives "0".
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return integer_text(static_cast<std::int64_t>(value));
    return real_text(value);
}

std::string fixed_text(double value, int decimals) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // The largest double has 309 digits before the point, so with a sign and the point there is
    // room for 89 decimals at any value.
    std::array<char, 400> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                   std::chars_format::fixed, decimals);
    return std::string(buffer.data(), end);
}

// Halves go to the even neighbour under the default floating-point rounding mode, which
// std::nearbyint follows.
double round_half_even(double value) { return std::nearbyint(value); }

double round_decimals(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    // The product is itself rounded to a double before the tie is judged, so results can differ
    // from fixed_text. 2.675 * 100 gives exactly 267.5, which goes to 268 and 2.68, while
    // fixed_text sees a value just under the tie and writes "2.67".
    return std::nearbyint(value * scale) / scale;
}

std::int64_t floor_div(std::int64_t dividend, std::int64_t divisor) {
    std::int64_t quotient = dividend / divisor;
    // C++ division truncates toward zero, which is one too high when the signs differ and
    // something remains: -7 / 2 gives -3, corrected to -4.
    if ((dividend % divisor != 0) && ((dividend < 0) != (divisor < 0))) --quotient;
    return quotient;
}

std::int64_t floor_mod(std::int64_t dividend, std::int64_t divisor) {
    std::int64_t remainder = dividend % divisor;
    // Matches floor_div, so divisor * quotient + remainder restores the dividend: for 7 and -2 the
    // remainder 1 becomes -1, and -2 * -4 - 1 is 7.
    if (remainder != 0 && ((remainder < 0) != (divisor < 0))) remainder += divisor;
    return remainder;
}

double floor_mod(double dividend, double divisor) {
    double remainder = std::fmod(dividend, divisor);
    if (remainder != 0.0) {
        if ((remainder < 0) != (divisor < 0)) remainder += divisor;
    } else {
        // std::fmod gives a zero the dividend's sign. Taking the divisor's turns -4.0 modulo 2.0
        // into 0.0, where real_text would otherwise show "-0.0".
        remainder = std::copysign(0.0, divisor);
    }
    return remainder;
}

std::optional<double> parse_real(std::string_view text) {
    text = trim_c_blanks(text);
    const bool negative = take_sign(text);
    // Tested ahead of the grammar check, which would refuse these words.
    if (equals_ignoring_case(text, "inf") || equals_ignoring_case(text, "infinity"))
        return negative ? -HUGE_VAL : HUGE_VAL;
    if (equals_ignoring_case(text, "nan"))
        return negative ? -std::numeric_limits<double>::quiet_NaN()
                        : std::numeric_limits<double>::quiet_NaN();

    const auto plain = without_digit_separators(text);
    if (!plain || !is_decimal_literal(*plain)) return std::nullopt;

    double value = 0.0;
    auto [end, ec] = std::from_chars(plain->data(), plain->data() + plain->size(), value,
                                     std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // std::from_chars leaves `value` untouched when out of range, so without this call "1e999"
        // would read as 0 instead of infinity.
        value = strtod_c_locale(*plain);
    } else if (ec != std::errc() || end != plain->data() + plain->size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<std::int64_t> parse_digits(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // Needed before the conversion, since std::from_chars would accept a leading minus. An
    // overflow is caught by its error code below.
    for (char c : text)
        if (!is_digit(c)) return std::nullopt;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool is_c_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The result is a view into the caller's text and lives no longer than that text; blanks alone
// give an empty view.
std::string_view trim_c_blanks(std::string_view text) {
    while (!text.empty() && is_c_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_c_blank(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<std::int64_t> parse_python_int(std::string_view text) {
    text = trim_c_blanks(text);
    const bool negative = take_sign(text);
    const auto digits = without_digit_separators(text);
    if (!digits) return std::nullopt;
    const auto magnitude = parse_digits(*digits);
    if (!magnitude) return std::nullopt;
    // The magnitude is at most 2^63 - 1, so negating it cannot overflow. The lowest std::int64_t
    // is therefore refused here, while parse_decimal_integer reads it.
    return negative ? -*magnitude : *magnitude;
}

std::optional<std::int64_t> parse_decimal_integer(std::string_view text) {
    text = trim_c_blanks(text);
    const bool negative = take_sign(text);
    // A lone sign or blanks alone end here; the loop would let them through as 0.
    if (text.empty()) return std::nullopt;
    // Accumulate toward the negative side, which holds the larger magnitude.
    std::int64_t value = 0;
    for (const char c : text) {
        if (!is_digit(c)) return std::nullopt;
        const int digit = c - '0';
        // Tests for overflow before it can happen. The division truncates upward for negative
        // numbers, so the limit is exact: at -922337203685477580 a further 8 is accepted and
        // reaches the minimum, a further 9 is refused.
        if (value < (std::numeric_limits<std::int64_t>::min() + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so 9223372036854775808 without a minus is out
        // of range.
        if (value == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
        value = -value;
    }
    return value;
}

}  // namespace brellix
