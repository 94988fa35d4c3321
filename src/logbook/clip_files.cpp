/*
 * Checks clip names, copies clips into a folder, deletes them and hands them to the system for
 * playing or showing. A name from a log becomes a path only through clip_path. Copying tries
 * numbered names until one is free or already holds the same content, and reports failures through
 * its Outcome, while deleting reports them only to the debug output.
 */
#include "logbook/clip_files.h"

#include <system_error>

#include "platform/atomic_file.h"
#include "platform/debug.h"
#include "model/data_loader.h"
#include "platform/osapi_shell.h"
#include "platform/regular_file.h"

namespace brellix {

// The empty folder is enough here: only the name is judged, and the disk is not asked whether the
// clip exists.
bool has_clip(const LogEntry& log) { return clip_path("", log.recording).has_value(); }

std::optional<std::filesystem::path> clip_path(const std::filesystem::path& folder, const LogText& recording) {
    // A clip name of another JSON type is no name.
    if (!recording.is_text() || !is_bare_file_name(recording.text())) return std::nullopt;
    return folder / recording.text();
}

namespace {

namespace fs = std::filesystem;

bool same_content(const fs::path& a, const fs::path& b) {
    std::error_code error;
    // Both calls share one error code. A size that cannot be read comes back as the largest
    // possible value, so one failure makes the sizes differ and two failures leave the error set.
    if (fs::file_size(a, error) != fs::file_size(b, error) || error) return false;
    RegularFileStream first(a), second(b);
    std::string block_a(1 << 16, '\0'), block_b(1 << 16, '\0');
    while (first && second) {
        first.read(block_a.data(), static_cast<std::streamsize>(block_a.size()));
        second.read(block_b.data(), static_cast<std::streamsize>(block_b.size()));
        if (first.gcount() != second.gcount() ||
            block_a.compare(0, static_cast<std::size_t>(first.gcount()), block_b, 0,
                            static_cast<std::size_t>(second.gcount())) != 0)
            return false;
    }
    // A read error also ends the loop, but without reaching the end of the file, and then the
    // files do not count as equal.
    return first.eof() && second.eof();
}

// "name.wav", then "name-2.wav", "name-3.wav", ...
std::string numbered_name(const std::string& name, int number) {
    if (number == 1) return name;
    const fs::path path(name);
    // Only the last extension is split off: "a.b.wav" with number 2 becomes "a.b-2.wav".
    return path.stem().string() + "-" + std::to_string(number) + path.extension().string();
}

}  // namespace

Outcome<ClipCopy> copy_clip_into(const fs::path& folder, const fs::path& source, const std::string& wanted_name) {
    const std::string failure = "Failed to copy " + source.string() + " to " + (folder / wanted_name).string();
    try {
        std::error_code error;
        for (int number = 1; number < 10000; ++number) {
            const std::string name = numbered_name(wanted_name, number);
            const fs::path target = folder / name;
            if (fs::exists(target, error)) {
                // Testing for the same file first spares reading a clip that is copied onto
                // itself. In both cases the existing name is reused with created false, so a
                // caller can tell that no file was added.
                if (fs::equivalent(source, target, error) || (fs::is_regular_file(target) && same_content(source, target)))
                    return Outcome<ClipCopy>::success(ClipCopy{name, false});
                continue;
            }
            RegularFileStream in(source);
            if (!in) return Outcome<ClipCopy>::failure(failure);
            AtomicFileWriter copy(target);
            std::string block(1 << 16, '\0');
            while (in) {
                in.read(block.data(), static_cast<std::streamsize>(block.size()));
                // The last block is usually shorter than the buffer, so only the bytes just read
                // are written.
                copy.write(std::string_view(block.data(), static_cast<std::size_t>(in.gcount())));
            }
            if (in.bad()) return Outcome<ClipCopy>::failure(failure);
            // Another writer may have taken the name meanwhile: then try the next one.
            if (copy.commit_as_new(target)) return Outcome<ClipCopy>::success(ClipCopy{name, true});
        }
    } catch (const std::exception&) {
    }
    // Reached when an exception was caught above or when all numbers up to 9999 were taken.
    return Outcome<ClipCopy>::failure(failure);
}

void delete_clip_file(const fs::path& clip) {
    std::error_code error;
    if (!fs::is_regular_file(clip, error)) return;
    // remove answers false without an error when the file has vanished since the check, and that
    // is reported as well.
    if (!fs::remove(clip, error) || error) debug_print("Deleting file " + clip.string() + " failed.");
}

namespace {

class SystemClipOpener final : public ClipOpener {
public:
    void open(const std::filesystem::path& clip) override { osapi_shell::open_generic(clip.string()); }
    void show_in_file_manager(const std::filesystem::path& clip) override {
        osapi_shell::open_file_browser(clip.string());
    }
};

}  // namespace

ClipOpener& system_clip_opener() {
    // Made on the first call and kept until the program ends, so the returned reference stays
    // valid for callers that hold it.
    static SystemClipOpener opener;
    return opener;
}

}  // namespace brellix
