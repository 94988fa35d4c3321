// Stored sample values to floats: the converters and the readers' value types.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "native_test_support.h"
#include "recording/quarvel_lib.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

using Converter = void (*)(const void*, float*, std::uint64_t);

// One row per integer converter. The expected values, random values and extremes are all derived
// from these fields, so a wrong size or flag here shifts every expectation with it.
struct IntegerKind {
    const char* converter;
    int bytes;
    // Such values have their zero at 128 and are never sign-extended. The helpers below take this
    // flag to mean one byte, whatever the size field says.
    bool offset_binary;  // unsigned 8-bit
};

constexpr IntegerKind kIntegerKinds[] = {
    {"_int8_to_float", 1, false},          {"_uint8_to_float", 1, true},
    {"_short_to_float", 2, false},         {"_convert_24bit_to_float", 3, false},
    {"_convert_32bit_to_float", 4, false},
};

// The rule, evaluated exactly in double and rounded to float once.
float expected_float(std::int64_t value, const IntegerKind& kind) {
    // Stored 0 gives -1.0, 128 gives 0.0 and 255 gives 127/128 = 0.9921875, so +1.0 is never
    // reached.
    if (kind.offset_binary) return static_cast<float>(static_cast<double>(value) / 128.0 - 1.0);
    // Full scale is 2^(bits-1): for two bytes -32768 * 2^-15 = -1.0. Scaling by a power of two is
    // exact in double, so the cast is the only rounding, and it matters just for four-byte values,
    // which can need more than float's 24 significant bits.
    return static_cast<float>(std::ldexp(static_cast<double>(value), -(8 * kind.bytes - 1)));
}

std::int64_t random_value(std::mt19937_64& random, const IntegerKind& kind) {
    const int bits = 8 * kind.bytes;
    // Keeps the low bits of the draw. A shift by 64 would be undefined, so that width starts from
    // 0 instead, and 0 - 1 wraps to a mask of all ones.
    const std::uint64_t raw = random() & ((bits == 64 ? 0 : (std::uint64_t{1} << bits)) - 1);
    if (kind.offset_binary) return static_cast<std::int64_t>(raw);
    const auto half = std::int64_t{1} << (bits - 1);
    // Sign extension by hand: for two bytes half is 32768, so raw 65535 becomes 65535 - 65536 =
    // -1, while 32767 stays as it is.
    return static_cast<std::int64_t>(raw) >= half ? static_cast<std::int64_t>(raw) - 2 * half
                                                   : static_cast<std::int64_t>(raw);
}

// Both ends of the range with their neighbours, and the values around the one that converts to
// zero, where sign or offset mistakes show first.
std::vector<std::int64_t> extremes(const IntegerKind& kind) {
    if (kind.offset_binary) return {0, 1, 127, 128, 129, 254, 255};
    const auto half = std::int64_t{1} << (8 * kind.bytes - 1);
    return {-half, -half + 1, -1, 0, 1, half - 2, half - 1};
}

TEST(SampleConversion, ExtremesOfEveryIntegerKind) {
    struct Case {
        const char* converter;
        // Built with an explicit length wherever the bytes contain a zero, since a plain literal
        // would end there.
        std::string stored;
        std::vector<float> expected;
    };
    // Stored bytes are little-endian: 00 80 is -32768 and FF 7F is 32767, which gives 32767/32768
    // = 0.999969482421875.
    const Case cases[] = {
        {"_int8_to_float", std::string("\x80\xFF\x00\x7F", 4), {-1.0f, -0.0078125f, 0.0f, 0.9921875f}},
        {"_uint8_to_float", std::string("\x00\x80\xFF", 3), {-1.0f, 0.0f, 0.9921875f}},
        {"_short_to_float", std::string("\x00\x80\xFF\x7F\xFF\xFF", 6), {-1.0f, 0.999969482421875f, -0x1p-15f}},
        {"_convert_24bit_to_float",
         std::string("\x00\x00\x80\xFF\xFF\x7F\xFF\xFF\xFF", 9),
         {-1.0f, 0.99999988079071044921875f, -0x1p-23f}},
        {"_convert_32bit_to_float",
         test::stored_value(2147483647, 4) + test::stored_value(-2147483648LL, 4) + test::stored_value(1, 4) +
             test::stored_value(16777217, 4) + test::stored_value(16777219, 4),
         // 2^24+1 and 2^24+3 are ties: to even (2^24 and 2^24+4).
         {1.0f, -1.0f, 4.656612873077392578125e-10f, 0x1p-7f, (16777220.0f * 0x1p-31f)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.converter);
        // The prefill is outside the converters' range of -1 to 1, so an element that was never
        // written cannot pass for a result.
        std::vector<float> out(c.expected.size(), 42.0f);
        test::native_function<Converter>(c.converter)(c.stored.data(), out.data(), out.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            // Compared as bit patterns because -0.0 == 0.0 would hold as floats.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(out[i]), std::bit_cast<std::uint32_t>(c.expected[i]))
                << "value " << i << " gave " << out[i];
        }
    }
}

// Every value converts alike whatever its place: block lengths across the vector
// widths, source and destination not aligned, nothing written past the block.
TEST(SampleConversion, EveryPositionOfEveryBlockLength) {
    // A fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 random(7);
    for (const auto& kind : kIntegerKinds) {
        SCOPED_TRACE(kind.converter);
        const auto convert = test::native_function<Converter>(kind.converter);
        // Length 0 is included: the call must then leave even the first element behind the shift
        // untouched.
        for (std::size_t length = 0; length <= 40; ++length) {
            std::vector<std::int64_t> values;
            const auto special = extremes(kind);
            // Every third position takes the next extreme and the others are random. With seven
            // extremes the cycle starts again at position 21, so over the lengths they land at
            // many different places in a block.
            for (std::size_t i = 0; i < length; ++i)
                values.push_back(i % 3 == 0 ? special[(i / 3) % special.size()] : random_value(random, kind));
            for (std::size_t source_shift = 0; source_shift < 4; ++source_shift) {
                // Filler bytes push the first value off the buffer's start by 0 to 3 bytes; the
                // converter is handed the address just after them.
                std::string stored(source_shift, '\x5A');
                for (auto v : values) stored += test::stored_value(v, kind.bytes);
                // Counted in floats, not bytes. For a given length the four source shifts produce
                // each destination shift once, for example 3, 0, 1, 2 at length 3.
                const std::size_t destination_shift = (length + source_shift) % 4;
                // The two extra elements at the end are guards. No conversion can yield -7, so any
                // change to them is a write beyond the block.
                std::vector<float> out(destination_shift + length + 2, -7.0f);
                convert(stored.data() + source_shift, out.data() + destination_shift, length);
                for (std::size_t i = 0; i < length; ++i)
                    ASSERT_EQ(out[destination_shift + i], expected_float(values[i], kind))
                        << "length " << length << " position " << i << " value " << values[i];
                EXPECT_EQ(out[destination_shift + length], -7.0f) << "written past the block of " << length;
                EXPECT_EQ(out[destination_shift + length + 1], -7.0f);
            }
        }
    }
}

TEST(SampleConversion, AllEightAndSixteenBitValuesAndManyWiderOnes) {
    std::mt19937_64 random(11);
    for (const auto& kind : kIntegerKinds) {
        SCOPED_TRACE(kind.converter);
        std::vector<std::int64_t> values;
        if (kind.bytes <= 2) {
            // One byte gives 256 values and two give 65536. Signed kinds start at half the count
            // below zero, so int8 runs from -128 to 127.
            const std::int64_t count = std::int64_t{1} << (8 * kind.bytes);
            const std::int64_t first = kind.offset_binary ? 0 : -count / 2;
            for (std::int64_t v = first; v < first + count; ++v) values.push_back(v);
        } else {
            // Wider ranges are sampled rather than walked through, since 32 bits alone would need
            // over four billion values.
            for (int i = 0; i < 200000; ++i) values.push_back(random_value(random, kind));
        }
        std::string stored;
        for (auto v : values) stored += test::stored_value(v, kind.bytes);
        std::vector<float> out(values.size());
        test::native_function<Converter>(kind.converter)(stored.data(), out.data(), out.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            ASSERT_EQ(out[i], expected_float(values[i], kind)) << "value " << values[i];
    }
}

// The readers pick the conversion by value type and size.
TEST(SampleConversion, ReadersConvertEveryValueType) {
    struct Case {
        // As the rows below show, 0 stands for signed integers, 1 for unsigned 8-bit, 2 for float
        // and 3 for double. Only together with the size does the type select a conversion.
        std::uint8_t value_type;
        std::uint8_t value_size;
        std::string stored;
        std::vector<float> expected;
    };
    auto float_bytes = [](float v) { return test::stored_value(std::bit_cast<std::uint32_t>(v), 4); };
    // The double's bits travel as a signed 64-bit integer; the cast changes only their
    // interpretation, so the stored bytes are exactly those of the double.
    auto double_bytes = [](double v) {
        return test::stored_value(static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(v)), 8);
    };
    // A NaN with a payload must come through bit for bit. NaN never equals itself, so this row
    // works only because the results are compared as bits.
    const float nan_pattern = std::bit_cast<float>(0x7FC01234u);
    // Also the expected result for the double 1e300, which lies beyond float's range.
    const float infinity = std::numeric_limits<float>::infinity();
    const double tie = 1.0 + 0x1p-24;  // halfway between two floats: goes to the even one, 1.0
    const Case cases[] = {
        {0, 1, "\x80\x7F", {-1.0f, 0.9921875f}},
        {0, 2, std::string("\x00\x80\x01\x00", 4), {-1.0f, 0x1p-15f}},
        {0, 3, std::string("\x00\x00\x80\xFF\xFF\x7F", 6), {-1.0f, 0.99999988079071044921875f}},
        {0, 4, test::stored_value(2147483647, 4) + test::stored_value(-2147483648LL, 4), {1.0f, -1.0f}},
        {1, 1, std::string("\x00\x80\xFF", 3), {-1.0f, 0.0f, 0.9921875f}},
        {2, 4, float_bytes(nan_pattern) + float_bytes(-infinity) + float_bytes(0.25f),
         {nan_pattern, -infinity, 0.25f}},
        {3, 8, double_bytes(0.1) + double_bytes(-1.0) + double_bytes(tie) + double_bytes(1e300),
         {0.1f, -1.0f, 1.0f, infinity}},
    };
    test::TempDir folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << int(c.value_type) << " size " << int(c.value_size));
        const auto path = folder / "values.raw";
        test::write_file(path, c.stored);
        // Both readers get the same file and must give identical bits. Each handle is closed
        // before the next case rewrites the file.
        for (bool prefetching : {false, true}) {
            std::vector<float> out;
            if (prefetching) {
                // The openers take the size before the type, the reverse of the order in Case.
                auto* handle = quarvel_lib::asyncio_file_open(path, 0, c.value_size, c.value_type, 1);
                ASSERT_NE(handle, nullptr);
                out = quarvel_lib::asyncio_file_read(handle, 0, c.expected.size());
                quarvel_lib::asyncio_file_close(handle);
            } else {
                auto* handle = quarvel_lib::io_file_open(path, c.value_size, c.value_type);
                ASSERT_NE(handle, nullptr);
                out = quarvel_lib::io_file_read(handle, 0, c.expected.size());
                quarvel_lib::io_file_close(handle);
            }
            // Stops here on a wrong count, because the loop indexes both vectors by the size of
            // one.
            ASSERT_EQ(out.size(), c.expected.size());
            for (std::size_t i = 0; i < out.size(); ++i)
                EXPECT_EQ(std::bit_cast<std::uint32_t>(out[i]), std::bit_cast<std::uint32_t>(c.expected[i]))
                    << "value " << i << " gave " << out[i];
        }
    }
}

TEST(SampleConversion, ReadersRefuseValueLayoutsWithoutConversion) {
    test::TempDir folder;
    // The file exists and holds data, so a null handle below comes from the layout and not from a
    // failed open.
    test::write_file(folder / "values.raw", std::string(64, '\0'));
    // Pairs of type and size: a zero size, integers wider than four bytes, unsigned values of two
    // bytes, float and double with each other's size, and a type past the last known one.
    const std::pair<int, int> unsupported[] = {{0, 0}, {0, 5}, {0, 8}, {1, 2}, {2, 8}, {3, 4}, {4, 1}};
    for (const auto& [type, size] : unsupported) {
        SCOPED_TRACE(::testing::Message() << "type " << type << " size " << size);
        EXPECT_EQ(quarvel_lib::io_file_open(folder / "values.raw", size, type), nullptr);
        EXPECT_EQ(quarvel_lib::asyncio_file_open(folder / "values.raw", 0, size, type, 4), nullptr);
    }
}

}  // namespace
}  // namespace brellix
