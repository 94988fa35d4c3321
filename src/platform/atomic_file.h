#pragma once
// Replacing a file so that its name only ever holds the complete old content or the
// complete new content, whatever happens meanwhile (an error, a kill, a power loss).
//
// Every file the program writes goes through AtomicFileWriter:
//   AtomicFileWriter file(path);          // creates the temporary file beside `path`
//   file.stream() << ...;                 // or file.write(bytes), or write to file.fd()
//   file.commit();                        // flush, fsync, rename over `path`, fsync the folder
// A writer destroyed without commit() removes its temporary file and leaves `path`
// untouched. Libraries that insist on writing by name (image encoders) may write to
// temporary_path() and then call commit(); nothing else is ever written by name.
//
// The temporary file is created exclusively (O_EXCL, so never through a symbolic
// link) in the target's folder under a short name of its own, ".brellix-PID-XXXXXX.tmp",
// so a target name near the 255-byte limit still works. The writer holds a lock on
// it while it lives; temporaries of writers that were killed (unlocked, their process
// gone) are removed by the next writer into the same folder. A writer whose file is
// the only copy of what it holds (a recording) says so: its temporary is named
// ".brellix-PID-XXXXXX.kept.NAME.tmp" after the target's name, no clean-up ever
// removes it, and take_left_kept_temporaries hands it over once its writer is gone.
// A replaced file keeps its permission bits; a new one (and every file of
// commit_as_new) gets `new_file_mode` less the umask (0600 for files that hold
// secrets). A symbolic link at the target name is replaced by the file, never
// followed.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace brellix {

// What becomes of a writer's temporary file when the writer is killed before it
// finishes (a crash, the OOM killer, a power cut).
enum class WhenLeft {
    // A new version of a file, whose old version stays whole: of no use, removed
    // by the next writer into the folder.
    removed,
    // The only copy of what was written (a recording cut short): never removed.
    kept,
};

class AtomicFileWriter {
public:
    // Throws std::system_error when the temporary file cannot be created (no write
    // access to the folder, folder missing).
    explicit AtomicFileWriter(std::filesystem::path target, mode_t new_file_mode = 0666,
                              WhenLeft when_left = WhenLeft::removed);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Buffered output to the temporary file; errors surface at commit().
    std::ostream& stream();
    void write(std::string_view bytes);

    // Makes the written content the file at the target name. Throws
    // std::system_error; the target is then unchanged and the temporary file gone.
    // Nothing may be written after commit.
    void commit();
    // Like commit(), but under `target` and never over anything already there:
    // answers false when the name is taken (the writer then stays ready for another
    // name). For files whose name was chosen as free and must stay unique; the
    // file is a new one, with a new file's mode, whatever a file of the name it
    // avoided has. The name is taken as rename_without_replacing takes it, so
    // EINVAL (thrown) says that the folder refuses that name.
    bool commit_as_new(const std::filesystem::path& target);

    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporary_path() const { return temporary_path_; }
    // The temporary file's descriptor (-1 after commit); for writers that need one.
    int fd() const;
    // The errno value of the first failed write through stream() or write(), else
    // 0: a stream only goes bad, this says why (a full disk: ENOSPC).
    int write_error() const;

private:
    class Buffer;
    // Flushes, keeps a replaced file's mode where asked, syncs and closes the
    // temporary file.
    void complete_temporary(bool keep_replaced_mode);
    void sync_folder() const;
    [[noreturn]] void fail(int error, const std::string& what);

    std::filesystem::path target_;
    std::filesystem::path temporary_path_;
    std::unique_ptr<Buffer> buffer_;
    std::unique_ptr<std::ostream> stream_;
    bool committed_ = false;
};

// Writes `text` as the whole new content of `path` through AtomicFileWriter.
void replace_file_atomically(const std::filesystem::path& path, std::string_view text, mode_t new_file_mode = 0666);

// The same for files that hold the user's identity: a new file is made 0600, an
// older one with wider access is narrowed to its owner first (a symbolic link at
// the name is replaced, its target untouched).
void replace_private_file_atomically(const std::filesystem::path& path, std::string_view text);

// Renames `from` to `to` within one folder only when no file (nor symbolic link)
// has the name `to`; 0, or the errno value of the failure: EEXIST when the name
// is taken, ENAMETOOLONG when it is too long, EINVAL when the folder's file system
// refuses the name (vfat and exFAT refuse a ':'), whatever errno the file system
// said that with: a move that fails while the file is still in its place, in a
// folder that takes moves between names of this module's own, failed for its
// name. Never replaces anything, whatever another process does meanwhile. Where
// the file system has no rename that refuses to replace, a hard link is made and
// the old name removed. Where it has no links either, the file is renamed once a
// look finds the name free; only a file made under that very name in the moment
// between the look and the rename would be replaced, which no call of such a file
// system can prevent. The file is never copied, so the move takes no longer for a
// large file. A file that another process put at the old name meanwhile is not
// moved (it stays, or goes back there): the answer is then ENOENT.
int rename_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to);

// The calls rename_without_replacing makes, each 0 or -1 with errno: the rename
// that refuses to replace, the hard link, and the plain rename of the last way.
// Tests put in ones that answer as some file systems do, nothing for the system's
// own.
struct NoReplaceMoveCalls {
    int (*rename_noreplace)(const char* from, const char* to);
    int (*link)(const char* from, const char* to);
    int (*rename)(const char* from, const char* to) = ::rename;
};
void set_no_replace_move_calls_for_testing(std::optional<NoReplaceMoveCalls> calls);

// True for a name that AtomicFileWriter gives its temporary files.
bool is_atomic_writer_temporary_name(std::string_view file_name);

// Removes the temporary files in `folder` that writers killed before they finished
// left behind: names of our own form, the user's own, not locked, and whose process
// is gone (one under this process's number that this process did not make was
// left by an earlier process of that number). A file whose process lives stays,
// however old, and so does every kept one (WhenLeft::kept), and every one that
// holds a WAV file (a clip of an earlier build's recorder, named before kept
// temporaries were). Answers how many were removed; errors are passed over.
std::size_t remove_stale_temporaries(const std::filesystem::path& folder);

// A kept temporary file whose writer is gone, open for reading and writing and
// locked while this lives, so that no other program takes it meanwhile.
class LeftKeptFile {
public:
    LeftKeptFile(std::filesystem::path path, std::string target_name, int fd);
    ~LeftKeptFile();
    LeftKeptFile(LeftKeptFile&& other) noexcept;
    LeftKeptFile& operator=(LeftKeptFile&& other) noexcept;
    LeftKeptFile(const LeftKeptFile&) = delete;
    LeftKeptFile& operator=(const LeftKeptFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The file name of the target it was written for; empty where the temporary's
    // name could not carry it.
    const std::string& target_name() const { return target_name_; }
    int fd() const { return fd_; }

private:
    std::filesystem::path path_;
    std::string target_name_;
    int fd_ = -1;
};

// The kept temporaries in `folder` that writers killed before they finished left
// behind, by the rules of remove_stale_temporaries, with the plain ones that hold
// a WAV file; those of writers at work (a second instance of the program
// recording now) are not among them.
std::vector<LeftKeptFile> take_left_kept_temporaries(const std::filesystem::path& folder);

// Tests of a folder that lost its write access while a file was written in it
// (no folder refuses root, who runs the tests): from now on, creating, renaming
// and removing files in `folder` through this module fail with EACCES, as the
// system refuses them there, until it is called with none.
void set_folder_refusing_changes_for_testing(std::optional<std::filesystem::path> folder);

}  // namespace brellix
