#pragma once
// The places behind the file browser's bar of buttons, for the running system:
// the drives on Windows; the root, the home folder and the mounted volumes on
// Linux; the home folder and the volumes on macOS. The system is reached through
// a small interface, so every branch runs in tests.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brellix::dialogs {

struct DriveEntry {
    std::string path;   // the folder the button opens
    std::string label;  // the volume name shown on Windows
    bool operator==(const DriveEntry&) const = default;
};

class PlaceSystem {
public:
    virtual ~PlaceSystem() = default;
    // "Windows", "Linux", "Darwin", "iOS" or another name.
    virtual std::string system_name() const = 0;
    virtual std::string home_folder() const = 0;
    virtual bool is_folder(const std::string& path) const = 0;
    // The names of the folder's immediate subfolders (a link to a folder counts as
    // one) in the order the system lists them; nothing when it cannot be listed.
    virtual std::optional<std::vector<std::string>> subfolder_names(const std::string& folder) const = 0;
    // Windows: the mask of present drive letters (bit 0 = A) and a drive root's
    // volume name (empty when it cannot be read).
    virtual std::uint32_t logical_drives() const { return 0; }
    virtual std::string volume_name(const std::string& /*root*/) const { return {}; }
};

const PlaceSystem& current_place_system();

// The places of the running system, in bar order.
std::vector<DriveEntry> get_drives(const PlaceSystem& system = current_place_system());

// A drive button's caption: on Windows "C:\ (System)", elsewhere the path alone.
std::string drive_caption(const DriveEntry& drive, bool windows);
// The folder a drive button opens: on Windows the drive text with a backslash.
std::string drive_folder(const DriveEntry& drive, bool windows);

bool running_on_windows();

}  // namespace brellix::dialogs
