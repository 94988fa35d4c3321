// Readers of the user's files open them without waiting on what stands at the
// name: only a regular file is read, a FIFO or a device is refused at once with
// a reason, whichever reader meets it.
#include "platform/regular_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "platform/json_file.h"
#include "platform/unreadable_file.h"
#include "support/temp_dir.h"
#include "support/watched_fifos.h"

namespace brellix {
namespace {

namespace fs = std::filesystem;

int open_reason(const fs::path& path) {
    int reason = 0;
    const int fd = open_regular_file(path, reason);
    if (fd >= 0) ::close(fd);
    return reason;
}

TEST(RegularFile, OnlyARegularFileOpensAndAFifoIsNeverWaitedOn) {
    test::TempDir folder;
    test::write_file(folder / "store", "0123456789");
    fs::create_directory(folder / "folder");
    fs::create_symlink("/dev/zero", folder / "endless");
    test::WatchedFifos fifo({folder / "fifo"});

    EXPECT_EQ(open_reason(folder / "store"), 0);
    EXPECT_EQ(open_reason(folder / "folder"), EISDIR);
    EXPECT_EQ(open_reason(folder / "missing"), ENOENT);
    EXPECT_EQ(open_reason(folder / "endless"), kNotARegularFile);
    EXPECT_EQ(open_reason("/dev/null"), kNotARegularFile);
    EXPECT_EQ(open_reason(folder / "fifo"), kNotARegularFile);
    EXPECT_EQ(open_failure_text(kNotARegularFile), "Not a regular file");
    EXPECT_EQ(open_failure_text(ENOENT), "No such file or directory");

    // Every way in: whole files, JSON files and streams.
    std::string content;
    EXPECT_EQ(read_file_bytes(folder / "fifo", content), kNotARegularFile);
    EXPECT_EQ(file_read_failure_text(kNotARegularFile), "Not a regular file");
    try {
        (void)read_json_file(folder / "fifo");
        ADD_FAILURE() << "read";
    } catch (const std::exception& error) {
        EXPECT_EQ(std::string(error.what()), "cannot read " + (folder / "fifo").string() + ": Not a regular file");
    }
    RegularFileStream stream(folder / "fifo");
    EXPECT_FALSE(stream);
    EXPECT_EQ(stream.reason(), kNotARegularFile);
    EXPECT_TRUE(fifo.released().empty()) << "a reader waited on the FIFO";
}

TEST(RegularFile, TheStreamReadsTheWholeFileAndGoesBadOnAReadError) {
    test::TempDir folder;
    std::string bytes;
    for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i * 7);
    test::write_file(folder / "store", bytes);
    RegularFileStream stream(folder / "store");
    ASSERT_TRUE(stream);
    std::ostringstream copy;
    copy << stream.rdbuf();
    EXPECT_EQ(copy.str(), bytes);
    EXPECT_FALSE(stream.bad());

    // A file whose reading fails (for root too): the stream says so, never "the end".
    fs::create_symlink("/proc/self/mem", folder / "broken");
    RegularFileStream broken(folder / "broken");
    ASSERT_TRUE(broken);
    std::ostringstream nothing;
    nothing << broken.rdbuf();
    EXPECT_TRUE(broken.bad());
}

}  // namespace
}  // namespace brellix
