#pragma once
// Expected values of a recording header, compared field by field so that one table
// row states everything a parser must give for one file.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/helpers.h"
#include "recording/sdr_wav_header.h"

namespace brellix::test {

struct ExpectedHeader {
    std::optional<std::string> format;
    std::optional<std::int64_t> center_frequency_hz;
    std::optional<std::int64_t> sampling_rate_hz;
    std::optional<std::string> start;  // "%Y-%m-%d %H:%M:%S.%f", UTC
    std::optional<std::int64_t> frames;
    int num_iq_channels = 1;
    std::optional<std::string> subtype;
    std::optional<std::int64_t> data_start_pos;
    std::string info;
    double scale_factor = 1.0;
};

inline std::optional<std::string> start_text(const SdrWavHeader& h) {
    if (!h.datetimeutc) return std::nullopt;
    return date_to_string(*h.datetimeutc);
}

inline void expect_header(const SdrWavHeader& h, const ExpectedHeader& e) {
    EXPECT_EQ(h.format, e.format);
    EXPECT_EQ(h.center_frequency_hz, e.center_frequency_hz);
    EXPECT_EQ(h.sampling_rate_hz, e.sampling_rate_hz);
    EXPECT_EQ(start_text(h), e.start);
    EXPECT_EQ(h.frames, e.frames);
    EXPECT_EQ(h.num_iq_channels, e.num_iq_channels);
    EXPECT_EQ(h.subtype, e.subtype);
    EXPECT_EQ(h.data_start_pos, e.data_start_pos);
    EXPECT_EQ(h.info, e.info);
    EXPECT_EQ(h.scale_factor, e.scale_factor);
    if (h.subtype && h.frames && h.sampling_rate_hz) {
        EXPECT_EQ(h.bytes_per_datavalue, subtype_bytes(*h.subtype));
        EXPECT_EQ(h.duration_seconds, *h.frames / *h.sampling_rate_hz);
    }
}

// How a table row's file must come out.
enum class Outcome { built, fails };

}  // namespace brellix::test
