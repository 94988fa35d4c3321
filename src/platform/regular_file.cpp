#include "platform/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace brellix {

int open_regular_file(const std::filesystem::path& path, int& reason) {
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer; O_NOCTTY:
    // a terminal at the name never becomes ours.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        reason = errno;
        return -1;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        reason = errno;
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        reason = S_ISDIR(status.st_mode) ? EISDIR : kNotARegularFile;
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    reason = 0;
    return fd;
}

std::string open_failure_text(int reason) {
    return reason == kNotARegularFile ? "Not a regular file" : std::strerror(reason);
}

class RegularFileStream::Buffer : public std::streambuf {
public:
    Buffer(int fd, std::istream& owner) : fd_(fd), owner_(owner), bytes_(1 << 16) {}
    ~Buffer() override { close(); }

    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        setg(nullptr, nullptr, nullptr);
    }

protected:
    int_type underflow() override {
        if (gptr() != nullptr && gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (fd_ < 0) return traits_type::eof();
        while (true) {
            const ssize_t got = ::read(fd_, bytes_.data(), bytes_.size());
            if (got > 0) {
                setg(bytes_.data(), bytes_.data(), bytes_.data() + got);
                return traits_type::to_int_type(*gptr());
            }
            if (got == 0) return traits_type::eof();
            // The stream goes bad, also when it is read through rdbuf() by another
            // stream, which would take this for the end of the file.
            if (errno != EINTR) {
                owner_.setstate(std::ios::badbit);
                return traits_type::eof();
            }
        }
    }

private:
    int fd_;
    std::istream& owner_;
    std::vector<char> bytes_;
};

RegularFileStream::RegularFileStream(const std::filesystem::path& path) : std::istream(nullptr) {
    const int fd = open_regular_file(path, reason_);
    if (fd < 0) {
        setstate(std::ios::failbit);
        return;
    }
    buffer_ = std::make_unique<Buffer>(fd, *this);
    rdbuf(buffer_.get());
}

RegularFileStream::~RegularFileStream() { rdbuf(nullptr); }

void RegularFileStream::close() {
    if (buffer_) buffer_->close();
}

}  // namespace brellix
