#include "platform/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace brellix {

namespace {

constexpr std::string_view kTemporaryPrefix = ".brellix-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kRandomLetters = 6;

[[noreturn]] void throw_errno(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

std::filesystem::path folder_of(const std::filesystem::path& target) {
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

std::string random_letters() {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 engine{std::random_device{}() ^
                                        static_cast<std::uint64_t>(::getpid()) << 32};
    std::string letters(kRandomLetters, 'A');
    for (char& c : letters) c = kAlphabet[engine() % (sizeof(kAlphabet) - 1)];
    return letters;
}

// The process number in a temporary name, or -1 for a name of another form.
long process_of_temporary_name(std::string_view name) {
    if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return -1;
    name.remove_prefix(kTemporaryPrefix.size());
    name.remove_suffix(kTemporarySuffix.size());
    const auto dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9 || name.size() - dash - 1 != kRandomLetters) return -1;
    long pid = 0;
    for (char c : name.substr(0, dash)) {
        if (c < '0' || c > '9') return -1;
        pid = pid * 10 + (c - '0');
    }
    for (char c : name.substr(dash + 1))
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return -1;
    return pid;
}

bool process_is_gone(long pid) { return pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH); }

// The names of the temporaries this process has made and not yet let go of. A
// temporary under this process's number but not among them was left by an
// earlier process that had the same number (in a sandbox every start may get
// the same one). Names only: a folder may be spelled in more than one way.
std::mutex own_temporaries_mutex;
std::set<std::string> own_temporaries;

// False when the name is one of them already.
bool note_own_temporary(const std::filesystem::path& path) {
    const std::lock_guard lock(own_temporaries_mutex);
    return own_temporaries.insert(path.filename().string()).second;
}

void forget_own_temporary(const std::filesystem::path& path) {
    const std::lock_guard lock(own_temporaries_mutex);
    own_temporaries.erase(path.filename().string());
}

bool is_own_temporary(const std::string& name) {
    const std::lock_guard lock(own_temporaries_mutex);
    return own_temporaries.contains(name);
}

// Whether the writer of the temporary `name` may still be at work: its process
// lives, and where that is this one, the file is one of its own.
bool writer_may_live(const std::string& name) {
    const long pid = process_of_temporary_name(name);
    if (pid == ::getpid()) return is_own_temporary(name);
    return !process_is_gone(pid);
}

std::mutex refusing_folder_mutex;
std::optional<std::filesystem::path> refusing_folder;

std::filesystem::path comparable_folder(const std::filesystem::path& folder) {
    return (folder / "").lexically_normal();
}

// EACCES for a change to `file` in the folder that tests made refuse changes, else 0.
int refused_change(const std::filesystem::path& file) {
    const std::lock_guard lock(refusing_folder_mutex);
    return refusing_folder && comparable_folder(folder_of(file)) == *refusing_folder ? EACCES : 0;
}

void remove_temporary(const std::filesystem::path& path) {
    if (refused_change(path) == 0) ::unlink(path.c_str());
    forget_own_temporary(path);
}

// Creates a new temporary file of this module's name form in `folder` and locks it:
// the lock tells later writers that it is in use. The descriptor, or -1 with the
// errno value in `error`.
int create_locked_temporary(const std::filesystem::path& folder, mode_t mode, std::filesystem::path& path, int& error) {
    const std::string head = std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder / (head + random_letters() + std::string(kTemporarySuffix));
        if (const int refused = refused_change(path); refused != 0) {
            error = refused;
            return -1;
        }
        // Noted before it exists, so that no clean-up in this process takes it
        // for a left one before it is locked.
        if (!note_own_temporary(path)) continue;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            (void)::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        const int open_error = errno;
        forget_own_temporary(path);
        if (open_error != EEXIST) {
            error = open_error;
            return -1;
        }
    }
    error = EEXIST;
    return -1;
}

// Where neither a rename that refuses to replace nor a link is left, the only way
// to give a whole file a name is a look at the name and a plain rename right
// after it. A file that another process makes under that very name between the
// two calls would be replaced: the names moved to are this program's own, and
// the two calls follow each other at once.
int rename_where_no_name_is(const std::filesystem::path& from, const std::filesystem::path& to) {
    struct stat existing {};
    if (::lstat(to.c_str(), &existing) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void sync_folder_of(const std::filesystem::path& file) {
    // Makes a rename durable; a failure here loses nothing already written.
    const int folder_fd = ::open(folder_of(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd >= 0) {
        (void)::fsync(folder_fd);
        ::close(folder_fd);
    }
}

}  // namespace

// Output buffer over the temporary file's descriptor. Remembers the first write
// error, which commit() reports.
class AtomicFileWriter::Buffer : public std::streambuf {
public:
    explicit Buffer(int fd) : fd_(fd), data_(1 << 16) { setp(data_.data(), data_.data() + data_.size()); }
    ~Buffer() override { close_quietly(); }

    int fd() const { return fd_; }
    int error() const { return error_; }

    // Writes out what is buffered; false on failure (error() says why).
    bool drain() {
        const char* p = pbase();
        while (p < pptr()) {
            const ssize_t n = ::write(fd_, p, static_cast<std::size_t>(pptr() - p));
            if (n < 0) {
                if (errno == EINTR) continue;
                error_ = error_ != 0 ? error_ : errno;
                break;
            }
            p += n;
        }
        setp(data_.data(), data_.data() + data_.size());
        return error_ == 0;
    }

    // Closes the descriptor; the close error counts as a write error (NFS reports there).
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        if (fd >= 0 && ::close(fd) != 0 && error_ == 0) error_ = errno;
        return error_ == 0;
    }
    void close_quietly() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

protected:
    int_type overflow(int_type c) override {
        if (fd_ < 0 || !drain()) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize count) override {
        if (fd_ < 0) return 0;
        if (count <= epptr() - pptr()) {
            std::char_traits<char>::copy(pptr(), s, static_cast<std::size_t>(count));
            pbump(static_cast<int>(count));
            return count;
        }
        if (!drain()) return 0;
        // Large pieces go straight to the file.
        std::streamsize done = 0;
        while (done < count) {
            const ssize_t n = ::write(fd_, s + done, static_cast<std::size_t>(count - done));
            if (n < 0) {
                if (errno == EINTR) continue;
                error_ = errno;
                return done;
            }
            done += n;
        }
        return count;
    }
    int sync() override { return fd_ >= 0 && drain() ? 0 : -1; }

private:
    int fd_;
    int error_ = 0;
    std::vector<char> data_;
};

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target, mode_t new_file_mode) : target_(std::move(target)) {
    const std::filesystem::path folder = folder_of(target_);
    remove_stale_temporaries(folder);
    int error = 0;
    const int fd = create_locked_temporary(folder, new_file_mode, temporary_path_, error);
    if (fd < 0) throw_errno(error, "cannot create a temporary file beside " + target_.string());
    buffer_ = std::make_unique<Buffer>(fd);
    stream_ = std::make_unique<std::ostream>(buffer_.get());
}

AtomicFileWriter::~AtomicFileWriter() {
    if (committed_) return;
    buffer_->close_quietly();
    remove_temporary(temporary_path_);
}

std::ostream& AtomicFileWriter::stream() { return *stream_; }

void AtomicFileWriter::write(std::string_view bytes) { stream_->write(bytes.data(), static_cast<std::streamsize>(bytes.size())); }

int AtomicFileWriter::fd() const { return buffer_->fd(); }

int AtomicFileWriter::write_error() const { return buffer_->error(); }

void AtomicFileWriter::fail(int error, const std::string& what) {
    buffer_->close_quietly();
    remove_temporary(temporary_path_);
    committed_ = true;  // nothing left to clean up
    throw_errno(error, what);
}

void AtomicFileWriter::complete_temporary(bool keep_replaced_mode) {
    if (committed_) throw std::logic_error("AtomicFileWriter used after commit");
    if (buffer_->fd() < 0) return;  // completed by an earlier attempt
    stream_->flush();
    if (!buffer_->drain()) fail(buffer_->error(), "cannot write " + target_.string());
    struct stat existing {};
    if (keep_replaced_mode && ::lstat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        (void)::fchmod(buffer_->fd(), existing.st_mode & 07777);
    if (::fsync(buffer_->fd()) != 0) fail(errno, "cannot write " + target_.string());
    if (!buffer_->close()) fail(buffer_->error(), "cannot write " + target_.string());
}

void AtomicFileWriter::sync_folder() const { sync_folder_of(target_); }

void AtomicFileWriter::commit() {
    complete_temporary(true);
    if (const int refused = refused_change(target_); refused != 0) fail(refused, "cannot replace " + target_.string());
    if (::rename(temporary_path_.c_str(), target_.c_str()) != 0) fail(errno, "cannot replace " + target_.string());
    committed_ = true;
    forget_own_temporary(temporary_path_);
    sync_folder();
}

bool AtomicFileWriter::commit_as_new(const std::filesystem::path& target) {
    target_ = target;
    // A new file: the mode it was created with, never that of a file whose name
    // it avoids.
    complete_temporary(false);
    if (const int error = rename_without_replacing(temporary_path_, target_); error != 0) {
        if (error == EEXIST) return false;
        fail(error, "cannot write " + target_.string());
    }
    committed_ = true;
    forget_own_temporary(temporary_path_);
    sync_folder();
    return true;
}

void replace_file_atomically(const std::filesystem::path& path, std::string_view text, mode_t new_file_mode) {
    AtomicFileWriter file(path, new_file_mode);
    file.write(text);
    file.commit();
}

void replace_private_file_atomically(const std::filesystem::path& path, std::string_view text) {
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) && (existing.st_mode & 077) != 0)
        (void)::chmod(path.c_str(), existing.st_mode & 0700);
    replace_file_atomically(path, text, 0600);
}

namespace {

int system_rename_noreplace(const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

std::mutex move_calls_mutex;
NoReplaceMoveCalls move_calls{system_rename_noreplace, ::link};

NoReplaceMoveCalls current_move_calls() {
    const std::lock_guard lock(move_calls_mutex);
    return move_calls;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes the name `path` only while it still names the file `kept`: a file that
// another process put at the name meanwhile stays.
void unlink_if_still(const std::filesystem::path& path, const struct stat& kept) {
    struct stat now {};
    if (::lstat(path.c_str(), &now) == 0 && same_file(now, kept)) ::unlink(path.c_str());
}

// The no-replace rename answers EINVAL both where the file system lacks the flag
// and where it refuses the new name (vfat and exFAT refuse a ':'). A rename of a
// new file of our own between two names of our own form tells the two apart.
bool folder_takes_no_replace_rename(const std::filesystem::path& folder, const NoReplaceMoveCalls& calls) {
    std::filesystem::path probe;
    int error = 0;
    const int fd = create_locked_temporary(folder, 0600, probe, error);
    if (fd < 0) return false;
    std::filesystem::path renamed;
    do renamed = folder / (std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" + random_letters() +
                           std::string(kTemporarySuffix));
    while (!note_own_temporary(renamed));
    const bool takes = calls.rename_noreplace(probe.c_str(), renamed.c_str()) == 0;
    ::unlink((takes ? renamed : probe).c_str());
    ::close(fd);
    forget_own_temporary(probe);
    forget_own_temporary(renamed);
    return takes;
}

// Where the file system takes neither the no-replace rename nor links: a plain
// rename right after a look finds the name free. The file moved is then compared
// with the one looked at before (`original`): one that another process put at the
// old name in the moment between goes back there, and the answer is ENOENT, as
// the file to move is no longer there.
int rename_after_look(const std::filesystem::path& from, const std::filesystem::path& to, const struct stat& original) {
    if (const int error = rename_where_no_name_is(from, to); error != 0) return error;
    struct stat moved {};
    if (::lstat(to.c_str(), &moved) != 0 || same_file(moved, original)) return 0;
    (void)rename_where_no_name_is(to, from);
    return ENOENT;
}

}  // namespace

int rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (const int refused = std::max(refused_change(from), refused_change(to)); refused != 0) return refused;
    struct stat original {};
    if (::lstat(from.c_str(), &original) != 0) return errno;
    const NoReplaceMoveCalls calls = current_move_calls();
    if (calls.rename_noreplace(from.c_str(), to.c_str()) == 0) return 0;
    const int rename_error = errno;
    if (rename_error != EINVAL && rename_error != ENOSYS) return rename_error;
    if (rename_error == EINVAL && folder_takes_no_replace_rename(folder_of(to), calls)) return EINVAL;  // the name
    // A file system without the flag: a hard link is created only where no name is.
    if (calls.link(from.c_str(), to.c_str()) == 0) {
        struct stat linked {};
        if (::lstat(to.c_str(), &linked) == 0) unlink_if_still(from, linked);
        return 0;
    }
    // Some network and FUSE file systems refuse links too.
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return errno;
    return rename_after_look(from, to, original);
}

void set_no_replace_move_calls_for_testing(std::optional<NoReplaceMoveCalls> calls) {
    const std::lock_guard lock(move_calls_mutex);
    move_calls = calls.value_or(NoReplaceMoveCalls{system_rename_noreplace, ::link});
}

bool is_atomic_writer_temporary_name(std::string_view file_name) { return process_of_temporary_name(file_name) >= 0; }

std::size_t remove_stale_temporaries(const std::filesystem::path& folder) {
    const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd < 0) return 0;
    DIR* listing = ::fdopendir(folder_fd);
    if (listing == nullptr) {
        ::close(folder_fd);
        return 0;
    }
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(listing))
        if (process_of_temporary_name(entry->d_name) >= 0) candidates.emplace_back(entry->d_name);
    std::size_t removed = 0;
    const uid_t user = ::geteuid();
    for (const std::string& name : candidates) {
        if (writer_may_live(name)) continue;
        const int fd = ::openat(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat status {};
        // Only the user's own files: a shared folder may hold other users' writers.
        const bool unlocked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (unlocked && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == user &&
            refused_change(folder / name) == 0)
            if (::unlinkat(folder_fd, name.c_str(), 0) == 0) ++removed;
        ::close(fd);
    }
    ::closedir(listing);  // closes folder_fd too
    return removed;
}

void set_folder_refusing_changes_for_testing(std::optional<std::filesystem::path> folder) {
    const std::lock_guard lock(refusing_folder_mutex);
    refusing_folder = folder ? std::optional(comparable_folder(*folder)) : std::nullopt;
}

}  // namespace brellix
