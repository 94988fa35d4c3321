// The block reader of WiNRADIO RXW files: one continuous run of frames across blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "recording/winradio_data_file.h"
#include "support/recording_writers.h"
#include "support/temp_dir.h"

namespace brellix::test {
namespace {

// A frame is two 32-bit values, 8 bytes. The suffix after the samples of a block is 104 bytes for
// G33 files and 108 for G39.
RxwSpec blocks_of(std::vector<std::uint32_t> frames, std::uint64_t suffix_size = 104) {
    RxwSpec spec;
    for (const std::uint32_t n : frames) spec.blocks.push_back(RxwBlockSpec{n, std::nullopt, 305, 0, 0});
    spec.block_suffix_size = suffix_size;
    return spec;
}

// Checks that the rows are frames first .. first + count - 1 of the default values.
void expect_frames(const SampleBlock& block, std::int64_t first, std::int64_t count) {
    // A failed ASSERT leaves just this helper, not the calling test, but it keeps the loop from
    // reading rows that are not there.
    ASSERT_EQ(block.columns, 2u);
    ASSERT_EQ(block.rows(), static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t frame = first + i;
        // Dividing by 2^31, a power of two, is exact in float, so the values can be compared
        // without a tolerance.
        EXPECT_EQ(block.at(static_cast<std::size_t>(i), 0), static_cast<float>(default_rxw_sample(frame, 0)) / 2147483648.0f)
            << "frame " << frame;
        EXPECT_EQ(block.at(static_cast<std::size_t>(i), 1), static_cast<float>(default_rxw_sample(frame, 1)) / 2147483648.0f)
            << "frame " << frame;
    }
}

class WinradioReader : public ::testing::Test {
protected:
    // Each call rewrites the same file, so a test that changes the file by hand must build the
    // reader itself.
    WinradioDataFile open(const RxwSpec& spec, const std::string& format = "WiNRADIO-RXW-G33") {
        write_rxw(path_, spec);
        return WinradioDataFile(format, path_.string());
    }

    TempDir dir_;
    // Has to stay below dir_, which its initializer uses.
    std::filesystem::path path_ = dir_ / "a.rxw";
};

TEST_F(WinradioReader, BlockTableOfG33AndG39) {
    const auto g33 = open(blocks_of({100, 50, 200}));
    ASSERT_EQ(g33.block_list().size(), 3u);
    EXPECT_EQ(g33.block_list()[0].offset, 4128);
    // 4128 + 800 bytes of samples + 104 of suffix + 32 ahead of the next samples = 5064. With the
    // suffix of 108 for G39 it is 5068.
    EXPECT_EQ(g33.block_list()[1].offset, 5064);
    EXPECT_EQ(g33.block_list()[2].offset, 5600);
    EXPECT_EQ(g33.block_list()[1].frame_pos, 100);
    EXPECT_EQ(g33.block_list()[2].frame_pos, 150);
    EXPECT_EQ(g33.frames(), 350);

    const auto g39 = open(blocks_of({100, 50, 200}, 108), "WiNRADIO-RXW-G39");
    EXPECT_EQ(g39.block_list()[1].offset, 5068);
    EXPECT_EQ(g39.block_list()[2].offset, 5608);
}

TEST_F(WinradioReader, FramesComeFromTheTable) {
    RxwSpec spec = blocks_of({100, 50, 200});
    // The last entry promises 20 frames although its block holds 200. The table decides: 100 + 50
    // + 20 = 170.
    spec.table = std::vector<std::pair<std::uint32_t, std::uint32_t>>{{100, 800}, {50, 400}, {20, 1600}};
    EXPECT_EQ(open(spec).frames(), 170);
}

TEST_F(WinradioReader, EndOfBlockContinuesInTheNext) {
    auto reader = open(blocks_of({100, 50, 200}));
    reader.seek(100);
    // Frame 100 is the first of block 1, yet the seek stops at the end of block 0 with nothing
    // left there. The next read has to step over.
    EXPECT_EQ(reader.current_block_index(), 0u);
    EXPECT_EQ(reader.current_block_remaining_frames(), 0);
    expect_frames(reader.read(10), 100, 10);

    reader.seek(90);
    expect_frames(reader.read(10), 90, 10);
    expect_frames(reader.read(10), 100, 10);
}

TEST_F(WinradioReader, ReadsAcrossBlocksToTheEnd) {
    auto reader = open(blocks_of({100, 50, 200}));
    reader.seek(40);
    // Takes 60 frames from block 0, 50 from block 1 and 40 from block 2. The next read ends
    // exactly at frame 350.
    expect_frames(reader.read(150), 40, 150);
    expect_frames(reader.read(160), 190, 160);
    EXPECT_THROW(reader.read(1), std::out_of_range);
}

TEST_F(WinradioReader, ReadIntoACallersBufferAcrossBlocks) {
    auto reader = open(blocks_of({100, 50, 200}));
    std::vector<float> buffer(2 * 150);
    reader.seek(40);
    ASSERT_EQ(reader.read_into(buffer, 150), 150u);
    SampleBlock block;
    block.values = buffer;
    expect_frames(block, 40, 150);
    std::vector<float> small(10);
    // Six frames need 12 values, and the buffer has 10.
    EXPECT_THROW(reader.read_into(small, 6), std::invalid_argument);
}

TEST_F(WinradioReader, SeekWalksBackward) {
    auto reader = open(blocks_of({100, 50, 200}));
    reader.seek(300);
    EXPECT_EQ(reader.current_block_index(), 2u);
    reader.seek(120);
    EXPECT_EQ(reader.current_block_index(), 1u);
    // Block 1 covers frames 100 to 149, so 150 - 120 = 30 are left.
    EXPECT_EQ(reader.current_block_remaining_frames(), 30);
    expect_frames(reader.read(5), 120, 5);
}

TEST_F(WinradioReader, PositionsAtTheEdges) {
    auto reader = open(blocks_of({100, 50, 200}));
    // The end itself is a valid position. Reading 0 frames there gives an empty block; asking for
    // one more frame throws.
    reader.seek(350);
    EXPECT_THROW(reader.read(1), std::out_of_range);
    EXPECT_EQ(reader.read(0).rows(), 0u);
    EXPECT_THROW(reader.seek(351), std::out_of_range);
    EXPECT_THROW(reader.seek(-1), std::out_of_range);
}

TEST_F(WinradioReader, RefusedCallsLeaveThePosition) {
    auto reader = open(blocks_of({100, 50, 200}));
    reader.seek(200);
    EXPECT_THROW(reader.seek(400), std::out_of_range);
    // Just 150 frames are left. The request is refused as a whole, not cut short, and the position
    // stays at 200.
    EXPECT_THROW(reader.read(1000), std::out_of_range);
    expect_frames(reader.read(3), 200, 3);
    EXPECT_EQ(reader.read(0).rows(), 0u);
    expect_frames(reader.read(1), 203, 1);
}

TEST_F(WinradioReader, EmptyBlocksAreSteppedOver) {
    auto reader = open(blocks_of({100, 0, 50}));
    reader.seek(95);
    // Five frames come from block 0 and five from the third block; the empty one between them must
    // not end the read.
    expect_frames(reader.read(10), 95, 10);
}

TEST_F(WinradioReader, FullScale) {
    RxwSpec spec = blocks_of({2});
    spec.sample = [](std::int64_t frame, int channel) -> std::int32_t {
        // INT32_MIN maps to exactly -1. INT32_MAX has no exact float and rounds up to 2^31, which
        // gives 1.
        if (frame == 0) return channel == 0 ? INT32_MIN : INT32_MAX;
        return channel == 0 ? 1 : -1;
    };
    auto reader = open(spec);
    reader.seek(0);
    const SampleBlock block = reader.read(2, true);
    ASSERT_EQ(block.columns, 2u);
    EXPECT_EQ(block.at(0, 0), -1.0f);
    EXPECT_EQ(block.at(0, 1), 1.0f);
    EXPECT_EQ(block.at(1, 0), 1.0f / 2147483648.0f);
    EXPECT_EQ(block.at(1, 1), -1.0f / 2147483648.0f);
}

TEST_F(WinradioReader, TableCutOffIsRefused) {
    const WrittenRxw written = write_rxw(path_, blocks_of({100, 50, 200}));
    // Leaves 80 bytes, or 10 of the 200 frames, of the last block and cuts off the table behind
    // it. The constructor must throw.
    std::filesystem::resize_file(path_, static_cast<std::uintmax_t>(written.data_offsets[2] + 80));
    EXPECT_THROW(WinradioDataFile("WiNRADIO-RXW-G33", path_.string()), std::exception);
}

TEST_F(WinradioReader, ShortReadAtTheEndOfTheFile) {
    // One block whose table promises more frames than the file holds: 20 frames of
    // samples, then the suffix of the block, the file suffix and the table.
    for (const std::uint32_t promised : {1000u, 0x7FFFFFFFu}) {
        SCOPED_TRACE(promised);
        RxwSpec spec = blocks_of({20});
        spec.table = std::vector<std::pair<std::uint32_t, std::uint32_t>>{{promised, 8000}};
        auto reader = open(spec);
        reader.seek(0);
        // read() makes room for what the file holds, not for what the table promises.
        const SampleBlock block = reader.read(promised);
        // 160 + 104 + 88 + 8 = 360 bytes give 45 rows. Just the first 20 are real samples, so only
        // those are checked against the default values.
        EXPECT_EQ(block.rows(), (20 * 8 + 104 + 88 + 8) / 8u);
        expect_frames(SampleBlock{std::vector<float>(block.values.begin(), block.values.begin() + 40), 2}, 0, 20);
        // A caller's buffer for 0x7FFFFFFF frames would take about 16 GiB.
        if (promised > 1000) continue;
        // Samples lie between -1 and 1, so a place left at -2 cannot match.
        std::vector<float> buffer(2 * promised, -2.0f);
        reader.seek(0);
        ASSERT_EQ(reader.read_into(buffer, promised), block.rows());
        EXPECT_TRUE(std::equal(block.values.begin(), block.values.end(), buffer.begin()));
    }
}

TEST_F(WinradioReader, OddValueCountAtTheEndOfTheFileFails) {
    RxwSpec spec = blocks_of({20});
    spec.table = std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1000, 8000}};
    write_rxw(path_, spec);
    { std::ofstream(path_, std::ios::app | std::ios::binary) << "abcd"; }
    // open() would write the file anew and lose the four extra bytes. They make 364 bytes, or 91
    // values: 45 frames and a single value over.
    WinradioDataFile reader("WiNRADIO-RXW-G33", path_.string());
    reader.seek(0);
    EXPECT_THROW(reader.read(1000), std::exception);
}

TEST_F(WinradioReader, DamagedTableIsRefusedWithoutAllocating) {
    RxwSpec spec = blocks_of({10});
    // The file has one block, but this number claims billions of table entries.
    spec.end_block = 0xFFFFFFFE;
    write_rxw(path_, spec);
    EXPECT_THROW(WinradioDataFile("WiNRADIO-RXW-G33", path_.string()), std::exception);
}

TEST_F(WinradioReader, MissingFile) {
    EXPECT_THROW(WinradioDataFile("WiNRADIO-RXW-G33", (dir_ / "missing.rxw").string()), std::system_error);
}

TEST_F(WinradioReader, UseAfterClose) {
    auto reader = open(blocks_of({10}));
    reader.close();
    reader.close();
    // std::out_of_range and std::invalid_argument are logic errors too, so the arguments here are
    // valid ones for 10 frames. Otherwise the checks would pass for the wrong reason.
    EXPECT_THROW(reader.seek(0), std::logic_error);
    EXPECT_THROW(reader.read(1), std::logic_error);
    std::vector<float> buffer(2);
    EXPECT_THROW(reader.read_into(buffer, 1), std::logic_error);
}

}  // namespace
}  // namespace brellix::test
