/*
 * Builds the list of places for the browser's bar and turns each into a caption and a folder to
 * open. get_drives asks a PlaceSystem for its name and takes the branch for that name; the class
 * below answers from the real system, while another implementation can stand in for it. The
 * platform macros decide what the class can ask for, but the branch in get_drives is chosen at run
 * time. An unknown system name gives an empty list.
 */
#include "dialogs/file_places.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/os_platform.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace brellix::dialogs {

namespace fs = std::filesystem;

namespace {

class CurrentPlaceSystem final : public PlaceSystem {
public:
    std::string system_name() const override { return operating_system_name(); }
    std::string home_folder() const override {
#ifdef _WIN32
        const char* home = std::getenv("USERPROFILE");
#else
        const char* home = std::getenv("HOME");
#endif
        // An unset or empty variable falls back to the working folder, and if that cannot be read
        // either, the result is an empty string.
        if (home != nullptr && *home != '\0') return home;
        std::error_code error;
        return fs::current_path(error).string();
    }
    bool is_folder(const std::string& path) const override {
        std::error_code error;
        return fs::is_directory(fs::path(path), error);
    }
    std::optional<std::vector<std::string>> subfolder_names(const std::string& folder) const override {
        std::error_code error;
        fs::directory_iterator it(fs::path(folder), error);
        if (error) return std::nullopt;
        std::vector<std::string> names;
        for (; it != fs::directory_iterator(); it.increment(error)) {
            if (error) return std::nullopt;
            std::error_code kind_error;
            if (it->is_directory(kind_error)) names.push_back(it->path().filename().string());
        }
        return names;
    }
#ifdef _WIN32
    std::uint32_t logical_drives() const override { return static_cast<std::uint32_t>(GetLogicalDrives()); }
    std::string volume_name(const std::string& root) const override {
        // Zero-filled, so the name reads as empty when the call below fails without writing to it.
        wchar_t name[64] = {};
        const std::wstring wide_root = fs::path(root).wstring();
        GetVolumeInformationW(wide_root.c_str(), name, 64, nullptr, nullptr, nullptr, nullptr, 0);
        return fs::path(std::wstring(name)).string();
    }
#endif
};

// Adds one entry per subfolder, so a folder "usb" in "/media" becomes the path "/media/usb" with
// the label "usb". A place that is missing or cannot be listed adds nothing, and the rest of the
// bar is unaffected.
void add_mounted(const PlaceSystem& system, const std::string& place, std::vector<DriveEntry>& drives) {
    if (!system.is_folder(place)) return;
    const auto names = system.subfolder_names(place);
    if (!names) return;
    for (const std::string& name : *names) drives.push_back({place + "/" + name, name});
}

}  // namespace

const PlaceSystem& current_place_system() {
    // Created on first use and kept until the program ends, so the returned reference stays valid
    // for callers that hold it.
    static const CurrentPlaceSystem system;
    return system;
}

bool running_on_windows() {
#ifdef _WIN32
    return true;
#else
    return false;
#endif
}

std::vector<DriveEntry> get_drives(const PlaceSystem& system) {
    std::vector<DriveEntry> drives;
    const std::string name = system.system_name();
    if (name == kWindowsName) {
        std::uint32_t mask = system.logical_drives();
        // The letter and the mask advance together, so the lowest bit always belongs to the
        // current letter. A mask of 12 (binary 1100) skips A and B and considers C and D.
        for (char letter = 'A'; letter <= 'Z'; ++letter, mask >>= 1) {
            if ((mask & 1u) == 0) continue;
            const std::string drive = std::string(1, letter) + ":";
            // The volume query needs the root with its backslash, while the entry keeps the bare
            // "C:" that drive_caption and drive_folder extend.
            const std::string label = system.volume_name(drive + "\\");
            // A letter can be present without a readable volume, such as a card reader with no
            // card; it gets no button.
            if (system.is_folder(drive)) drives.push_back({drive, label});
        }
    } else if (name == kLinuxName) {
        drives.push_back({"/", "/"});
        drives.push_back({system.home_folder(), "~/"});
        add_mounted(system, "/mnt", drives);
        add_mounted(system, "/media", drives);
    } else if (name == kMacOsName || name == "iOS") {
        drives.push_back({system.home_folder(), "~/"});
        // Mounted volumes appear under /Volumes.
        add_mounted(system, "/Volumes", drives);
    }
    return drives;
}

std::string drive_caption(const DriveEntry& drive, bool windows) {
    if (windows) return drive.path + "\\ (" + drive.label + ")";
    return drive.path;
}

// The backslash matters: on Windows "C:" alone means the current folder of that drive, "C:\" its
// root.
std::string drive_folder(const DriveEntry& drive, bool windows) { return windows ? drive.path + "\\" : drive.path; }

}  // namespace brellix::dialogs
