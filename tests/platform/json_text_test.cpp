/*
 * Checks writing and reading of JSON text, including the departures from the standard that the
 * files use: NaN and Infinity tokens, and lone surrogates that stand for bytes which are not
 * UTF-8. The writer is tested first, both as a function that returns text and as a streaming
 * writer, then the object builder, then the reader from memory and from streams with small chunks.
 * Lists of floats have a fast path of their own, so several tests compare it with plain conversion
 * over very many numbers. The last test writes and replaces real files. Random tests use fixed
 * seeds, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "platform/json_file.h"
#include "platform/json_object_builder.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"
#include "platform/number_text.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

using Json = nlohmann::ordered_json;

// append_json_string adds to the end of its target, so each case starts with an empty one.
std::string written_string(std::string_view text) {
    std::string out;
    append_json_string(out, text);
    return out;
}

TEST(JsonWriter, EscapesLikeTheFilesNeed) {
    // The texts are std::string with explicit lengths where a NUL byte is inside, which a C string
    // would cut short. For U+1F600 the pair follows from 0x1F600 - 0x10000 = 0xF600: the upper ten
    // bits are 0x3D and give D83D, the lower ten are 0x200 and give DE00. A byte that is not UTF-8
    // becomes 0xDC00 plus its value, so 0xFF gives DCFF. The literal "bad\xff" "byte" is split
    // because the hex escape would otherwise swallow the b.
    const struct { std::string text; const char* written; } cases[] = {
        {"plain ~ text", R"("plain ~ text")"},
        {"q\"b\\s/", R"("q\"b\\s/")"},
        {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
        {std::string("\x01\x1f\x7f", 3), R"("\u0001\u001f\u007f")"},
        {std::string("nul\0end", 7), R"("nul\u0000end")"},
        {"\xc3\xa4", R"("\u00e4")"},                      // a-umlaut
        {"\xe2\x82\xac", R"("\u20ac")"},                  // euro sign
        {"\xef\xbb\xbf", R"("\ufeff")"},                  // a BOM inside a text is a character
        {"\xf0\x9f\x98\x80", R"("\ud83d\ude00")"},        // beyond U+FFFF: surrogate pair
        {"\xf4\x8f\xbf\xbf", R"("\udbff\udfff")"},        // U+10FFFF
        {"bad\xff" "byte", R"("bad\udcffbyte")"},        // not UTF-8: kept as its byte
        {"\xc3", R"("\udcc3")"},                          // truncated sequence
    };
    for (const auto& c : cases) EXPECT_EQ(written_string(c.text), c.written) << c.written;
}

TEST(JsonWriter, NumbersKeepTheirKind) {
    // A real number keeps a point or an exponent, so that 1.0 is not read back as an integer. The
    // smallest 64-bit integer is written as a difference because its digits without the sign do
    // not fit the signed type.
    const Json value = Json::array({1, 1.0, -0.0, 0.1, 1e-05, 2.5e16, 100000.0, -93.4, 0.000125,
                                    std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity(),
                                    std::int64_t{-9223372036854775807 - 1}, std::uint64_t{18446744073709551615u},
                                    true, false, nullptr});
    EXPECT_EQ(json_text(value),
              "[1, 1.0, -0.0, 0.1, 1e-05, 2.5e+16, 100000.0, -93.4, 0.000125, NaN, Infinity, -Infinity, "
              "-9223372036854775808, 18446744073709551615, true, false, null]");
}

// append_json_real and real_text must agree on every value, because both produce the same default
// form of a number.
TEST(JsonWriter, RealsAreWrittenInTheirDefaultText) {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> exponent(-30.0, 30.0);
    std::uniform_int_distribution<int> decimals(0, 17);
    // An ASSERT inside a lambda leaves the lambda only, so the loops below go on after a mismatch
    // and report each one.
    const auto check = [](double value) {
        std::string out;
        append_json_real(out, value);
        ASSERT_EQ(out, real_text(value)) << value;
    };
    // Includes neighbours of 1e-4 and 1e16, the regions where plain notation gives way to an
    // exponent: 0.000125 is written plainly, 1e-05 and 2.5e+16 are not.
    for (double value : {0.0, -0.0, 1e-4, 9.999999999999999e-5, 1e16, 9999999999999998.0, 5e15, 0.1, -87.2, 1e15 + 0.5,
                         123456.789, 2.0 / 3.0, 1e-300, 1.7976931348623157e308})
        check(value);
    for (int i = 0; i < 200000; ++i) {
        // The exponent is drawn evenly, so tiny and huge values are equally likely. Each value is
        // checked as it is, rounded to 0 to 17 decimals, which gives short texts, and narrowed to
        // float and back, which gives long ones.
        const double value = std::pow(10.0, exponent(random)) * (i % 2 ? -1 : 1);
        check(value);
        check(round_decimals(value, decimals(random)));
        check(static_cast<double>(static_cast<float>(value)));
    }
}

TEST(JsonWriter, OneLineWithSeparatorsAndMemberOrder) {
    // The keys are set out of alphabetical order on purpose: a sorting object type would write a,
    // m, z.
    Json value = Json::object();
    value["z"] = Json::object();
    value["a"] = Json::array({Json::object(), Json::array(), "x"});
    value["m"] = Json::object({{"k", 1}});
    EXPECT_EQ(json_text(value), R"({"z": {}, "a": [{}, [], "x"], "m": {"k": 1}})");
}

TEST(JsonWriter, StreamingWriterGivesTheSameText) {
    std::ostringstream stream;
    {
        // The scope ends the writer before the stream is read. With a threshold of 16 bytes,
        // flushes fall between and inside the members, and separators must still come out right.
        JsonTextWriter writer(stream, 16);  // tiny threshold: many flushes
        writer.begin_object();
        writer.key("id");
        writer.string_value("quarvel data file v1");
        writer.key("rows");
        writer.begin_array();
        for (int i = 0; i < 3; ++i) {
            writer.begin_object();
            writer.key("new_block");
            writer.bool_value(i == 1);
            writer.key("signal");
            // For i = 0 the same number appears as 0.0 in the real array and as 0 under "n", which
            // shows that the called method and not the value decides the form.
            const double levels[] = {-87.2, static_cast<double>(i), std::nan("")};
            writer.real_array(levels);
            writer.key("n");
            writer.integer_value(i);
            writer.key("none");
            writer.null_value();
            writer.end_object();
        }
        writer.end_array();
        writer.key("general");
        writer.json_value(Json::object({{"qth_name", "K\xc3\xb6ln"}}));
        writer.key("raw");
        writer.raw_value("[1, 2]");
        writer.key("r");
        writer.real_value(3.0);
        writer.end_object();
        writer.flush();
    }
    EXPECT_EQ(stream.str(),
              R"({"id": "quarvel data file v1", "rows": [)"
              R"({"new_block": false, "signal": [-87.2, 0.0, NaN], "n": 0, "none": null}, )"
              R"({"new_block": true, "signal": [-87.2, 1.0, NaN], "n": 1, "none": null}, )"
              R"({"new_block": false, "signal": [-87.2, 2.0, NaN], "n": 2, "none": null}], )"
              R"("general": {"qth_name": "K\u00f6ln"}, "raw": [1, 2], "r": 3.0})");
}

TEST(JsonReader, KeepsKindsOrderAndNonFiniteTokens) {
    // An integer -0 loses its sign and reads as 0, while -0.0 keeps it. 12345678901234567890 is
    // beyond the signed 64-bit range but fits the unsigned one, so it stays an integer. A number
    // with an exponent is a real even if it is whole: 1e2 is written back as 100.0.
    const Json value = parse_json_text(
        " {\"b\": 1, \"a\": 1.0, \"c\": [NaN, Infinity, -Infinity, -0, -0.0, 1e2, 1E-2, 12345678901234567890,"
        " -9223372036854775808], \"t\": true, \"n\": null}\r\n\t");
    EXPECT_EQ(json_text(value),
              "{\"b\": 1, \"a\": 1.0, \"c\": [NaN, Infinity, -Infinity, 0, -0.0, 100.0, 0.01, "
              "12345678901234567890, -9223372036854775808], \"t\": true, \"n\": null}");
    EXPECT_TRUE(value["b"].is_number_integer());
    EXPECT_TRUE(value["a"].is_number_float());
    EXPECT_TRUE(std::isnan(value["c"][0].get<double>()));
    // The sign bit is tested because -0.0 == 0.0 holds, so comparing values would not notice a
    // lost sign.
    EXPECT_TRUE(std::signbit(value["c"][4].get<double>()));
}

TEST(JsonReader, RepeatedMemberKeepsFirstPlaceAndLastValue) {
    EXPECT_EQ(json_text(parse_json_text(R"({"a": 1, "b": 2, "a": 3})")), R"({"a": 3, "b": 2})");
}

// The builder scans small objects and indexes larger ones (an open-addressing
// table that grows): across both, a repeated key keeps its first place and takes
// the last value, and find() sees every member.
TEST(JsonObjectBuilder, RepeatedKeysKeepTheirFirstPlaceAtEverySize) {
    for (const int members : {1, 7, 8, 9, 10, 64, 65, 1000, 20000}) {
        SCOPED_TRACE(members);
        JsonObjectBuilder builder;
        std::vector<std::string> order;
        for (int i = 0; i < members; ++i) {
            // 7919 is prime and divides none of the sizes, so i * 7919 modulo the size meets each
            // key once in a scrambled order. The largest product, 19999 * 7919, still fits an int.
            const std::string key = "k" + std::to_string((i * 7919) % members);
            builder.set(key, i);
            order.push_back(key);
            // Every third member repeats one set before it.
            if (i % 3 == 2) builder.set(order[static_cast<std::size_t>(i / 2)], -i);
        }
        EXPECT_EQ(builder.size(), static_cast<std::size_t>(members));
        for (int i = 0; i < members; ++i) ASSERT_NE(builder.find(order[static_cast<std::size_t>(i)]), nullptr) << i;
        EXPECT_EQ(builder.find("absent"), nullptr);
        const nlohmann::ordered_json object = builder.take();
        // take() hands over the object and leaves the builder empty.
        EXPECT_EQ(builder.size(), 0u);
        ASSERT_EQ(object.size(), static_cast<std::size_t>(members));
        std::size_t at = 0;
        for (const auto& [key, value] : object.items()) {
            EXPECT_EQ(key, order[at]);
            // The last value set for the key.
            int expected = static_cast<int>(at);
            // A key at place p can be repeated by i = 2p or 2p + 1, and at most one of these
            // leaves remainder 2 when divided by 3. For p = 4 that is i = 8, so the value is -8; p
            // = 0 has none and keeps 0.
            for (int i = 0; i < members; ++i)
                if (i % 3 == 2 && static_cast<std::size_t>(i / 2) == at) expected = -i;
            // At 20000 members only the order of the keys is compared, not their values.
            if (members <= 1000) {
                EXPECT_EQ(value, expected) << key;
            }
            ++at;
        }
    }
    // Reused after take(): a fresh object.
    JsonObjectBuilder builder;
    // The first object is made large, so that anything left over from it would disturb the small
    // one that follows.
    for (int i = 0; i < 100; ++i) builder.set("a" + std::to_string(i), i);
    (void)builder.take();
    builder.set("x", 1);
    builder.set("x", 2);
    EXPECT_EQ(json_text(builder.take()), R"({"x": 2})");
}

TEST(JsonReader, RealsAreCorrectlyRounded) {
    // 9007199254740993 is 2^53 + 1, which no double can hold. With ".0" it is a real and goes to
    // the even neighbour ending in 992; without it the integer is exact. Too large a real becomes
    // infinity and too small a one 0, without an error. 5e-324 is the smallest double above zero,
    // and 2.2250738585072011e-308 lies just below the smallest normal one.
    const struct { const char* text; double value; } cases[] = {
        {"0.1", 0.1},
        {"-87.2", -87.2},
        {"9007199254740993", 9007199254740993.0},  // integer text kept exactly (as an integer)
        {"9007199254740993.0", 9007199254740992.0},
        {"0.30000000000000004", 0.30000000000000004},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"5e-324", 5e-324},
        {"1e400", std::numeric_limits<double>::infinity()},
        {"-1e400", -std::numeric_limits<double>::infinity()},
        {"1e-400", 0.0},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"0.000000000000000000000000000001", 1e-30},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},
    };
    for (const auto& c : cases) {
        const Json value = parse_json_text(c.text);
        EXPECT_EQ(value.get<double>(), c.value) << c.text;
    }
    // The table compares doubles, where the rounded and the exact number look alike, so the kind
    // and the exact integer are checked separately.
    EXPECT_TRUE(parse_json_text("9007199254740993").is_number_integer());
    EXPECT_EQ(parse_json_text("9007199254740993").get<std::int64_t>(), 9007199254740993);
}

TEST(JsonReader, EscapesAndSurrogates) {
    const struct { const char* text; std::string value; } cases[] = {
        {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {R"("\u00e4\u00C4")", "\xc3\xa4\xc3\x84"},
        {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
        {"\"\xc3\xa4 raw UTF-8\"", "\xc3\xa4 raw UTF-8"},
        {R"("\u0000")", std::string("\0", 1)},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_json_text(c.text).get<std::string>(), c.value) << c.text;
    // Lone surrogates survive a round trip unchanged.
    for (const char* lone : {R"("\ud83d")", R"("\ude00x")", R"("\ud83d\u0041")", R"("\udcff")"})
        EXPECT_EQ(json_text(parse_json_text(lone)), std::string(lone) == R"("\ud83d\u0041")" ? R"("\ud83dA")" : lone)
            << lone;
}

TEST(JsonReader, ByteOrderMarkRefusedUnlessAllowed) {
    const std::string text = "\xEF\xBB\xBF{\"a\": 1}";
    EXPECT_THROW(parse_json_text(text), JsonParseError);
    EXPECT_EQ(json_text(parse_json_text(text, JsonReadOptions{.allow_byte_order_mark = true})), R"({"a": 1})");
    std::istringstream stream(text);
    // The stream constructor itself throws, before any value is asked for.
    EXPECT_THROW(JsonReader reader(stream), JsonParseError);
}

TEST(JsonReader, MalformedInputGivesAnError) {
    // The non-finite tokens are taken in one spelling only: "nan", "infinity" and "-NaN" are
    // refused. A surrogate encoded as raw bytes is refused too, although the same one written as
    // an escape is accepted. The overlong bytes E0 80 AF would decode to 0x2F, a slash that needs
    // one byte.
    const char* bad[] = {
        "", " ", "{", "[", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "{a: 1}", "[1 2]", "01", "1.", ".5", "-",
        "1e", "1e+", "+1", "--1", "nan", "NAN", "-NaN", "Infinit", "infinity", "tru", "nul", "\"abc",
        "\"a\nb\"", "\"\\x\"", "\"\\u12g4\"", "\"\\u12\"", "[1]]", "{} {}", "\"\xff\"", "\"\xc3\"",
        "\"\xed\xa0\x80\"",  // an encoded surrogate is not UTF-8
        "\"\xe0\x80\xaf\"",  // overlong
        "'a'", "[1,,2]", "{\"a\":}", "\x01",
    };
    for (const char* text : bad) EXPECT_THROW(parse_json_text(text), JsonParseError) << text;
    // Nesting has a limit: 500 levels must pass and 600 must not. The exact number in between is
    // not fixed here.
    EXPECT_THROW(parse_json_text(std::string(600, '[') + std::string(600, ']')), JsonParseError);
    EXPECT_NO_THROW(parse_json_text(std::string(500, '[') + std::string(500, ']')));
}

TEST(JsonReader, PullReadingWithFloatArraysAcrossChunkEdges) {
    std::string text = "{\"levels\": [";
    std::vector<float> expected;
    for (int i = 0; i < 5000; ++i) {
        if (i != 0) text += ", ";
        const double value = -120.0 + i * 0.1;
        text += i % 7 == 0 ? std::to_string(i) : std::to_string(value);
        // std::to_string rounds to six decimals, so the expected float is taken from the printed
        // text and not from the value before printing. Every seventh element is an integer, which
        // mixes both forms in one list.
        expected.push_back(static_cast<float>(i % 7 == 0 ? static_cast<double>(i) : std::stod(std::to_string(value))));
    }
    text += ", NaN], \"mixed\": [1, \"x\", 2], \"tail\": \"" + std::string(10000, 'y') + "\"}";
    std::istringstream stream(text);
    JsonReader reader(stream, {}, 4096);  // smallest chunk: tokens cross chunk edges
    reader.begin_object();
    std::string key;
    ASSERT_TRUE(reader.next_member(key));
    EXPECT_EQ(key, "levels");
    std::vector<float> levels;
    EXPECT_TRUE(reader.read_float_array(levels));
    // One more than expected because of the NaN at the end, which counts as a number and does not
    // make the result false.
    ASSERT_EQ(levels.size(), expected.size() + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(levels[i], expected[i]) << i;
    EXPECT_TRUE(std::isnan(levels.back()));
    ASSERT_TRUE(reader.next_member(key));
    std::vector<float> mixed;
    // A list with a text in it returns false but does not throw. The reader must still end up
    // behind the whole list, or the next member could not be found.
    EXPECT_FALSE(reader.read_float_array(mixed));
    ASSERT_TRUE(reader.next_member(key));
    EXPECT_EQ(reader.read_string().size(), 10000u);
    // False marks the end of the object; finish() then makes sure that nothing else follows.
    EXPECT_FALSE(reader.next_member(key));
    EXPECT_NO_THROW(reader.finish());
}

// The level-list fast path multiplies by 10^-k instead of dividing by 10^k; for
// every mantissa below 2^24 and k <= 6 the float must come out the same.
TEST(JsonReader, FloatShortcutIsExactForEveryShortDecimal) {
    const double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    const double inverses[] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6};
    // The reader is not called here; this proves the arithmetic behind it. The inverse powers are
    // not exact as doubles, but their error must vanish when the product is rounded to float.
    // Mismatches are counted and checked once, as the loops make 7 * 2^24, about 117 million,
    // comparisons.
    long mismatches = 0;
    for (int k = 0; k <= 6; ++k)
        for (std::uint32_t m = 0; m < (1u << 24); ++m)
            mismatches += static_cast<float>(static_cast<double>(m) / powers[k]) !=
                          static_cast<float>(static_cast<double>(m) * inverses[k]);
    EXPECT_EQ(mismatches, 0);
}

TEST(JsonReader, FloatArraysMatchTheDoubleOfEachNumber) {
    std::mt19937_64 random(7);
    std::uniform_int_distribution<std::uint64_t> mantissa(0, (std::uint64_t{1} << 60));
    std::uniform_int_distribution<int> digits(0, 19);
    std::uniform_int_distribution<int> point(0, 12);
    std::string text = "[";
    std::vector<std::string> numbers;
    for (int i = 0; i < 200000; ++i) {
        // The random number is cut to at most the drawn count of digits; with 0 digits it is taken
        // modulo 1 and gives "0". The largest modulus, 10^19, still fits an unsigned 64-bit
        // integer.
        std::string number = std::to_string(mantissa(random) % static_cast<std::uint64_t>(std::pow(10.0, digits(random))));
        // At least one digit stays before the point, because ".5" is not valid JSON. A single
        // digit therefore gets no fraction.
        const int fraction = std::min<int>(point(random), static_cast<int>(number.size()) - 1);
        if (fraction > 0 && i % 5 != 0) number.insert(number.size() - static_cast<std::size_t>(fraction), ".");
        if (i % 2 != 0) number.insert(0, "-");
        numbers.push_back(number);
        text += (i != 0 ? ", " : "") + number;
    }
    text += "]";
    JsonReader reader(text);
    std::vector<float> values;
    ASSERT_TRUE(reader.read_float_array(values));
    ASSERT_EQ(values.size(), numbers.size());
    // The expected float is defined as the nearest double narrowed to float. Rounding the text
    // straight to float can differ in rare cases, so std::stof would be the wrong measure.
    for (std::size_t i = 0; i < numbers.size(); ++i)
        ASSERT_EQ(values[i], static_cast<float>(std::stod(numbers[i]))) << numbers[i];
}

// Level lists as the files write them: every mantissa of up to five digits with
// the point at each place and either sign, in one long list, so that the
// numbers fall at every place of the runs the reader takes at once.
TEST(JsonReader, LevelListsInTheFilesFormMatchTheDoubleOfEachNumber) {
    for (const char* separator : {", ", ","}) {
        std::string text = "[";
        std::vector<std::string> numbers;
        // Takes each number up to 2000, then each seventh one, which keeps the list to a usable
        // length.
        for (int m = 0; m < 100000; m += (m < 2000 ? 1 : 7)) {
            const std::string digits = std::to_string(m);
            // For m = 1234 this gives -1.234, 12.34, -123.4 and 1234: the point moves one place at
            // a time and the sign changes with it.
            for (std::size_t point = 1; point <= digits.size(); ++point) {
                std::string number = digits.substr(0, point);
                if (point < digits.size()) number += "." + digits.substr(point);
                if ((m + point) % 2 != 0) number.insert(0, "-");
                if (!numbers.empty()) text += separator;
                text += number;
                numbers.push_back(number);
            }
        }
        text += "]";
        JsonReader reader(text);
        std::vector<float> values;
        ASSERT_TRUE(reader.read_float_array(values));
        ASSERT_EQ(values.size(), numbers.size());
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const float expected = static_cast<float>(std::stod(numbers[i]));
            // "-0" occurs for m = 0 and must give a negative zero here, although read_value turns
            // the same token into integer 0. Comparing values alone would not show it.
            ASSERT_EQ(std::signbit(values[i]), std::signbit(expected)) << numbers[i];
            ASSERT_EQ(values[i], expected) << numbers[i];
        }
    }
}

// An element amid a long list (read in runs) gives what it gives in a short list
// (read element by element): the same float, or the same refusal.
TEST(JsonReader, LongAndShortListsAgreeOnEveryElementForm) {
    // Valid forms, refused forms and elements that are valid JSON but no numbers stand side by
    // side, since a list read in runs must fall back correctly for each. 3.4028236e38 lies above
    // the largest float.
    const char* elements[] = {
        "-87.3", "0", "-0", "0.0", "-0.0", "7", "1234567", "12345678", "-1234567.1234567",
        "1.12345678", "123456789012345.5", "0.000001", "1e-05", "2.5E+16", "-1.5e3",
        "NaN", "Infinity", "-Infinity", "00", "01.5", "-01", "1.", ".5", "-", "--1",
        "1..2", "1.2.3", "+1", "12a", "0x10", "\"x\"", "true", "null", "[1]", "1 2",
        "1.5 ", " 1.5", "1.5\n", "-758.6", "99999999999999999999", "3.4028236e38"};
    struct Outcome {
        std::string answer;
        std::vector<std::uint32_t> bits;
    };
    // Returns how the list was received and the values from index skipped on. They are kept as
    // bits, so that NaN equals itself and -0.0 differs from 0.0. A refused list has no bits, as
    // the exception comes before they are collected.
    const auto outcome = [](const std::string& list, std::size_t skipped) {
        Outcome o;
        try {
            JsonReader reader(list);
            std::vector<float> values;
            o.answer = reader.read_float_array(values) ? "numbers" : "not all numbers";
            reader.finish();
            for (std::size_t i = skipped; i < values.size(); ++i) o.bits.push_back(std::bit_cast<std::uint32_t>(values[i]));
        } catch (const JsonParseError&) {
            o.answer = "refused";
        }
        return o;
    };
    std::string filler;
    // Each round adds two numbers, 40 in all. With the leading 1, the tested element stands at
    // index 41, which is the count skipped below.
    for (int i = 0; i < 20; ++i) filler += "-87.3, 12, ";
    for (const std::string element : elements) {
        const Outcome alone = outcome("[" + element + "]", 0);
        for (const std::string separator : {", ", ",", " , ", ",\n"}) {
            // The element is tried both as the last one and with 41 more numbers after it. The
            // filler ends in a separator, so a final 5 is needed to close the list.
            for (const std::string& tail : {std::string("]"), ", " + filler + "5]"}) {
                Outcome amid = outcome("[1" + separator + filler + element + tail, 41);
                EXPECT_EQ(amid.answer, alone.answer) << element;
                // Numbers after the element are cut away, so that just its own result is compared.
                if (amid.bits.size() > alone.bits.size()) amid.bits.resize(alone.bits.size());
                EXPECT_EQ(amid.bits, alone.bits) << element;
            }
        }
    }
}

TEST(JsonReader, NumberTokensHaveALengthLimitInMemoryAndStreamed) {
    // The chunk of 4096 bytes is larger than the longest number allowed, so a token crosses at
    // most one chunk edge.
    const auto parse_streamed = [](const std::string& text) {
        std::istringstream stream(text);
        JsonReader reader(stream, {}, 4096);
        Json value = reader.read_value();
        reader.finish();
        return value;
    };
    // 1024 bytes pass, in every form and wherever a chunk edge falls.
    const std::string longest_real = "0." + std::string(1021, '0') + "5";
    const std::string longest_integer = std::string(1024, '7');
    for (const std::string& token : {longest_real, longest_integer}) {
        // Behind the bracket, a lead of 0 leaves the number inside the first chunk, 4000 splits it
        // after 95 bytes, and 4095 makes it start exactly at the second chunk.
        for (std::size_t lead : {0, 4000, 4095}) {
            const std::string text = "[" + std::string(lead, ' ') + token + "]";
            EXPECT_EQ(parse_streamed(text), parse_json_text(text)) << lead;
        }
    }
    // The limit counts the whole token: a minus sign before 1024 digits makes 1025 bytes and is
    // refused.
    for (const std::string& token : {longest_real + "1", longest_integer + "7", "-" + longest_integer}) {
        EXPECT_THROW(parse_json_text("[" + token + "]"), JsonParseError);
        EXPECT_THROW(parse_streamed("[" + token + "]"), JsonParseError);
    }
    // A number of megabytes is refused at once, not rescanned chunk after chunk.
    const std::string huge = "[" + std::string(8 << 20, '1') + "]";
    EXPECT_THROW(parse_json_text(huge), JsonParseError);
    EXPECT_THROW(parse_streamed(huge), JsonParseError);
    // The float list reader has its own way through numbers, so the limit is checked there as
    // well.
    std::istringstream stream("{\"signal\": [" + std::string(8 << 20, '2') + "]}");
    JsonReader reader(stream, {}, 4096);
    reader.begin_object();
    std::string key;
    ASSERT_TRUE(reader.next_member(key));
    std::vector<float> levels;
    EXPECT_THROW(reader.read_float_array(levels), JsonParseError);
}

TEST(JsonReader, TruncatedStreamGivesAnError) {
    const std::string text = R"({"a": [1.5, 2.5, 3.5]})";
    // No shorter piece of this text is complete JSON, because the closing brace comes last. A bare
    // number would not do here: "12" cut to "1" would still be valid.
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
        std::istringstream stream(text.substr(0, cut));
        EXPECT_THROW(
            {
                JsonReader reader(stream, {}, 4096);
                reader.read_value();
                reader.finish();
            },
            JsonParseError)
            << cut;
    }
}

TEST(JsonFile, ReplacesAtomicallyAndKeepsPermissions) {
    test::TempDir dir;
    const auto path = dir / "state.bri";
    write_json_file(path, Json::object({{"a", 1}}));
    EXPECT_EQ(test::read_file(path), R"({"a": 1})");
    // The permissions are narrowed between the two writes. A replacement file created with default
    // ones would lose this, so the second write must carry them over.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    write_json_file(path, Json::object({{"b", "\xc3\xa4"}}));
    EXPECT_EQ(test::read_file(path), R"({"b": "\u00e4"})");
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Reading turns the escape back into the two UTF-8 bytes that were written.
    EXPECT_EQ(read_json_file(path)["b"], "\xc3\xa4");
    // Nothing but the file itself stays in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
    // A missing folder is not created. Both file errors arrive as std::system_error, which a
    // caller can tell apart from the JsonParseError of a damaged file.
    EXPECT_THROW(write_json_file(dir / "missing" / "x.bri", Json::object()), std::system_error);
    EXPECT_THROW(read_json_file(dir / "missing.bri"), std::system_error);
}

}  // namespace
}  // namespace brellix
