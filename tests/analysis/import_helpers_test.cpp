/*
 * Checks the turning of amplitudes into decibel levels, and the reading of a measurement, a list
 * of chunks from one or more recordings, into one run of complex samples. SampleLoaderState
 * carries the open reader and its path from call to call, so the tests look at both besides the
 * samples. Some tests plant an in-memory reader under the path that the chunks name and count its
 * seeks and closes; others write small WAV files and read those.
 */
#include <gtest/gtest.h>

#include "analysis/import_helpers.h"
#include "analysis_fixtures.h"
#include "recording/sdr_data_file.h"
#include "support/recording_writers.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

using test::install_reader;
using test::MemoryReader;

// A level is 20·log10 of the amplitude, so 0.1 gives -20. Values under the smallest normal 32-bit
// float are raised to it first: 0.0, 1e-40 and -3.0 all end at 20·log10(1.1754943508222875e-38) =
// -758.5955890732326.
TEST(LevelConversion, ArrayFormFloorsAtTheSmallestNormalFloat) {
    const auto levels = numpy_array_to_dbm({1.0, 0.1, 0.0, 1e-40, -3.0});
    ASSERT_EQ(levels.size(), 5u);
    EXPECT_DOUBLE_EQ(levels[0], 0.0);
    EXPECT_DOUBLE_EQ(levels[1], -20.0);
    for (std::size_t i = 2; i < 5; ++i) EXPECT_DOUBLE_EQ(levels[i], -758.5955890732326);
    EXPECT_EQ(array_to_dbm({0.1}), numpy_array_to_dbm({0.1}));
}

// Here a tiny positive value keeps its own level: 1e-40 gives 20 × -40 = -800, lower than the
// floor that zero gets. The two forms are therefore not interchangeable for such values.
TEST(LevelConversion, ValueFormFloorsOnlyZeroAndNegatives) {
    EXPECT_DOUBLE_EQ(value_to_dbm(1.0), 0.0);
    EXPECT_DOUBLE_EQ(value_to_dbm(0.1), -20.0);
    EXPECT_DOUBLE_EQ(value_to_dbm(0.0), -758.5955890732326);
    EXPECT_DOUBLE_EQ(value_to_dbm(-1.0), -758.5955890732326);
    EXPECT_DOUBLE_EQ(value_to_dbm(1e-40), -800.0);
    EXPECT_EQ(get_smallest_normal32(), 1.1754943508222875e-38);
}

// Sample i is (i, -i), so a loaded sample names the frame it came from.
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
    // Four values per row are two I/Q pairs. The loader has to step by whole rows and take the
    // first pair, so index 1 of a chunk that starts at frame 2 is frame 3.
    work_data.file = std::make_unique<MemoryReader>(ramp(10), 4);
    const ComplexSamples samples = load_data(work_data, {Chunk{"dual.wav", 2, 3}});
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[1], std::complex<float>(3, -3));
}

TEST(LoadData, AnotherRecordingClosesTheKeptReaderAndOpensTheNewPath) {
    SampleLoaderState work_data;
    MemoryReader& reader = install_reader(work_data, "a.wav", ramp(10));
    // Copied before the load, so that the check afterwards does not go through a reader the state
    // has let go.
    const auto closes = reader.closes;
    EXPECT_THROW(load_data(work_data, {Chunk{"a.wav", 0, 2}, Chunk{"/nonexistent/b.wav", 0, 2}}), std::exception);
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

// A float WAV recording whose values tell frame and channel: (4·frame + channel) / 1024.
std::string write_indexed_wav(const test::TempDir& folder, const std::string& name, std::int64_t frames,
                              int channels = 2, std::int64_t first_value = 0) {
    const auto path = (folder / name).string();
    test::WavSpec spec;
    spec.subtype = "FLOAT";
    spec.channels = channels;
    spec.frames = frames;
    // Steps of 4 leave room for four channels per frame, and dividing by a power of two keeps
    // every value exact in a 32-bit float, so the tests can compare for equality. A first value of
    // 1000 keeps a second recording (1000 to 1397) apart from the first (0 to 397).
    spec.sample = [first_value](std::int64_t frame, int channel) {
        return static_cast<double>(first_value + 4 * frame + channel) / 1024.0;
    };
    test::write_wav(path, spec);
    return path;
}

std::complex<float> indexed(std::int64_t first_value, std::int64_t frame) {
    return {static_cast<float>(first_value + 4 * frame) / 1024.0f, static_cast<float>(first_value + 4 * frame + 1) / 1024.0f};
}

TEST(LoadData, MeasurementOverTwoRecordingsJoinsThemAndKeepsTheSecondOpen) {
    test::TempDir folder;
    const auto a = write_indexed_wav(folder, "a.wav", 100);
    const auto b = write_indexed_wav(folder, "b.wav", 100, 2, 1000);
    SampleLoaderState work_data;
    work_data.file_format = "SDR#";
    // The first chunk ends on the last frame of its recording, 90 + 10 = 100, so index 10 of the
    // result is already frame 0 of the second.
    const ComplexSamples samples = load_data(work_data, {Chunk{a, 90, 10}, Chunk{b, 0, 6}});
    ASSERT_EQ(samples.size(), 16u);
    for (std::int64_t i = 0; i < 10; ++i) EXPECT_EQ(samples[static_cast<std::size_t>(i)], indexed(0, 90 + i));
    for (std::int64_t i = 0; i < 6; ++i) EXPECT_EQ(samples[static_cast<std::size_t>(10 + i)], indexed(1000, i));
    EXPECT_EQ(*work_data.current_filepath, b);
    ASSERT_NE(work_data.file, nullptr);
    EXPECT_EQ(work_data.file->frames(), 100);

    // Back to the first recording, then a measurement that ends on its last frame.
    const ComplexSamples again = load_data(work_data, {Chunk{a, 96, 4}});
    EXPECT_EQ(again[3], indexed(0, 99));
    EXPECT_EQ(*work_data.current_filepath, a);
}

TEST(LoadData, TwoChannelRecordingGivesItsFirstChannel) {
    test::TempDir folder;
    const auto dual = write_indexed_wav(folder, "dual.wav", 50, 4);
    SampleLoaderState work_data;
    const ComplexSamples samples = load_data(work_data, {Chunk{dual, 7, 20}});
    ASSERT_EQ(samples.size(), 20u);
    for (std::int64_t i = 0; i < 20; ++i) EXPECT_EQ(samples[static_cast<std::size_t>(i)], indexed(0, 7 + i));
}

TEST(LoadData, ReadingPastTheEndIsThrown) {
    test::TempDir folder;
    const auto a = write_indexed_wav(folder, "a.wav", 100);
    SampleLoaderState work_data;
    // Frames 90 to 109 are asked of a recording that has 100: the load throws instead of returning
    // the ten it could read.
    EXPECT_THROW(load_data(work_data, {Chunk{a, 90, 20}}), BRLXReadBeyondFileEndException);
    EXPECT_EQ(*work_data.current_filepath, a);
}

TEST(LoadSamples, ReusedBufferGivesTheSameSamplesAsAFreshRead) {
    test::TempDir folder;
    const auto a = write_indexed_wav(folder, "a.wav", 100);
    const auto b = write_indexed_wav(folder, "b.wav", 100, 2, 1000);
    const auto dual = write_indexed_wav(folder, "dual.wav", 50, 4);
    // Longer, shorter and longer again through one buffer, across recordings and
    // from a two-channel recording.
    const std::vector<Measurement> measurements = {
        {Chunk{a, 90, 10}, Chunk{b, 0, 6}}, {Chunk{b, 3, 4}}, {Chunk{dual, 7, 20}}, {}, {Chunk{a, 0, 30}}};
    SampleLoaderState reused;
    reused.file_format = "SDR#";
    for (const Measurement& measurement : measurements) {
        // A new state for each measurement has nothing left over from the one before, so a
        // difference can only come from what the reused state carries along.
        SampleLoaderState fresh;
        fresh.file_format = "SDR#";
        const ComplexSamples expected = load_data(fresh, measurement);
        const auto samples = load_samples(reused, measurement);
        ASSERT_EQ(samples.size(), expected.size());
        for (std::size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(samples[i], expected[i]) << i;
    }
    EXPECT_THROW(load_samples(reused, {Chunk{a, 90, 20}}), BRLXReadBeyondFileEndException);
}

}  // namespace
}  // namespace brellix
