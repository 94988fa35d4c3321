#include <gtest/gtest.h>

#include "analysis/import_helpers.h"
#include "analysis_fixtures.h"
#include "recording/sdr_data_file.h"

namespace brellix {
namespace {

using test::install_reader;
using test::MemoryReader;

TEST(LevelConversion, ArrayFormFloorsAtTheSmallestNormalFloat) {
    const auto levels = numpy_array_to_dbm({1.0, 0.1, 0.0, 1e-40, -3.0});
    ASSERT_EQ(levels.size(), 5u);
    EXPECT_DOUBLE_EQ(levels[0], 0.0);
    EXPECT_DOUBLE_EQ(levels[1], -20.0);
    for (std::size_t i = 2; i < 5; ++i) EXPECT_DOUBLE_EQ(levels[i], -758.5955890732326);
    EXPECT_EQ(array_to_dbm({0.1}), numpy_array_to_dbm({0.1}));
}

TEST(LevelConversion, ValueFormFloorsOnlyZeroAndNegatives) {
    EXPECT_DOUBLE_EQ(value_to_dbm(1.0), 0.0);
    EXPECT_DOUBLE_EQ(value_to_dbm(0.1), -20.0);
    EXPECT_DOUBLE_EQ(value_to_dbm(0.0), -758.5955890732326);
    EXPECT_DOUBLE_EQ(value_to_dbm(-1.0), -758.5955890732326);
    EXPECT_DOUBLE_EQ(value_to_dbm(1e-40), -800.0);
    EXPECT_EQ(get_smallest_normal32(), 1.1754943508222875e-38);
}

std::vector<std::complex<float>> ramp(std::size_t count) {
    std::vector<std::complex<float>> samples;
    for (std::size_t i = 0; i < count; ++i)
        samples.emplace_back(static_cast<float>(i), -static_cast<float>(i));
    return samples;
}

TEST(LoadData, ChunksOfTheOpenRecordingAreSeekedReadAndJoined) {
    SampleLoaderState work_data;
    MemoryReader& reader = install_reader(work_data, "a.wav", ramp(100));
    const Measurement first = {Chunk{"a.wav", 10, 3}, Chunk{"a.wav", 50, 2}};
    const ComplexSamples samples = load_data(work_data, first);
    ASSERT_EQ(samples.size(), 5u);
    EXPECT_EQ(samples[0], std::complex<float>(10, -10));
    EXPECT_EQ(samples[2], std::complex<float>(12, -12));
    EXPECT_EQ(samples[3], std::complex<float>(50, -50));
    // A second measurement reuses the reader and seeks again.
    EXPECT_EQ(load_data(work_data, {Chunk{"a.wav", 0, 1}}).size(), 1u);
    EXPECT_EQ(reader.seeks, (std::vector<std::int64_t>{10, 50, 0}));
    EXPECT_EQ(work_data.file.get(), &reader);
    EXPECT_EQ(*reader.closes, 0);
}

TEST(LoadData, EmptyMeasurementLeavesTheReaderAlone) {
    SampleLoaderState work_data;
    MemoryReader& reader = install_reader(work_data, "a.wav", ramp(10));
    EXPECT_EQ(load_data(work_data, {}).size(), 0u);
    EXPECT_EQ(work_data.file.get(), &reader);
    EXPECT_EQ(*work_data.current_filepath, "a.wav");
    EXPECT_TRUE(reader.seeks.empty());
}

TEST(LoadData, TwoChannelRowsGiveTheFirstChannel) {
    SampleLoaderState work_data;
    work_data.current_filepath = "dual.wav";
    work_data.file = std::make_unique<MemoryReader>(ramp(10), 4);
    const ComplexSamples samples = load_data(work_data, {Chunk{"dual.wav", 2, 3}});
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[1], std::complex<float>(3, -3));
}

TEST(LoadData, AnotherRecordingClosesTheKeptReaderAndOpensTheNewPath) {
    SampleLoaderState work_data;
    work_data.file_format = "Jaguar";  // no reader exists for it: the open fails
    MemoryReader& reader = install_reader(work_data, "a.wav", ramp(10));
    const auto closes = reader.closes;
    EXPECT_THROW(load_data(work_data, {Chunk{"a.wav", 0, 2}, Chunk{"/nonexistent/b.wav", 0, 2}}),
                 BRLXFileOpenFailedException);
    EXPECT_EQ(*closes, 1);
    EXPECT_EQ(*work_data.current_filepath, "/nonexistent/b.wav");
}

TEST(LoadData, FirstUseSetsUpTheReaderState) {
    SampleLoaderState work_data;
    EXPECT_EQ(load_data(work_data, {}).size(), 0u);
    ASSERT_TRUE(work_data.current_filepath.has_value());
    EXPECT_EQ(*work_data.current_filepath, "");
    EXPECT_EQ(work_data.file, nullptr);
}

}  // namespace
}  // namespace brellix
