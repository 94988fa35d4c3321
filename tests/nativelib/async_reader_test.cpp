// The prefetching reader: same values as the synchronous reader for any read, the
// following block requested ahead, failures reported instead of aborting.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "native_test_support.h"
#include "nativelib/quarvel_lib_internal.h"
#include "recording/quarvel_lib.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

using quarvel_lib::NativeReadFailed;

// Value n of size s sits at byte kHeader + n * s. As 44 is not a multiple of 3, 3-byte values do
// not start at multiples of 3 in the file.
constexpr int kHeader = 44;

// `count` values of `value_size` bytes, each encoding its index, after a header.
std::string indexed_file(int count, int value_size, const std::string& trailing = "") {
    std::string bytes(kHeader, 'H');
    // The number of distinct values, 65536 for 2 bytes. Index 0 is stored as -32768 and index
    // 40000 as 7232; index 65536 wraps round to -32768 again. With 3 bytes the files here are too
    // short to wrap.
    const std::int64_t range = std::int64_t{1} << (8 * value_size);
    for (int i = 0; i < count; ++i) bytes += test::stored_value(i % range - range / 2, value_size);
    return bytes + trailing;
}

// Turns a refused read into an empty optional, so that both readers can be compared on failures as
// well as on values. Any other exception still fails the test.
std::optional<std::vector<float>> sync_read(SyncFileHandle* handle, std::uint64_t pos, std::uint64_t count) {
    try {
        return quarvel_lib::io_file_read(handle, pos, count);
    } catch (const NativeReadFailed&) {
        return std::nullopt;
    }
}

std::optional<std::vector<float>> async_read(AsyncFileHandle* handle, std::uint64_t pos, std::uint64_t count) {
    try {
        return quarvel_lib::asyncio_file_read(handle, pos, count);
    } catch (const NativeReadFailed&) {
        return std::nullopt;
    }
}

struct PropertyCase {
    int value_size;
    int values;
    std::string trailing;  // bytes after the last whole value
};

// Random reads (onward, jumps, reads from the last value of a buffer, reads larger
// than a buffer, reads at and past the end) give what the synchronous reader gives.
TEST(AsyncReader, AgreesWithTheSynchronousReaderOnRandomReads) {
    // The trailing bytes are always fewer than one value, so they must not be read as one. 120000
    // values fill exactly 30 buffers, while the other files end in a partly filled one.
    const PropertyCase cases[] = {{2, 150001, ""}, {2, 150000, "\x07"}, {3, 150000, ""}, {3, 120000, "\x01\x02"}};
    const std::uint64_t prefetch = 1000;  // buffers of 4000 values
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.value_size << "-byte values, " << c.trailing.size()
                                          << " trailing bytes");
        test::TempDir folder;
        const auto path = folder / "indexed.raw";
        test::write_file(path, indexed_file(c.values, c.value_size, c.trailing));
        auto* sync = quarvel_lib::io_file_open(path, c.value_size, 0);
        auto* prefetching = quarvel_lib::asyncio_file_open(path, kHeader, c.value_size, 0, prefetch);
        ASSERT_NE(sync, nullptr);
        ASSERT_NE(prefetching, nullptr);

        // The seed depends only on the case, for example 2001 for 2-byte values with one trailing
        // byte, so the random draws repeat from run to run.
        std::mt19937_64 random(c.value_size * 1000 + c.trailing.size());
        auto uniform = [&](std::uint64_t low, std::uint64_t high) {
            return std::uniform_int_distribution<std::uint64_t>(low, high)(random);
        };
        const std::uint64_t value_size = c.value_size;
        // Where the last successful read ended. A failed read leaves it alone, so onward reads
        // near the end can keep failing until a jump moves it.
        std::uint64_t next_value = 0;
        int failures = 0;
        for (int step = 0; step < 10000; ++step) {
            std::uint64_t first = next_value;
            std::uint64_t count = uniform(0, 4000);
            // Both bounds are inclusive, so of ten draws four go onward, one is oversized, two
            // jump, one goes to the end and two start at a buffer's last value.
            switch (uniform(0, 9)) {
            case 0: case 1: case 2: case 3: break;  // onward
            case 4: count = uniform(4000, 9000); break;  // more than one buffer
            case 5: case 6: first = uniform(0, c.values - 1); break;  // jump
            case 7:  // at the end, often past it
                // May be one past the last value, where only a read of nothing fits. Starting 20
                // before the end with a count of 50 runs 30 values too far.
                first = c.values - uniform(0, 60);
                count = uniform(0, 80);
                break;
            default: {  // from the last value of a buffer
                const auto& buffer = prefetching->buffers[uniform(0, 1)];
                // A buffer without loaded data has no last value, and the read then starts at
                // next_value. For a full buffer of 2-byte values at byte 44, the start is 8000 / 2
                // - 1 = 3999, so any count above 1 crosses into the next buffer. The division
                // drops trailing bytes.
                if (buffer.bValid && buffer.nBytesRead > 0)
                    first = (buffer.nFilePos + buffer.nBytesRead - kHeader) / value_size - 1;
                count = uniform(1, 4000);
            }
            }
            const std::uint64_t pos = kHeader + first * value_size;
            const auto expected = sync_read(sync, pos, count);
            const auto got = async_read(prefetching, pos, count);
            ASSERT_EQ(got.has_value(), expected.has_value()) << "step " << step << " read " << count << " at " << first;
            if (!expected) {
                ++failures;
                continue;
            }
            ASSERT_EQ(*got, *expected) << "step " << step << " read " << count << " at " << first;
            if (c.value_size == 3 && count > 0) {
                // Undoes the scaling to get the index back, which checks the data against the file
                // and not just against the other reader. Index 149999 is stored as -8238609, and
                // adding 8388608 restores it. 2-byte values repeat, so they cannot identify their
                // index.
                const double index = static_cast<double>(got->back()) * 0x1p23 + 0x1p23;
                ASSERT_EQ(index, static_cast<double>(first + count - 1));
            }
            next_value = first + count;
        }
        EXPECT_GT(failures, 100);  // reads past the end were exercised
        quarvel_lib::asyncio_file_close(prefetching);
        quarvel_lib::io_file_close(sync);
    }
}

class AsyncReaderBuffers : public ::testing::Test {
protected:
    // A small block keeps the edges easy to work out: blocks start at bytes 44, 244, 444 and so
    // on.
    static constexpr std::uint64_t kPrefetch = 25;              // values
    static constexpr std::uint64_t kBlockBytes = 2 * kPrefetch * 4;  // 200 bytes, 100 values

    // 1050 values make ten full blocks and a half-filled eleventh.
    void SetUp() override { test::write_file(path_, indexed_file(1050, 2)); }
    // The caller has to close the handle.
    AsyncFileHandle* open(std::uint64_t pos = kHeader) {
        auto* handle = quarvel_lib::asyncio_file_open(path_, pos, 2, 0, kPrefetch);
        EXPECT_NE(handle, nullptr);
        return handle;
    }

    // Must precede path_, which is built from it.
    test::TempDir folder_;
    std::filesystem::path path_ = folder_ / "indexed.raw";
};

TEST_F(AsyncReaderBuffers, FirstReadWaitsForTheOpenBlockAndRequestsTheNext) {
    auto* handle = open();
    // Opening already requests the first block; the second buffer stays unused until a read.
    EXPECT_TRUE(handle->buffers[0].bPending);
    EXPECT_FALSE(handle->buffers[1].bPending || handle->buffers[1].bValid);

    quarvel_lib::asyncio_file_read(handle, kHeader, 10);
    EXPECT_TRUE(handle->buffers[0].bValid);
    EXPECT_EQ(handle->buffers[0].nFilePos, std::uint64_t{kHeader});
    EXPECT_TRUE(handle->buffers[1].bPending);
    EXPECT_EQ(handle->buffers[1].nFilePos, kHeader + kBlockBytes);
    quarvel_lib::asyncio_file_close(handle);
}

TEST_F(AsyncReaderBuffers, FrontToBackRequestsEveryBlockOnce) {
    // 7 and 37 do not divide 100, so those reads straddle block edges, while 100 matches a block
    // exactly.
    for (std::uint64_t read_size : {1, 7, 37, 100}) {
        SCOPED_TRACE(read_size);
        auto* handle = open();
        std::uint64_t value = 0;
        while (value < 1050) {
            // Shortens the last read, since one past the end would throw: with 37, the final read
            // at value 1036 takes 14.
            const auto count = std::min<std::uint64_t>(read_size, 1050 - value);
            const auto got = quarvel_lib::asyncio_file_read(handle, kHeader + 2 * value, count);
            ASSERT_EQ(got.front(), static_cast<float>(static_cast<int>(value) - 32768) * 0x1p-15f);
            value += count;
        }
        // A block fetched twice at an edge, or a request beyond the end of the file, would raise
        // this count.
        EXPECT_EQ(handle->nRequestCount, 11u);  // 10 full blocks and the last 50 values
        quarvel_lib::asyncio_file_close(handle);
    }
}

TEST_F(AsyncReaderBuffers, JumpLoadsTheBlockThereAndTheOneAfter) {
    auto* handle = open();
    quarvel_lib::asyncio_file_read(handle, kHeader, 10);
    // Byte 1044, outside both the block at 44 and the one requested at 244, so neither can serve
    // the read.
    const std::uint64_t jump = kHeader + 2 * 500;
    const auto got = quarvel_lib::asyncio_file_read(handle, jump, 3);
    EXPECT_EQ(got[0], static_cast<float>(500 - 32768) * 0x1p-15f);
    // Either buffer may receive the block, so the test looks for it and expects the following one,
    // at byte 1244, in the other.
    int holding = -1;
    for (int i = 0; i < 2; ++i)
        if (handle->buffers[i].bValid && handle->buffers[i].nFilePos == jump) holding = i;
    ASSERT_GE(holding, 0);
    EXPECT_TRUE(handle->buffers[1 - holding].bPending);
    EXPECT_EQ(handle->buffers[1 - holding].nFilePos, jump + kBlockBytes);
    quarvel_lib::asyncio_file_close(handle);
}

TEST_F(AsyncReaderBuffers, ReadOfNothingStillLoadsTheBlock) {
    auto* handle = open();
    const std::uint64_t far = kHeader + 2 * 700;
    // An empty result must not short-circuit the read: the block at byte 1444 is still loaded.
    EXPECT_TRUE(quarvel_lib::asyncio_file_read(handle, far, 0).empty());
    EXPECT_TRUE((handle->buffers[0].bValid && handle->buffers[0].nFilePos == far) ||
                (handle->buffers[1].bValid && handle->buffers[1].nFilePos == far));
    quarvel_lib::asyncio_file_close(handle);
}

TEST_F(AsyncReaderBuffers, ReadsPastTheEndOrOffAValueFailWithoutHarm) {
    auto* handle = open();
    quarvel_lib::asyncio_file_read(handle, kHeader, 1);
    // Byte 125 is the second byte of value 40.
    EXPECT_THROW(quarvel_lib::asyncio_file_read(handle, kHeader + 2 * 40 + 1, 2), NativeReadFailed);
    // Values 1040 to 1050 are asked for, but the last one is 1049. The next read starts wholly
    // beyond the end.
    EXPECT_THROW(quarvel_lib::asyncio_file_read(handle, kHeader + 2 * 1040, 11), NativeReadFailed);
    EXPECT_THROW(quarvel_lib::asyncio_file_read(handle, kHeader + 2 * 2000, 1), NativeReadFailed);
    // The same handle must still work after three failures, right up to the final value.
    EXPECT_EQ(quarvel_lib::asyncio_file_read(handle, kHeader + 2 * 1040, 10).back(),
              static_cast<float>(1049 - 32768) * 0x1p-15f);
    quarvel_lib::asyncio_file_close(handle);
}

TEST_F(AsyncReaderBuffers, CloseRightAfterOpenAndRefusedOpens) {
    // Closes while the request made by the open has not been collected by any read.
    quarvel_lib::asyncio_file_close(open());
    quarvel_lib::asyncio_file_close(nullptr);
    // A missing file and a prefetch of zero are both reported by a null handle, not by an
    // exception.
    EXPECT_EQ(quarvel_lib::asyncio_file_open(folder_ / "missing.raw", 0, 2, 0, 10), nullptr);
    EXPECT_EQ(quarvel_lib::asyncio_file_open(path_, 0, 2, 0, 0), nullptr);
}

// The system refuses to read a folder: the read reports it instead of aborting or
// handing out stale memory.
TEST(AsyncReader, SystemReadErrorIsReported) {
    test::TempDir folder;
    // The open can succeed on a folder, so the failure has to surface in the read.
    auto* handle = quarvel_lib::asyncio_file_open(folder.path(), 0, 2, 0, 10);
    if (handle == nullptr) GTEST_SKIP() << "this file system gives folders no length";
    EXPECT_THROW(quarvel_lib::asyncio_file_read(handle, 0, 4), NativeReadFailed);
    quarvel_lib::asyncio_file_close(handle);
}

}  // namespace
}  // namespace brellix
