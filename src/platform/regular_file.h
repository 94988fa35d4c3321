#pragma once
// Opening a file to read it, without waiting on whatever stands at its name:
// open() of a FIFO waits for a writer that may never come, and a device may
// never answer. Every reader of a user's store, a data file or a recording opens
// through here: non-blocking, then fstat on the open descriptor (no race with
// a rename between a check and the open), and only a regular file is taken.

#include <filesystem>
#include <istream>
#include <memory>
#include <string>

namespace brellix {

// A reason beside the errno values: a FIFO, device or socket at the name.
inline constexpr int kNotARegularFile = -1;

// A read-only descriptor of the regular file at `path`, blocking again, or -1
// with `reason` set: the errno value of the failed open, EISDIR for a folder,
// kNotARegularFile for anything else that is no regular file.
int open_regular_file(const std::filesystem::path& path, int& reason);

// The text of such a reason: the system's, "Not a regular file" for ours.
std::string open_failure_text(int reason);

// An input stream over a regular file opened as above; otherwise used like
// std::ifstream(path, std::ios::binary): `!stream` after a failed open, and
// reason() says why.
class RegularFileStream : public std::istream {
public:
    explicit RegularFileStream(const std::filesystem::path& path);
    ~RegularFileStream() override;
    RegularFileStream(const RegularFileStream&) = delete;
    RegularFileStream& operator=(const RegularFileStream&) = delete;

    // 0 once open, else why it is not.
    int reason() const { return reason_; }
    void close();

private:
    class Buffer;
    std::unique_ptr<Buffer> buffer_;
    int reason_ = 0;
};

}  // namespace brellix
