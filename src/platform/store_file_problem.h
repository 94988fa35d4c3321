#pragma once
// What can be wrong with a file that holds the user's own settings (the
// preferences, the receiving locations) when it is opened, and the texts that
// tell the user: a line for the batch log and the text of a message box in the
// window. Such a file is never written over without the user being told: a
// damaged one is set aside under a new name first, one that cannot be read or is
// read-only is left as it is and nothing is saved to it.

#include <filesystem>
#include <optional>
#include <string>

namespace brellix {

enum class UserStore { preferences, receiving_locations };

struct StoreFileProblem {
    enum class Kind {
        damaged,     // read, but (part of) its content is not what the file holds
        unreadable,  // cannot be read at all (access, a folder of the name, I/O)
        read_only,   // read, but the user made it read-only
    };
    Kind kind = Kind::damaged;
    std::filesystem::path path;
    // Why: the parse error with its line, or the system's reason.
    std::string reason;
    // Damaged: some of the content could still be used.
    bool partly_read = false;
    // Damaged: where the original was set aside once that has happened.
    std::optional<std::filesystem::path> set_aside_as;
    // Damaged: setting it aside failed, so it is left as it is and nothing is saved.
    bool set_aside_failed = false;
    std::string set_aside_why;  // the reason it could not be
};

StoreFileProblem store_file_problem(StoreFileProblem::Kind kind, std::filesystem::path path, std::string reason);

// Sets a damaged file aside before anything is saved over it, once: a problem of
// another kind, or one already set aside or failed, is left as it is. False only
// when this call tried and the file could not be set aside (its reason kept in
// `set_aside_why`): nothing may then be saved to `path`.
bool set_damaged_store_file_aside(StoreFileProblem& problem, const std::filesystem::path& path);

// "could not be set aside", with the reason in brackets where one is known.
std::string could_not_set_aside(const StoreFileProblem& problem);

// One line for the batch log. Batch mode never writes these files.
std::string store_problem_log_line(UserStore store, const StoreFileProblem& problem);

// The title and text of the message box the window shows at start.
struct StoreProblemNotice {
    std::string title;
    std::string text;
};
StoreProblemNotice store_problem_notice(UserStore store, const StoreFileProblem& problem);

// Whether the user has made an existing file read-only (no write permission for
// its owner, or none for us); false for a missing file.
bool is_read_only_file(const std::filesystem::path& path);

}  // namespace brellix
