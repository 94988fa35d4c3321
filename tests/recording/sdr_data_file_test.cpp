// The generic sample reader: seek/read/close contract, its exceptions and the
// shaping of frames into I/Q rows.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "recording/sdr_data_file.h"
#include "recording/sdr_wav_header.h"
#include "recording/winradio_data_file.h"
#include "support/recording_writers.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

namespace fs = std::filesystem;

// Shifts an unsigned copy, so a negative value yields its two's complement bytes, lowest first:
// 258 in two bytes becomes 02 01. Bits above the requested bytes are dropped, and `bytes` must not
// exceed 8 or the shift would be undefined.
std::string little_endian(std::int64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF));
    return out;
}

// Raw recording: a header of `header` bytes, then 16-bit values 1, 2, 3, ...
struct RawRecording {
    fs::path path;
    SampleLayout layout;
};

// With one channel, frame f holds 2f + 1 and 2f + 2, so frame 10 holds 21 and 22; with more
// channels it starts at 2 x channels x f + 1. Expected values in the tests follow from this. The
// count has to stay below 32768 to fit a signed 16-bit sample.
RawRecording write_counting_recording(const fs::path& path, int frames, int channels, int header = 44,
                                      std::string trailing = "") {
    std::string bytes(header, 'H');
    for (int i = 1; i <= frames * 2 * channels; ++i) bytes += little_endian(i, 2);
    bytes += trailing;
    test::write_file(path, bytes);
    // The layout is filled in by hand, with no header parsed. Its file size includes the trailing
    // bytes but its frame count does not, and it keeps the size as written even if a test shortens
    // the file later.
    return {path, SampleLayout{frames, header, 2, channels, static_cast<std::int64_t>(bytes.size()), "PCM_16"}};
}

// Full scale of a 16-bit sample is 32768, so 16384 reads as 0.5. Scaling by a power of two is
// exact in a float, which is why the tests can compare with plain equality.
float value(int stored) { return static_cast<float>(stored) * 0x1p-15f; }

std::vector<float> values(std::initializer_list<int> stored) {
    std::vector<float> out;
    for (int s : stored) out.push_back(value(s));
    return out;
}

// Every case runs on the synchronous and on the prefetching reader.
class SampleReaderContract : public ::testing::TestWithParam<std::int64_t> {
protected:
    // The parameter is the prefetch count: 0 for the synchronous reader, 3 for the prefetching
    // one. Constructing the reader does not open the file; the first seek does.
    std::unique_ptr<BRLXDataFile> open_reader(const RawRecording& recording) {
        return std::make_unique<BRLXDataFile>(recording.path.string(), GetParam(), recording.layout);
    }
    // Belongs to the fixture, so it outlives the readers that the test bodies hold as locals.
    test::TempDir folder_;
};

TEST_P(SampleReaderContract, ReadsFramesAtTheSoughtPosition) {
    auto recording = write_counting_recording(folder_ / "a.raw", 100, 1);
    auto reader = open_reader(recording);
    EXPECT_EQ(reader->frames(), 100);
    EXPECT_EQ(reader->bytes_per_frame(), 4);
    // Before the first seek the position is 0, not the start of the samples at 44.
    EXPECT_EQ(reader->file_pos(), 0);
    reader->seek(10);
    // A frame is 2 values of 2 bytes, so frame 10 starts 40 bytes after the 44-byte header.
    // Reading 3 frames then moves the position on by 12, to 44 + 52.
    EXPECT_EQ(reader->file_pos(), 44 + 40);
    auto block = reader->read(3);
    EXPECT_EQ(block.columns, 2u);
    EXPECT_EQ(block.rows(), 3u);
    EXPECT_EQ(block.values, values({21, 22, 23, 24, 25, 26}));
    EXPECT_EQ(reader->file_pos(), 44 + 52);
    EXPECT_EQ(reader->read(1).values, values({27, 28}));  // reads go on from there
    reader->seek(0);
    EXPECT_EQ(reader->read(1).values, values({1, 2}));
}

TEST_P(SampleReaderContract, ReadBeforeSeekAndAfterCloseAreRefused) {
    auto reader = open_reader(write_counting_recording(folder_ / "a.raw", 10, 1));
    EXPECT_THROW(reader->read(1), BRLXFileNotOpenException);
    reader->seek(2);
    EXPECT_TRUE(reader->file_is_open());
    reader->close();
    reader->close();  // a second close does nothing
    EXPECT_FALSE(reader->file_is_open());
    EXPECT_THROW(reader->read(1), BRLXFileNotOpenException);
    reader->seek(3);  // opens a new native reader
    EXPECT_EQ(reader->read(1).values, values({7, 8}));
}

TEST_P(SampleReaderContract, ReadsUpToTheLastFrameAndNoFurther) {
    auto reader = open_reader(write_counting_recording(folder_ / "a.raw", 10, 1));
    reader->seek(9);
    // Frame 9 starts at byte 80 and the file ends at 84, while two frames would need 88. The
    // refused read must leave the reader where it was, as the next read still delivers frame 9.
    EXPECT_THROW(reader->read(2), BRLXReadBeyondFileEndException);
    EXPECT_EQ(reader->file_pos(), 44 + 36);  // unchanged
    EXPECT_EQ(reader->read(1).values, values({19, 20}));
    EXPECT_THROW(reader->read(1), BRLXReadBeyondFileEndException);
    // Reading no frames exactly at the end is allowed, since 84 + 0 does not pass 84.
    const auto nothing = reader->read(0);
    EXPECT_EQ(nothing.rows(), 0u);
    EXPECT_EQ(reader->file_pos(), 44 + 40);
}

TEST_P(SampleReaderContract, SeekAtOrPastTheEndIsRefusedAndKeepsThePosition) {
    auto reader = open_reader(write_counting_recording(folder_ / "a.raw", 10, 1));
    EXPECT_THROW(reader->seek(10), BRLXSeekBeyondFileEndException);
    // A refused seek still moves the reported position to the byte asked for: 44 + 10 x 4 = 84.
    EXPECT_EQ(reader->file_pos(), 44 + 40);
    EXPECT_FALSE(reader->file_is_open());  // the first seek failed: nothing opened
    EXPECT_THROW(reader->read(1), BRLXFileNotOpenException);
    EXPECT_THROW(reader->seek(-1), BRLXSeekBeyondFileEndException);
    // 2^62 frames of 4 bytes make 2^64, which wraps to 0 in 64 bits and would look like the start
    // of the samples. The bound has to catch the frame number before such a product is relied on.
    EXPECT_THROW(reader->seek(std::int64_t{1} << 62), BRLXSeekBeyondFileEndException);

    reader->seek(4);
    EXPECT_THROW(reader->seek(11), BRLXSeekBeyondFileEndException);
    EXPECT_TRUE(reader->file_is_open());  // an open reader stays open
    // The refused seek left the position at 44 + 11 x 4 = 88, beyond the 84 bytes of the file, so
    // even an empty read is refused until a valid seek.
    EXPECT_THROW(reader->read(0), BRLXReadBeyondFileEndException);
    reader->seek(4);
    EXPECT_EQ(reader->read(1).values, values({9, 10}));
}

// Both bounds use the whole file: trailing bytes after the samples may be read.
TEST_P(SampleReaderContract, BoundsAreThoseOfTheWholeFile) {
    // The layout still counts 10 frames, but four trailing bytes make the file 88 bytes long.
    // Frame 10 at byte 84 is therefore within bounds and reads as two zeros.
    auto reader = open_reader(write_counting_recording(folder_ / "a.raw", 10, 1, 44, std::string(4, '\0')));
    reader->seek(10);
    EXPECT_EQ(reader->read(1).values, values({0, 0}));
}

TEST_P(SampleReaderContract, UnopenableFileIsRefusedAtEachSeek) {
    auto recording = write_counting_recording(folder_ / "a.raw", 10, 1);
    // The layout stays valid while the path names a file that does not exist yet. The rename below
    // supplies it, and the same reader must then open it: a failed open is not remembered.
    recording.path = folder_ / "moved.raw";
    auto reader = open_reader(recording);
    EXPECT_THROW(reader->seek(1), BRLXFileOpenFailedException);
    EXPECT_FALSE(reader->file_is_open());
    fs::rename(folder_ / "a.raw", folder_ / "moved.raw");
    reader->seek(1);
    EXPECT_EQ(reader->read(1).values, values({3, 4}));
}

// Every failure keeps its type and names the recording and the byte position.
TEST_P(SampleReaderContract, FailuresNameTheRecordingAndThePosition) {
    auto recording = write_counting_recording(folder_ / "a.raw", 10, 1);
    const std::string path = recording.path.string();
    auto reader = open_reader(recording);
    // Catches the common base class so that one helper serves the different failures. Another
    // exception type escapes and fails the test, and an action that succeeds returns a text
    // matching no expectation.
    const auto text_of = [](const std::function<void()>& action) -> std::string {
        try {
            action();
        } catch (const BRLXReaderException& failure) {
            return failure.what();
        }
        return "no failure";
    };
    EXPECT_EQ(text_of([&] { reader->read(1); }), "read before the recording was opened in " + path + " at byte 0 of 84");
    // The position named is the one asked for, 44 + 12 x 4 = 92, even though it lies outside the
    // file.
    EXPECT_EQ(text_of([&] { reader->seek(12); }), "seek to frame 12 outside the samples in " + path + " at byte 92 of 84");
    reader->seek(9);
    EXPECT_EQ(text_of([&] { reader->read(2); }), "read of 2 frames beyond the end in " + path + " at byte 80 of 84");
    // Leaves 64 bytes, frames 0 to 4, while the layout still says 84. A read of 4 frames from byte
    // 56 ends at 72, which passes the bound check and fails only in the native read. The message
    // therefore still says "of 84".
    fs::resize_file(recording.path, 44 + 20);
    auto shortened = open_reader(recording);
    shortened->seek(3);
    const std::string failed = text_of([&] { shortened->read(4); });
    // The reason in brackets comes from the native read, so the test pins down the text before and
    // after it and leaves the reason open.
    EXPECT_TRUE(failed.starts_with("read of 4 frames failed (")) << failed;
    EXPECT_TRUE(failed.ends_with(") in " + path + " at byte 56 of 84")) << failed;
}

// A file that became shorter than its header says: the read fails, reported.
TEST_P(SampleReaderContract, FailedNativeReadIsReported) {
    auto recording = write_counting_recording(folder_ / "a.raw", 10, 1);
    fs::resize_file(recording.path, 44 + 20);
    auto reader = open_reader(recording);
    reader->seek(3);
    EXPECT_THROW(reader->read(4), BRLXFileReadFailedException);
    // The failed read must not consume anything. The position stays at 56, and the two frames that
    // remain, up to byte 64, can still be read.
    EXPECT_EQ(reader->file_pos(), 44 + 12);
    EXPECT_EQ(reader->read(2).values, values({7, 8, 9, 10}));
}

TEST_P(SampleReaderContract, TwoChannelFramesAsOneOrTwoChannels) {
    auto reader = open_reader(write_counting_recording(folder_ / "dual.raw", 4, 2));
    EXPECT_EQ(reader->num_datavalues_per_frame(), 4);
    reader->seek(0);
    const auto first = reader->read(2);
    EXPECT_EQ(first.columns, 2u);
    // A frame holds the pair of the first channel, then that of the second. Without the flag the
    // second pair is skipped: 1, 2 from frame 0 and 5, 6 from frame 1.
    EXPECT_EQ(first.values, values({1, 2, 5, 6}));
    reader->seek(0);
    const auto both = reader->read(2, true);
    EXPECT_EQ(both.columns, 4u);
    EXPECT_EQ(both.values, values({1, 2, 3, 4, 5, 6, 7, 8}));
    // An empty block still reports its column count, so callers can rely on the shape without
    // rows.
    EXPECT_EQ(reader->read(0, true).columns, 4u);

    auto single = open_reader(write_counting_recording(folder_ / "single.raw", 4, 1));
    single->seek(0);
    EXPECT_EQ(single->read(2, true).columns, 2u);  // one channel has nothing more to give
}

// Reads into the caller's buffer give what read() gives, wide frames included,
// touch nothing past the rows, and refuse a buffer too small.
TEST_P(SampleReaderContract, ReadIntoACallersBufferGivesTheSameRows) {
    auto reader = open_reader(write_counting_recording(folder_ / "three.raw", 6, 3));
    for (const bool both : {false, true}) {
        reader->seek(1);
        const SampleBlock expected = reader->read(4, both);
        const std::size_t columns = reader->read_columns(both);
        EXPECT_EQ(columns, expected.columns);
        // One float more than the rows need serves as a guard. Its value of -9 lies outside the
        // sample range of -1 to 1, so an overrun by one value cannot go unnoticed.
        std::vector<float> buffer(4 * columns + 1, -9.0f);
        // The read above moved the position on by 4 frames, so the same rows need a new seek.
        reader->seek(1);
        EXPECT_EQ(reader->read_into(buffer, 4, both), 4u);
        EXPECT_EQ(std::vector<float>(buffer.begin(), buffer.end() - 1), expected.values) << both;
        EXPECT_EQ(buffer.back(), -9.0f);
    }
    std::vector<float> small(3);
    reader->seek(0);
    EXPECT_THROW(reader->read_into(small, 2), std::invalid_argument);
    // Here the buffer is too small and the 6 frames are too few. The end of the file must be the
    // failure reported, so that bound is checked before the buffer size.
    EXPECT_THROW(reader->read_into(small, 7), BRLXReadBeyondFileEndException);
}

// More than two channels: the first channel, or the first two with the flag.
TEST_P(SampleReaderContract, WiderFramesGiveTheirLeadingChannels) {
    auto reader = open_reader(write_counting_recording(folder_ / "three.raw", 3, 3));
    reader->seek(1);
    // Three channels make 6 values a frame, so frame 1 starts at 7 and frame 2 at 13. The values 9
    // to 12 are skipped without the flag, 11 and 12 with it.
    EXPECT_EQ(reader->read(2).values, values({7, 8, 13, 14}));
    reader->seek(1);
    EXPECT_EQ(reader->read(2, true).values, values({7, 8, 9, 10, 13, 14, 15, 16}));
}

TEST_P(SampleReaderContract, FrontToBackInBlocks) {
    // 24-bit values that encode their index, read in blocks of 7 frames.
    const int frames = 5000;
    std::string bytes(17, 'H');
    for (int i = 0; i < 2 * frames; ++i) bytes += little_endian(i, 3);
    test::write_file(folder_ / "b.raw", bytes);
    BRLXDataFile reader((folder_ / "b.raw").string(), GetParam(),
                         SampleLayout{frames, 17, 3, 1, static_cast<std::int64_t>(bytes.size()), "PCM_24"});
    reader.seek(0);
    // Reads 714 blocks, 4998 of the 5000 frames, with no seek in between. Blocks of 7 are larger
    // than the prefetch count of 3 and no multiple of it, so block borders and prefetch borders
    // drift against each other.
    for (int frame = 0; frame + 7 <= frames; frame += 7) {
        const auto block = reader.read(7);
        for (std::size_t i = 0; i < block.values.size(); ++i)
            ASSERT_EQ(block.values[i], static_cast<float>(2 * frame + static_cast<int>(i)) * 0x1p-23f) << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(SyncAndPrefetching, SampleReaderContract, ::testing::Values(0, 3),
                         [](const auto& reader_case) { return reader_case.param > 0 ? "Prefetching" : "Synchronous"; });

TEST(SampleReaderLayout, ValueTypeFollowsTheSubtype) {
    const std::pair<const char*, int> cases[] = {{"PCM_U8", 1}, {"FLOAT", 2}, {"DOUBLE", 3}, {"PCM_16", 0},
                                                 {"PCM_24", 0}, {"PCM_32", 0}, {"PCM_S8", 0}};
    for (const auto& [subtype, type] : cases) {
        // The layout has the same sizes for each subtype, so the type can come from the subtype
        // name alone. No file is needed, as nothing is opened before a seek.
        const BRLXDataFile reader("x.raw", 0, SampleLayout{1, 0, 1, 1, 2, subtype});
        EXPECT_EQ(reader.value_type(), type) << subtype;
    }
    // Zero channels would give frames of no bytes, so the constructor refuses them.
    EXPECT_THROW(BRLXDataFile("x.raw", 0, SampleLayout{1, 0, 2, 0, 4, "PCM_16"}), std::invalid_argument);
}

// Each value of a frame encodes frame and place: 64 x frame + channel + 1.
double indexed_sample(std::int64_t frame, int channel) { return static_cast<double>(64 * frame + channel + 1); }

TEST(GetDataFile, ReadsWavRecordingsThroughTheNativeReaders) {
    test::TempDir folder;
    const auto path = (folder / "dual.wav").string();
    test::WavSpec spec;
    spec.channels = 4;
    spec.frames = 300;
    spec.sample = indexed_sample;
    spec.chunks = {test::vendor_chunk(test::WavVendor::sdr_console, 6000000, utc_time(2024, 3, 15, 6, 15, 0), 48000)};
    const auto written = test::write_wav(path, spec);

    // Without a prefetch argument the count is 0, and a negative one is passed on unchanged.
    for (std::optional<std::int64_t> prefetch : {std::optional<std::int64_t>{}, std::optional<std::int64_t>{-2},
                                                 std::optional<std::int64_t>{20}}) {
        auto reader = get_data_file(path, "SDR Console", prefetch);
        auto* native = dynamic_cast<BRLXDataFile*>(reader.get());
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->prefetch_frame_count(), prefetch.value_or(0));
        EXPECT_EQ(reader->frames(), 300);
        EXPECT_EQ(native->data_start_pos(), written.data_start_pos);
        EXPECT_EQ(native->file_size(), written.file_size);
        EXPECT_EQ(native->num_iq_channels(), 2);
        // The order covers a start inside the file, a block ending exactly at frame 300, and a
        // jump back to the beginning.
        for (std::int64_t frame : {1, 250, 0}) {
            reader->seek(frame);
            const auto block = reader->read(50, true);
            ASSERT_EQ(block.rows(), 50u);
            for (std::size_t row = 0; row < 50; ++row)
                for (int column = 0; column < 4; ++column)
                    ASSERT_EQ(block.at(row, column),
                              static_cast<float>(indexed_sample(frame + static_cast<std::int64_t>(row), column)) *
                                  0x1p-15f);
        }
    }
}

// Every encoding reaches the reader with its value type and size.
TEST(GetDataFile, EveryWavEncodingReadsAtFullScaleOne) {
    test::TempDir folder;
    const std::pair<const char*, double> cases[] = {{"PCM_U8", 1.0 / 128}, {"PCM_16", 1.0 / 32768},
                                                    {"PCM_24", 1.0 / 8388608}, {"PCM_32", 1.0 / 2147483648.0},
                                                    {"FLOAT", 1.0},          {"DOUBLE", 1.0}};
    for (const auto& [subtype, scale] : cases) {
        SCOPED_TRACE(subtype);
        const auto path = (folder / (std::string(subtype) + ".wav")).string();
        test::WavSpec spec;
        spec.subtype = subtype;
        spec.frames = 5;
        // Halves of full scale: exact in every encoding.
        spec.sample = [&, subtype](std::int64_t frame, int channel) {
            const double value = (channel == 0 ? 0.5 : -0.25) * static_cast<double>(frame % 2 == 0 ? 1 : -1);
            // Unsigned 8-bit samples have their zero at 128, so 0.5 is stored as 192 and -0.25 as
            // 96. The other encodings divide by the scale: 0.5 becomes 16384 in PCM_16.
            return std::string(subtype) == "PCM_U8" ? value * 128 + 128 : value / scale;
        };
        test::write_wav(path, spec);
        auto reader = get_data_file(path, "SDR#", 2);
        reader->seek(3);
        // The sign flips with each frame: odd frame 3 gives -0.5 and 0.25, even frame 4 gives 0.5
        // and -0.25.
        EXPECT_EQ(reader->read(2).values, (std::vector<float>{-0.5f, 0.25f, 0.5f, -0.25f}));
    }
}

TEST(GetDataFile, BlockFilesGoToTheirOwnReaderWhateverThePrefetch) {
    test::TempDir folder;
    const auto path = (folder / "blocks.rxw").string();
    test::RxwSpec spec;
    test::RxwBlockSpec block;
    block.frames = 100;
    spec.blocks = {block};
    test::write_rxw(path, spec);
    for (const char* format : {"WiNRADIO-RXW-G33", "WiNRADIO-RXW-G39"}) {
        // The same file is opened under both format names. The temporary owner lives to the end of
        // the expression, so the cast pointer is still valid when it is compared.
        EXPECT_NE(dynamic_cast<WinradioDataFile*>(get_data_file(path, format).get()), nullptr) << format;
        EXPECT_NE(dynamic_cast<WinradioDataFile*>(get_data_file(path, format, 20).get()), nullptr) << format;
    }
}

TEST(GetDataFile, HeaderFailuresPassThroughAndHalfChannelsAreRefused) {
    EXPECT_THROW(get_data_file("/nonexistent/recording.wav", "SDR#"), SdrWavHeaderError);

    test::TempDir folder;
    const auto mono = (folder / "mono.wav").string();
    test::WavSpec spec;
    // One channel cannot hold an I/Q pair.
    spec.channels = 1;
    spec.frames = 10;
    test::write_wav(mono, spec);
    EXPECT_THROW(get_data_file(mono, "SDR#"), SdrWavHeaderError);
}

// Whoever reports the failure (a worker's crash report among them), it names the
// recording.
TEST(GetDataFile, EveryFailureNamesTheRecording) {
    test::TempDir folder;
    const std::string broken = (folder / "broken.wav").string();
    test::write_file(broken, "RIFF\x04\x00\x00\x00WAVE");
    const std::string mono = (folder / "mono.wav").string();
    test::WavSpec spec;
    spec.channels = 1;
    spec.frames = 10;
    test::write_wav(mono, spec);
    const std::string rxw = (folder / "short.rxw").string();
    test::write_file(rxw, "not a block file");
    const std::pair<std::string, std::string> cases[] = {
        {broken, "SDR#"}, {mono, "SDR#"}, {(folder / "missing.wav").string(), "SDR#"}, {rxw, "WiNRADIO-RXW-G33"}};
    for (const auto& [path, format] : cases) {
        try {
            get_data_file(path, format);
            ADD_FAILURE() << path << " was read";
        } catch (const std::exception& failure) {
            // The failures may differ in type, so the test catches std::exception and requires
            // nothing more than the path in the text.
            EXPECT_NE(std::string(failure.what()).find(path), std::string::npos) << failure.what();
        }
    }
}

}  // namespace
}  // namespace brellix
