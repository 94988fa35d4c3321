#pragma once
// The logs' audio clips: files in the folder "logbook_recordings" of the per-user
// folder, named in a log by their bare file name. A name from the logbook file is
// outside input: anything but a bare file name (a folder part, "..", an absolute
// path) counts as no clip, so a log can never open or delete a file elsewhere.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "logbook/log_entry.h"
#include "platform/outcome.h"

namespace brellix {

// True when the log names a clip that may be used.
bool has_clip(const LogEntry& log);

// The clip's place in `folder`, or nothing when the log names no usable clip.
std::optional<std::filesystem::path> clip_path(const std::filesystem::path& folder, const LogText& recording);

// Copies `source` into `folder` as the clip `wanted_name`. The copy never
// replaces another clip: when a different file of that name is there, the clip
// gets a free name ("name-2.wav", ...); a file with the same content, or the source
// itself, is used as it is. Answers the clip's name, and whether a file was made.
struct ClipCopy {
    std::string name;
    bool created = false;
};
Outcome<ClipCopy> copy_clip_into(const std::filesystem::path& folder, const std::filesystem::path& source,
                                 const std::string& wanted_name);

// Removes a clip file (only a regular file); failures go to the debug output.
void delete_clip_file(const std::filesystem::path& clip);

// Opens a clip in the system's player, or shows it in the file manager; started
// without a shell and not waited for. Tests put a recorder in its place.
class ClipOpener {
public:
    virtual ~ClipOpener() = default;
    virtual void open(const std::filesystem::path& clip) = 0;
    virtual void show_in_file_manager(const std::filesystem::path& clip) = 0;
};

// The opener of this system (osapi_shell's open_generic and open_file_browser).
ClipOpener& system_clip_opener();

}  // namespace brellix
