#pragma once
// Where the program keeps its per-user files: a folder in the user's home folder
// (".brellix", "Brellix" on Windows) holding preferences, station list, logbook,
// log recordings and receiving locations. Every call makes sure the folder exists.

#include <optional>
#include <string>
#include <utility>

namespace brellix {

// Home folder and operating-system name ("Windows", "Linux", "Darwin") the paths
// are computed from; tests replace them.
struct UserFolderEnvironment {
    std::string home;
    std::string system_name;
};
UserFolderEnvironment current_user_folder_environment();
void set_user_folder_environment_for_testing(std::optional<UserFolderEnvironment> environment);

// The per-user folder, created (mode 0700) when missing; the home folder itself
// when it can neither be found nor made. One that others may enter loses the
// others' access; its owner's (a folder made read-only) is left as it is.
std::string get_program_directory();

// (folder, file name) of the preferences file. An old "quarvel.py" in the home
// folder is moved in once; when that move fails it is used where it is.
std::pair<std::string, std::string> get_preferences_path();

std::string get_turtle_path();
std::string get_logbook_path(bool backup = false);
// Created when missing; the per-user folder itself when it cannot be made.
std::string get_logbook_recordings_path();
std::string get_qth_list_path();

}  // namespace brellix
