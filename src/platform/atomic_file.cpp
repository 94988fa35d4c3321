#include "platform/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <utility>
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

constexpr std::string_view kKeptMark = ".kept";
// A target name longer than this is not carried in a kept temporary's name, which
// must stay within the 255 bytes of a file name.
constexpr std::size_t kMostCarriedNameBytes = 160;

// What a temporary's name says: the writer's process and, for a kept one, the
// name of its target.
struct TemporaryName {
    long pid = -1;
    bool kept = false;
    std::string target_name;
};

bool is_letter_or_digit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Only names that any file system takes are carried: the temporary must be
// creatable wherever its target is.
bool can_carry(std::string_view name) {
    if (name.empty() || name.size() > kMostCarriedNameBytes || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return is_letter_or_digit(c) || c == '_' || c == '-' || c == '.' || c == '+'; });
}

// The temporary's name after the random letters.
std::string temporary_name_end(WhenLeft when_left, const std::filesystem::path& target) {
    if (when_left == WhenLeft::removed) return std::string(kTemporarySuffix);
    const std::string name = target.filename().string();
    return std::string(kKeptMark) + (can_carry(name) ? "." + name : std::string()) + std::string(kTemporarySuffix);
}

std::optional<TemporaryName> parse_temporary_name(std::string_view name) {
    if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return std::nullopt;
    name.remove_prefix(kTemporaryPrefix.size());
    name.remove_suffix(kTemporarySuffix.size());
    const auto dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9 || name.size() < dash + 1 + kRandomLetters)
        return std::nullopt;
    TemporaryName parsed;
    parsed.pid = 0;
    for (char c : name.substr(0, dash)) {
        if (c < '0' || c > '9') return std::nullopt;
        parsed.pid = parsed.pid * 10 + (c - '0');
    }
    const std::string_view letters = name.substr(dash + 1, kRandomLetters);
    if (!std::all_of(letters.begin(), letters.end(), is_letter_or_digit)) return std::nullopt;
    std::string_view rest = name.substr(dash + 1 + kRandomLetters);
    if (rest.empty()) return parsed;
    if (!rest.starts_with(kKeptMark)) return std::nullopt;
    rest.remove_prefix(kKeptMark.size());
    parsed.kept = true;
    if (rest.empty()) return parsed;
    if (rest.front() != '.' || !can_carry(rest.substr(1))) return std::nullopt;
    parsed.target_name = std::string(rest.substr(1));
    return parsed;
}

// The process number in a temporary name, or -1 for a name of another form.
long process_of_temporary_name(std::string_view name) {
    const auto parsed = parse_temporary_name(name);
    return parsed ? parsed->pid : -1;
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
int create_locked_temporary(const std::filesystem::path& folder, mode_t mode, std::filesystem::path& path, int& error,
                            const std::string& name_end = std::string(kTemporarySuffix)) {
    const std::string head = std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder / (head + random_letters() + name_end);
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

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target, mode_t new_file_mode, WhenLeft when_left)
    : target_(std::move(target)) {
    const std::filesystem::path folder = folder_of(target_);
    remove_stale_temporaries(folder);
    int error = 0;
    const int fd =
        create_locked_temporary(folder, new_file_mode, temporary_path_, error, temporary_name_end(when_left, target_));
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

const NoReplaceMoveCalls system_move_calls{system_rename_noreplace, ::link, ::rename};

std::mutex move_calls_mutex;
NoReplaceMoveCalls move_calls = system_move_calls;

NoReplaceMoveCalls current_move_calls() {
    const std::lock_guard lock(move_calls_mutex);
    return move_calls;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `path` still names the file `original`.
bool still_names(const std::filesystem::path& path, const struct stat& original) {
    struct stat now {};
    return ::lstat(path.c_str(), &now) == 0 && same_file(now, original);
}

// Removes the name `path` only while it still names the file `kept`: a file that
// another process put at the name meanwhile stays.
void unlink_if_still(const std::filesystem::path& path, const struct stat& kept) {
    if (still_names(path, kept)) ::unlink(path.c_str());
}

// A new name of this module's own form in `folder`, noted as this process's own.
std::filesystem::path own_temporary_name(const std::filesystem::path& folder) {
    std::filesystem::path name;
    do name = folder / (std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" + random_letters() +
                        std::string(kTemporarySuffix));
    while (!note_own_temporary(name));
    return name;
}

// A new file of our own in `folder` and a free name of our own beside it, for
// finding out what the folder's file system takes; both go with it.
class MoveProbe {
public:
    explicit MoveProbe(const std::filesystem::path& folder) {
        int error = 0;
        fd_ = create_locked_temporary(folder, 0600, file_, error);
        if (fd_ >= 0) renamed_ = own_temporary_name(folder);
    }
    ~MoveProbe() {
        if (fd_ < 0) return;
        ::unlink(file_.c_str());
        ::unlink(renamed_.c_str());
        ::close(fd_);
        forget_own_temporary(file_);
        forget_own_temporary(renamed_);
    }
    MoveProbe(const MoveProbe&) = delete;
    MoveProbe& operator=(const MoveProbe&) = delete;

    bool made() const { return fd_ >= 0; }
    const std::filesystem::path& file() const { return file_; }
    const std::filesystem::path& renamed() const { return renamed_; }

private:
    int fd_ = -1;
    std::filesystem::path file_;
    std::filesystem::path renamed_;
};

// The no-replace rename answers EINVAL both where the file system lacks the flag
// and where it refuses the new name (vfat and exFAT refuse a ':'). A rename of a
// new file of our own between two names of our own form tells the two apart.
bool folder_takes_no_replace_rename(const std::filesystem::path& folder, const NoReplaceMoveCalls& calls) {
    const MoveProbe probe(folder);
    return probe.made() && calls.rename_noreplace(probe.file().c_str(), probe.renamed().c_str()) == 0;
}

// Where neither a rename that refuses to replace nor a link is left, the only way
// to give a whole file a name is a look at the name and a plain rename right
// after it. A file that another process makes under that very name between the
// two calls would be replaced: the names moved to are this program's own, and
// the two calls follow each other at once.
int rename_where_no_name_is(const std::filesystem::path& from, const std::filesystem::path& to,
                            const NoReplaceMoveCalls& calls) {
    struct stat existing {};
    if (::lstat(to.c_str(), &existing) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return calls.rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Where the file system takes neither the no-replace rename nor links: a plain
// rename right after a look finds the name free. The file moved is then compared
// with the one looked at before (`original`): one that another process put at the
// old name in the moment between goes back there, and the answer is ENOENT, as
// the file to move is no longer there.
int rename_after_look(const std::filesystem::path& from, const std::filesystem::path& to, const struct stat& original,
                      const NoReplaceMoveCalls& calls) {
    if (const int error = rename_where_no_name_is(from, to, calls); error != 0) return error;
    struct stat moved {};
    if (::lstat(to.c_str(), &moved) != 0 || same_file(moved, original)) return 0;
    (void)rename_where_no_name_is(to, from, calls);
    return ENOENT;
}

// The ways of rename_without_replacing, first to last; 0 or the errno value of
// the way that failed.
int move_by_the_ways(const std::filesystem::path& from, const std::filesystem::path& to, const struct stat& original,
                     const NoReplaceMoveCalls& calls) {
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
    return rename_after_look(from, to, original, calls);
}

// Whether the folder takes a move between two names of this module's own by the
// same ways: then a move that failed there failed for its name.
bool folder_takes_moves(const std::filesystem::path& folder, const NoReplaceMoveCalls& calls) {
    const MoveProbe probe(folder);
    struct stat original {};
    return probe.made() && ::lstat(probe.file().c_str(), &original) == 0 &&
           move_by_the_ways(probe.file(), probe.renamed(), original, calls) == 0;
}

}  // namespace

int rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (const int refused = std::max(refused_change(from), refused_change(to)); refused != 0) return refused;
    // Held open while the ways are tried: some FUSE file systems (exFAT) number a
    // file anew whenever nothing holds it, and the file is told by its number.
    const int held = ::open(from.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (held < 0) return errno;
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{held};
    struct stat original {};
    if (::fstat(held, &original) != 0) return errno;
    const NoReplaceMoveCalls calls = current_move_calls();
    const int error = move_by_the_ways(from, to, original, calls);
    if (error == 0 || error == EEXIST || error == ENAMETOOLONG) return error;
    // File systems say that they refuse a name in many words (exFAT through FUSE:
    // ENOENT for a ':'). The file gone from its place is not the name's fault.
    if (!still_names(from, original)) return ENOENT;
    return folder_takes_moves(folder_of(to), calls) ? EINVAL : error;
}

void set_no_replace_move_calls_for_testing(std::optional<NoReplaceMoveCalls> calls) {
    const std::lock_guard lock(move_calls_mutex);
    move_calls = calls.value_or(system_move_calls);
}

bool is_atomic_writer_temporary_name(std::string_view file_name) { return process_of_temporary_name(file_name) >= 0; }

namespace {

// A WAV file: what the recorder of earlier builds left under a plain temporary's
// name when a kill cut a clip short. Such a file is the only copy of what the
// user listened to, so it counts as kept whatever its name says.
bool holds_wav_file(int fd) {
    char head[12];
    if (::pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head)) return false;
    return (std::memcmp(head, "RIFF", 4) == 0 || std::memcmp(head, "RF64", 4) == 0) && std::memcmp(head + 8, "WAVE", 4) == 0;
}

// The temporaries in `folder` whose writers are gone, each opened with `open_flags`
// and locked, of the user's own, and of the kind asked for; `found` gets each
// with its descriptor, which it keeps (answering true) or leaves to be closed.
void for_left_temporaries(const std::filesystem::path& folder, bool kept, int open_flags,
                          const std::function<bool(int folder_fd, const std::string& name, const TemporaryName& parsed,
                                                   int fd)>& found) {
    const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd < 0) return;
    DIR* listing = ::fdopendir(folder_fd);
    if (listing == nullptr) {
        ::close(folder_fd);
        return;
    }
    std::vector<std::pair<std::string, TemporaryName>> candidates;
    while (const dirent* entry = ::readdir(listing))
        if (auto parsed = parse_temporary_name(entry->d_name); parsed && (parsed->kept == kept || kept))
            candidates.emplace_back(entry->d_name, std::move(*parsed));
    const uid_t user = ::geteuid();
    for (const auto& [name, parsed] : candidates) {
        if (writer_may_live(name)) continue;
        const int fd = ::openat(folder_fd, name.c_str(), open_flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat status {};
        // Only the user's own files: a shared folder may hold other users' writers.
        const bool unlocked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        const bool ours = unlocked && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == user;
        const bool of_the_kind = ours && (parsed.kept || holds_wav_file(fd) == kept);
        if (!of_the_kind || !found(folder_fd, name, parsed, fd)) ::close(fd);
    }
    ::closedir(listing);  // closes folder_fd too
}

}  // namespace

std::size_t remove_stale_temporaries(const std::filesystem::path& folder) {
    std::size_t removed = 0;
    for_left_temporaries(folder, false, O_RDONLY,
                         [&](int folder_fd, const std::string& name, const TemporaryName&, int) {
                             if (refused_change(folder / name) == 0 && ::unlinkat(folder_fd, name.c_str(), 0) == 0)
                                 ++removed;
                             return false;
                         });
    return removed;
}

LeftKeptFile::LeftKeptFile(std::filesystem::path path, std::string target_name, int fd)
    : path_(std::move(path)), target_name_(std::move(target_name)), fd_(fd) {}

LeftKeptFile::~LeftKeptFile() {
    if (fd_ >= 0) ::close(fd_);
}

LeftKeptFile::LeftKeptFile(LeftKeptFile&& other) noexcept
    : path_(std::move(other.path_)), target_name_(std::move(other.target_name_)), fd_(std::exchange(other.fd_, -1)) {}

LeftKeptFile& LeftKeptFile::operator=(LeftKeptFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        path_ = std::move(other.path_);
        target_name_ = std::move(other.target_name_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

std::vector<LeftKeptFile> take_left_kept_temporaries(const std::filesystem::path& folder) {
    std::vector<LeftKeptFile> left;
    for_left_temporaries(folder, true, O_RDWR, [&](int, const std::string& name, const TemporaryName& parsed, int fd) {
        left.emplace_back(folder / name, parsed.target_name, fd);
        return true;
    });
    return left;
}

void set_folder_refusing_changes_for_testing(std::optional<std::filesystem::path> folder) {
    const std::lock_guard lock(refusing_folder_mutex);
    refusing_folder = folder ? std::optional(comparable_folder(*folder)) : std::nullopt;
}

}  // namespace brellix
