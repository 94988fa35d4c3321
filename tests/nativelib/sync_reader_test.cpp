// The synchronous reader: one read per call at any byte position, errors reported.
#include <gtest/gtest.h>

#include <vector>

#include "native_test_support.h"
#include "nativelib/quarvel_lib_internal.h"
#include "recording/quarvel_lib.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

using quarvel_lib::NativeReadFailed;

// 16-bit values 0, 1, 2, ... after a header of `header` bytes.
std::string counting_file(int values, int header = 0) {
    // The filler is not zero, so a read that starts inside the header does not look like the first
    // values.
    std::string bytes(header, 'H');
    // Two signed bytes hold at most 32767, so callers must keep the number of values at or below
    // 32768.
    for (int i = 0; i < values; ++i) bytes += test::stored_value(i, 2);
    return bytes;
}

std::vector<float> counting_floats(int first, int count) {
    std::vector<float> out;
    // The same scale as the 16-bit conversion. The product is exact, which lets the tests compare
    // with plain equality.
    for (int i = first; i < first + count; ++i) out.push_back(static_cast<float>(i) * 0x1p-15f);
    return out;
}

TEST(SyncReader, ReadsAtAnyBytePosition) {
    test::TempDir folder;
    test::write_file(folder / "a.raw", counting_file(100, 44));
    auto* handle = quarvel_lib::io_file_open(folder / "a.raw", 2, 0);
    ASSERT_NE(handle, nullptr);
    // The position counts bytes from the start of the file, header included, while the length
    // counts values: byte 64 is value 10. The next read goes backwards, so nothing may depend on
    // where the last one ended.
    EXPECT_EQ(quarvel_lib::io_file_read(handle, 44 + 2 * 10, 5), counting_floats(10, 5));
    EXPECT_EQ(quarvel_lib::io_file_read(handle, 44, 3), counting_floats(0, 3));
    // The last value takes bytes 242 and 243 of a 244-byte file, so a read may end exactly at the
    // end.
    EXPECT_EQ(quarvel_lib::io_file_read(handle, 44 + 2 * 99, 1), counting_floats(99, 1));
    EXPECT_TRUE(quarvel_lib::io_file_read(handle, 44, 0).empty());
    quarvel_lib::io_file_close(handle);
}

TEST(SyncReader, ReadPastTheEndFailsAndLeavesTheHandleUsable) {
    test::TempDir folder;
    test::write_file(folder / "a.raw", counting_file(100));
    auto* handle = quarvel_lib::io_file_open(folder / "a.raw", 2, 0);
    ASSERT_NE(handle, nullptr);
    // Eleven values from byte 180 would end at 202, but the file has 200 bytes. No shortened
    // result is given.
    EXPECT_THROW(quarvel_lib::io_file_read(handle, 2 * 90, 11), NativeReadFailed);
    EXPECT_THROW(quarvel_lib::io_file_read(handle, 2 * 200, 1), NativeReadFailed);

    // The library itself leaves the destination alone on failure.
    std::vector<float> destination(11, 5.0f);
    // Called through the function table, because the wrapper turns the status into an exception
    // and hides the destination.
    EXPECT_EQ(quarvel_lib::library().io_file_read(handle, 2 * 90, 11, destination.data()), QUARVEL_READ_FAILED);
    EXPECT_EQ(destination, std::vector<float>(11, 5.0f));

    EXPECT_EQ(quarvel_lib::io_file_read(handle, 2 * 90, 10), counting_floats(90, 10));
    quarvel_lib::io_file_close(handle);
}

TEST(SyncReader, FileEndingInsideAValue) {
    test::TempDir folder;
    test::write_file(folder / "a.raw", counting_file(10) + "\x01");
    auto* handle = quarvel_lib::io_file_open(folder / "a.raw", 2, 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(quarvel_lib::io_file_read(handle, 0, 10), counting_floats(0, 10));
    // The file has 21 bytes and eleven values need 22; the odd byte is never made into a value.
    EXPECT_THROW(quarvel_lib::io_file_read(handle, 0, 11), NativeReadFailed);
    quarvel_lib::io_file_close(handle);
}

TEST(SyncReader, BufferGrowsOnlyForLargerReads) {
    test::TempDir folder;
    test::write_file(folder / "a.raw", counting_file(2000));
    auto* handle = quarvel_lib::io_file_open(folder / "a.raw", 2, 0);
    ASSERT_NE(handle, nullptr);
    quarvel_lib::io_file_read(handle, 0, 1000);
    const auto* buffer = handle->pBuffer;
    // The capacity is in bytes: 1000 values of two bytes each.
    EXPECT_EQ(handle->nBufferCapacity, 2000u);
    EXPECT_EQ(quarvel_lib::io_file_read(handle, 100, 10), counting_floats(50, 10));
    // The smaller read must reuse the buffer at the same address, without shrinking or replacing
    // it.
    EXPECT_EQ(handle->pBuffer, buffer);
    EXPECT_EQ(handle->nBufferCapacity, 2000u);
    quarvel_lib::io_file_close(handle);
}

// A large read is served in pieces; 24-bit values make the piece borders fall
// anywhere, and every value must still come out at its own place.
TEST(SyncReader, LargeReadsComeOutWhole) {
    test::TempDir folder;
    const int count = 1500000;  // 4.5 MB
    std::string bytes(7, 'H');
    // Runs upward from -8388608, the lowest 24-bit value, so neighbours differ and a shifted or
    // repeated piece shows up.
    for (int i = 0; i < count; ++i) bytes += test::stored_value(i - (1 << 23), 3);
    test::write_file(folder / "a.raw", bytes);
    auto* handle = quarvel_lib::io_file_open(folder / "a.raw", 3, 0);
    ASSERT_NE(handle, nullptr);
    // Different starts move the piece borders to other values.
    for (int first : {0, 1, 349524}) {
        const auto got = quarvel_lib::io_file_read(handle, 7 + 3 * first, count - first);
        for (int i = 0; i < count - first; ++i)
            ASSERT_EQ(got[i], static_cast<float>(first + i - (1 << 23)) * 0x1p-23f) << first << " " << i;
    }
    // Starting one value in, the full count runs three bytes past the end. The whole read must
    // fail, although nearly all of it could be served.
    EXPECT_THROW(quarvel_lib::io_file_read(handle, 7 + 3, count), NativeReadFailed);
    quarvel_lib::io_file_close(handle);
}

TEST(SyncReader, OpenFailuresGiveNoHandle) {
    test::TempDir folder;
    EXPECT_EQ(quarvel_lib::io_file_open(folder / "missing.raw", 2, 0), nullptr);
    // Closing a null handle must be harmless, so callers need no check after a failed open.
    quarvel_lib::io_file_close(nullptr);
}

// A read the system refuses (here: an unmapped address of the process's memory
// file) is reported, not served from stale memory.
TEST(SyncReader, SystemReadErrorIsReported) {
    auto* handle = quarvel_lib::io_file_open("/proc/self/mem", 2, 0);
    // The open has to succeed, otherwise the failure below would not come from the read.
    ASSERT_NE(handle, nullptr);
    EXPECT_THROW(quarvel_lib::io_file_read(handle, 0, 8), NativeReadFailed);
    quarvel_lib::io_file_close(handle);
}

}  // namespace
}  // namespace brellix
