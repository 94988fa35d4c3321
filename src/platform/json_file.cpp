#include "platform/json_file.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/json_writer.h"

namespace brellix {

namespace {

[[noreturn]] void throw_errno(const std::string& what, int error) {
    throw std::system_error(error, std::generic_category(), what);
}

// Closes the descriptor and removes the temporary file unless it was committed.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& target) {
        static std::atomic<unsigned> counter{0};
        const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
        for (int attempt = 0; attempt < 100; ++attempt) {
            path_ = folder / ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                              std::to_string(counter.fetch_add(1)));
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0) return;
            if (errno != EEXIST) throw_errno("cannot create a temporary file beside " + target.string(), errno);
        }
        throw_errno("cannot create a temporary file beside " + target.string(), EEXIST);
    }
    ~TemporaryFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!committed_) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }
    void close_descriptor() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) throw_errno("cannot write " + path_.string(), errno);
    }
    void commit() { committed_ = true; }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace

nlohmann::ordered_json read_json_file(const std::filesystem::path& path, JsonReadOptions options) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw_errno("cannot open " + path.string(), errno != 0 ? errno : EIO);
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) throw_errno("cannot read " + path.string(), EIO);
    return parse_json_text(content.view(), options);
}

void write_json_file(const std::filesystem::path& path, const nlohmann::ordered_json& value) {
    replace_file_atomically(path, json_text(value));
}

void replace_file_atomically(const std::filesystem::path& path, std::string_view text) {
    TemporaryFile temporary(path);
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(temporary.fd(), existing.st_mode & 07777);
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(temporary.fd(), text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw_errno("cannot write " + temporary.path().string(), errno);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(temporary.fd()) != 0) throw_errno("cannot write " + temporary.path().string(), errno);
    temporary.close_descriptor();
    if (::rename(temporary.path().c_str(), path.c_str()) != 0)
        throw_errno("cannot replace " + path.string(), errno);
    temporary.commit();
    // Make the rename itself durable; a failure here loses nothing already written.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd >= 0) {
        ::fsync(folder_fd);
        ::close(folder_fd);
    }
}

}  // namespace brellix
