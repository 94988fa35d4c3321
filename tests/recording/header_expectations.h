#pragma once
// Expected values of a recording header, compared field by field so that one table
// row states everything a parser must give for one file.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "platform/helpers.h"
#include "recording/sdr_wav_header.h"
#include "support/recording_writers.h"
#include "support/scoped_time_zone.h"
#include "support/temp_dir.h"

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

// One row of a table of generated recordings; `Writer` makes the file (the WAV
// tables keep what the writer reports of where it put the samples).
template <typename WriterFunction>
struct BasicHeaderCase {
    using Writer = WriterFunction;

    std::string label;
    std::string file_name;  // may start with a folder
    Writer write;
    Outcome outcome;
    ExpectedHeader expected;
    std::optional<nlohmann::ordered_json> settings{};
    std::optional<UtcTime> modified{};
};

using HeaderCase = BasicHeaderCase<std::function<void(const std::filesystem::path&)>>;

template <typename Writer>
void PrintTo(const BasicHeaderCase<Writer>& c, std::ostream* out) {
    *out << c.label;
}
// Test names of a table: the rows' labels.
struct CaseLabel {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& param_info) const {
        return param_info.param.label;
    }
};
inline constexpr CaseLabel case_label;

// Writes the row's file and checks what the header makes of it, with the local time
// zone set to `time_zone` (a POSIX rule).
inline void check_header_case(const HeaderCase& c, const std::string& time_zone) {
    const ScopedTimeZone zone(time_zone);
    TempDir dir;
    const std::filesystem::path path = dir / c.file_name;
    std::filesystem::create_directories(path.parent_path());
    c.write(path);
    if (c.modified) set_modification_time(path, *c.modified);
    const nlohmann::ordered_json* settings = c.settings ? &*c.settings : nullptr;
    if (c.outcome == Outcome::fails) {
        EXPECT_THROW(SdrWavHeader(path.string(), settings), SdrWavHeaderError);
        return;
    }
    const SdrWavHeader header(path.string(), settings);
    expect_header(header, c.expected);
    EXPECT_EQ(header.file_size_bytes, static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

}  // namespace brellix::test
