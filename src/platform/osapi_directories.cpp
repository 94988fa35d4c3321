#include "platform/osapi_directories.h"

#include "platform/os_platform.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brellix {

namespace fs = std::filesystem;

namespace {

std::optional<UserFolderEnvironment>& environment_override() {
    static std::optional<UserFolderEnvironment> value;
    return value;
}

std::string home_folder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return ".";
}

// Makes sure `folder` is a directory; false when it is not and cannot be made.
// It holds the user's identity at MWLIST: one of ours that others may enter is
// narrowed to its owner (a symbolic link the user made is left as it is). Only
// the others' access is taken away: a folder the user made read-only stays so.
bool ensure_directory(const fs::path& folder) {
    struct stat status {};
    if (::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        if ((status.st_mode & 077) != 0 && status.st_uid == ::getuid())
            (void)::chmod(folder.c_str(), status.st_mode & 07700);
        return true;
    }
    std::error_code error;
    if (fs::is_directory(folder, error)) return true;
    if (::mkdir(folder.c_str(), 0700) != 0) return false;
    return fs::is_directory(folder, error);
}

std::string in_program_directory(const char* name) {
    return (fs::path(get_program_directory()) / name).string();
}

}  // namespace

UserFolderEnvironment current_user_folder_environment() {
    if (environment_override()) return *environment_override();
    return UserFolderEnvironment{home_folder(), operating_system_name()};
}

void set_user_folder_environment_for_testing(std::optional<UserFolderEnvironment> environment) {
    environment_override() = std::move(environment);
}

std::string get_program_directory() {
    const UserFolderEnvironment environment = current_user_folder_environment();
    const fs::path candidate =
        fs::path(environment.home) / (environment.system_name == "Windows" ? "Brellix" : ".brellix");
    return ensure_directory(candidate) ? candidate.string() : environment.home;
}

std::pair<std::string, std::string> get_preferences_path() {
    const fs::path new_path = fs::path(get_program_directory()) / "preferences.py";
    std::error_code error;
    if (!fs::is_regular_file(new_path, error)) {
        const fs::path old_path = fs::path(current_user_folder_environment().home) / "quarvel.py";
        if (fs::is_regular_file(old_path, error)) {
            fs::rename(old_path, new_path, error);
            if (error) return {old_path.parent_path().string(), old_path.filename().string()};
        }
    }
    return {new_path.parent_path().string(), new_path.filename().string()};
}

std::string get_turtle_path() { return in_program_directory("turtle.txt"); }

std::string get_logbook_path(bool backup) {
    return in_program_directory(backup ? "logbook_backup.json" : "logbook.json");
}

std::string get_logbook_recordings_path() {
    const std::string folder = get_program_directory();
    const fs::path candidate = fs::path(folder) / "logbook_recordings";
    return ensure_directory(candidate) ? candidate.string() : folder;
}

std::string get_qth_list_path() { return in_program_directory("qth.json"); }

}  // namespace brellix
