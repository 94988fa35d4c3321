#pragma once
// Locale-independent number rules shared by every file writer and every text the
// program shows: the default text of a real, the roundings and the integer
// divisions whose sign rules differ from C++'s own operators.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brellix {

// Default text of a real: the shortest digits that read back as the same double,
// in positional form with at least one digit after the point ("1.0", "-87.2",
// "100000.0"), in exponent form below 1e-4 and from 1e16 ("1e-05", "2.5e+16").
// Non-finite values give "inf", "-inf" and "nan".
std::string real_text(double value);

// Decimal text of an integer.
std::string integer_text(std::int64_t value);

// A whole number without a point ("6", "-4", "1000"), any other in default text
// ("6.5", "999.5").
std::string plain_number_text(double value);

// Fixed format with the given number of decimals, like "%.3f", rounded from the
// exact binary value (an exact tie goes to the even digit).
std::string fixed_text(double value, int decimals);

// Nearest integer, halves to the even neighbour (2.5 -> 2, -87.25*10 -> -872).
double round_half_even(double value);

// Value times 10^decimals, rounded half to even, divided by 10^decimals.
double round_decimals(double value, int decimals);

// Division rounded toward minus infinity and the modulo with the sign of the
// divisor (-7 / 2 -> -4, -7 % 2 -> 1). The divisor must not be 0.
std::int64_t floor_div(std::int64_t dividend, std::int64_t divisor);
std::int64_t floor_mod(std::int64_t dividend, std::int64_t divisor);
double floor_mod(double dividend, double divisor);

// Reads a real with the grammar of the program's number fields: optional blanks,
// optional sign, decimal digits with at most one point and an optional exponent
// (single underscores may separate digits), or "inf", "infinity", "nan" in any
// case; optional blanks after. No comma, no hexadecimal. Values beyond the range
// of a double become an infinity or zero.
std::optional<double> parse_real(std::string_view text);

// Reads a whole text of decimal digits 0-9 only (no sign, no blanks).
std::optional<std::int64_t> parse_digits(std::string_view text);

// The blanks of C's isspace (space, tab, line feed, carriage return, form feed,
// vertical tab), and a text without them at either end.
bool is_c_blank(char c);
std::string_view trim_c_blanks(std::string_view text);

// Reads an integer as Python's int() reads a text: blanks around, an optional
// sign, decimal digits with single underscores between digits. Nothing for any
// other text or a magnitude beyond 2^63 - 1.
std::optional<std::int64_t> parse_python_int(std::string_view text);

// Reads a plain signed decimal integer: blanks around, an optional sign, decimal
// digits (no separators), anywhere in the range of std::int64_t.
std::optional<std::int64_t> parse_decimal_integer(std::string_view text);

}  // namespace brellix
