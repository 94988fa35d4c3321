/*
 * Tests the conversions between numbers and text together with the rounding and floor division
 * helpers. Most tests run a table of inputs against exact expected results, so a change in a
 * single digit, sign or exponent shows up. The formatters turn a double into text, and the parsers
 * return an optional that is empty when the text does not fit their grammar. The parsers differ in
 * what they accept, and the tables of refused texts mark those limits.
 */
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include <cmath>
#include <limits>

namespace brellix {
namespace {

TEST(RealText, MatchesTheDefaultTextOfReals) {
    // The text has just enough digits to read back as the same double, and whole values keep ".0".
    // Exponents start at 1e16 and below 0.0001: 9999999999999998.0 and 0.0001 are still written
    // out, while 0.00001 becomes "1e-05", with at least two exponent digits.
    const struct { double value; const char* text; } cases[] = {
        {0.0, "0.0"},          {-0.0, "-0.0"},         {1.0, "1.0"},
        {693.0, "693.0"},      {100000.0, "100000.0"}, {-87.2, "-87.2"},
        {0.1, "0.1"},          {0.0001, "0.0001"},     {0.00001, "1e-05"},
        {1.5e-7, "1.5e-07"},   {1e16, "1e+16"},        {2.5e16, "2.5e+16"},
        {9999999999999998.0, "9999999999999998.0"},    {123456789012.5, "123456789012.5"},
        {1e100, "1e+100"},     {5e-324, "5e-324"},     {-758.6, "-758.6"},
        {1.1754943508222875e-38, "1.1754943508222875e-38"},
        {0.30000000000000004, "0.30000000000000004"},
    };
    for (const auto& c : cases) EXPECT_EQ(real_text(c.value), c.text) << c.text;
    EXPECT_EQ(real_text(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(real_text(-std::numeric_limits<double>::infinity()), "-inf");
    EXPECT_EQ(real_text(std::nan("")), "nan");
}

TEST(PlainNumberText, WholeNumbersWithoutAPoint) {
    EXPECT_EQ(plain_number_text(6.0), "6");
    EXPECT_EQ(plain_number_text(-4.0), "-4");
    EXPECT_EQ(plain_number_text(6.5), "6.5");
    EXPECT_EQ(plain_number_text(0.1), "0.1");
}

TEST(FixedText, RoundsTheExactBinaryValue) {
    // 0.125 and 0.375 are exact in binary, so they are true ties and go to the even digit, 0.12
    // and 0.38. 2.675 is stored slightly below its decimal form and so gives 2.67. A negative
    // value that rounds to zero keeps its sign.
    const struct { double value; int decimals; const char* text; } cases[] = {
        {15873.015873, 3, "15873.016"}, {8000.0, 3, "8000.000"}, {0.125, 2, "0.12"},
        {0.375, 2, "0.38"},             {2.675, 2, "2.67"},      {-1.25, 1, "-1.2"},
        {1.0, 0, "1"},                  {-0.04, 1, "-0.0"},
    };
    for (const auto& c : cases) EXPECT_EQ(fixed_text(c.value, c.decimals), c.text) << c.text;
}

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    EXPECT_EQ(round_half_even(2.5), 2.0);
    EXPECT_EQ(round_half_even(3.5), 4.0);
    EXPECT_EQ(round_half_even(-2.5), -2.0);
    // 947 is odd, so the half goes up to 948; 1052 is even, so 1052.5 goes down to it.
    EXPECT_EQ(round_half_even(947.5), 948.0);
    EXPECT_EQ(round_half_even(1052.5), 1052.0);
    EXPECT_EQ(round_decimals(-87.25, 1), -87.2);
    EXPECT_EQ(round_decimals(-12.75, 1), -12.8);
    EXPECT_EQ(round_decimals(-12.25, 1), -12.2);
    // 1.0000005 has no exact double, so this is no tie; the even rule would have given 1.000000.
    EXPECT_EQ(round_decimals(1.0000005, 6), 1.000001);
    EXPECT_EQ(real_text(round_decimals(-93.44, 1)), "-93.4");
}

TEST(FloorDivision, FollowsTheSignOfTheDivisor) {
    // In each row a = quotient * b + remainder, and the remainder has the divisor's sign or is
    // zero. The built-in operators cut toward zero, giving -3 and -1 for -7 / 2; the floor gives
    // -4 and 1.
    const struct { std::int64_t a, b, quotient, remainder; } cases[] = {
        {7, 2, 3, 1}, {-7, 2, -4, 1}, {7, -2, -4, -1}, {-7, -2, 3, -1}, {-8, 2, -4, 0}, {0, 5, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(floor_div(c.a, c.b), c.quotient) << c.a << "/" << c.b;
        EXPECT_EQ(floor_mod(c.a, c.b), c.remainder) << c.a << "%" << c.b;
    }
    // std::fmod would keep the sign of the dividend and give -1.5 here.
    EXPECT_DOUBLE_EQ(floor_mod(-1.5, 2.0), 0.5);
    EXPECT_DOUBLE_EQ(floor_mod(1.5, -2.0), -0.5);
    EXPECT_DOUBLE_EQ(floor_mod(5.5, 2.0), 1.5);
}

TEST(ParseReal, AcceptsTheNumberFieldGrammar) {
    // White space around the number is skipped, and either side of the point may be empty, though
    // not both. An underscore counts only between two digits, in the exponent as well: "1e1_0" is
    // 1e10.
    const struct { const char* text; double value; } accepted[] = {
        {"12.5", 12.5},    {"  12.5  ", 12.5}, {"1e3", 1000.0},  {"-0.5", -0.5},
        {"+7", 7.0},       {"5.", 5.0},        {".5", 0.5},      {"1_000", 1000.0},
        {"1_0.2_5", 10.25}, {"1E-2", 0.01},    {"1e1_0", 1e10},  {"\t3\n", 3.0},
    };
    for (const auto& c : accepted) {
        const auto v = parse_real(c.text);
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(*v, c.value) << c.text;
    }
    for (const char* word : {"inf", "INF", "Infinity", "-inf", "+iNfInItY"})
        EXPECT_TRUE(parse_real(word).has_value() && std::isinf(*parse_real(word))) << word;
    EXPECT_TRUE(std::isnan(*parse_real("nan")));
    EXPECT_TRUE(std::isnan(*parse_real("-NaN")));
    // A number too large or too small for a double is not refused: it becomes an infinity or zero.
    EXPECT_EQ(*parse_real("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(*parse_real("-1e400"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(*parse_real("1e-400"), 0.0);

    // These lie just outside the grammar: underscores at an edge, doubled or beside the point,
    // exponents without digits, and text left over after a valid start.
    for (const char* text : {"", " ", "12,5", "0x10", "1_", "_1", "1__0", "1_.5", "1._5", "e5",
                             ".", "1e", "1e+", "--1", "1 2", "infinit", "nan(1)", "1.2.3", "12.5x"})
        EXPECT_FALSE(parse_real(text).has_value()) << '"' << text << '"';
}

TEST(ParseDigits, AcceptsDecimalDigitsOnly) {
    // Leading zeros are dropped and do not switch to octal.
    EXPECT_EQ(parse_digits("007"), 7);
    EXPECT_EQ(parse_digits("1492"), 1492);
    for (const char* text : {"", "-5", "+5", "1.5", " 1", "1e3", "1_0"})
        EXPECT_FALSE(parse_digits(text).has_value()) << text;
}

// The two integer grammars side by side: Python's int() takes digit separators,
// the plain decimal one takes the whole range of std::int64_t instead.
TEST(ParseIntegers, PythonIntAndPlainDecimal) {
    // The empty optional stands for a refusal. 9223372036854775808 is one above INT64_MAX and must
    // be refused, not wrapped around; with a minus sign it is exactly INT64_MIN, which only the
    // plain decimal parser takes.
    const std::optional<std::int64_t> none;
    const struct {
        const char* text;
        std::optional<std::int64_t> python_int;
        std::optional<std::int64_t> decimal;
    } cases[] = {
        {" \t+1492\n", 1492, 1492},
        {"-007", -7, -7},
        {"1_000_000", 1000000, none},
        {"1__0", none, none},
        {"_1", none, none},
        {"1_", none, none},
        {"-_1", none, none},
        {"", none, none},
        {"-", none, none},
        {"1.0", none, none},
        {"0x10", none, none},
        {"9223372036854775807", INT64_MAX, INT64_MAX},
        {"-9223372036854775808", none, INT64_MIN},
        {"9223372036854775808", none, none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_python_int(c.text), c.python_int) << c.text;
        EXPECT_EQ(parse_decimal_integer(c.text), c.decimal) << c.text;
    }
}

}  // namespace
}  // namespace brellix
