#include "platform/store_file_problem.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/unreadable_file.h"

namespace brellix {

namespace {

std::string file_title(UserStore store) {
    return store == UserStore::preferences ? "Preferences file" : "Receiving locations file";
}

// What the program goes on with when the file's content cannot be used.
std::string fallback(UserStore store, bool partly_read) {
    if (store == UserStore::preferences)
        return partly_read ? "the settings that could be read are used" : "default settings are used";
    return partly_read ? "the locations that could be read are used" : "the list of receiving locations starts empty";
}

std::string not_saved(UserStore store) {
    return store == UserStore::preferences ? "settings changed in this session are not saved"
                                           : "receiving locations changed in this session are not saved";
}

// A read-only file that is damaged too: what could not be read of it.
std::string damage_of(const StoreFileProblem& problem) {
    if (problem.reason.empty() || problem.reason == "read-only") return "";
    return " Part of it could not be read (" + problem.reason + ").";
}

}  // namespace

bool set_damaged_store_file_aside(StoreFileProblem& problem, const std::filesystem::path& path) {
    if (problem.kind != StoreFileProblem::Kind::damaged || problem.set_aside_as || problem.set_aside_failed)
        return true;
    FileSetAside aside = move_unreadable_file_aside(path);
    if (aside.path) {
        problem.set_aside_as = std::move(*aside.path);
        return true;
    }
    problem.set_aside_failed = true;
    problem.set_aside_why = std::move(aside.why);
    return false;
}

std::string could_not_set_aside(const StoreFileProblem& problem) {
    return "could not be set aside" + (problem.set_aside_why.empty() ? "" : " (" + problem.set_aside_why + ")");
}

StoreFileProblem store_file_problem(StoreFileProblem::Kind kind, std::filesystem::path path, std::string reason) {
    StoreFileProblem problem;
    problem.kind = kind;
    problem.path = std::move(path);
    problem.reason = std::move(reason);
    return problem;
}

std::string store_problem_log_line(UserStore store, const StoreFileProblem& problem) {
    const std::string file = file_title(store) + " " + problem.path.string();
    switch (problem.kind) {
        case StoreFileProblem::Kind::damaged:
            return file + " could not be read (" + problem.reason + "); it is left as it is and " +
                   fallback(store, problem.partly_read) + ".";
        case StoreFileProblem::Kind::unreadable:
            return file + " cannot be read (" + problem.reason + "); it is left as it is and " + fallback(store, false) +
                   ".";
        case StoreFileProblem::Kind::read_only:
            return file + " is read-only; it is used as it is and nothing is saved to it." + damage_of(problem);
    }
    return file;
}

StoreProblemNotice store_problem_notice(UserStore store, const StoreFileProblem& problem) {
    StoreProblemNotice notice;
    notice.title = store == UserStore::preferences ? "Preferences" : "Receiving locations";
    const std::string file = "The " + std::string(store == UserStore::preferences ? "preferences" : "receiving locations") +
                             " file " + problem.path.string();
    switch (problem.kind) {
        case StoreFileProblem::Kind::damaged:
            notice.text = file + " could not be read (" + problem.reason + ").\n";
            if (problem.set_aside_as) {
                notice.text += "It was set aside as " + problem.set_aside_as->string() + "; " +
                               fallback(store, problem.partly_read) + ".";
            } else if (problem.set_aside_failed) {
                notice.text += "It " + could_not_set_aside(problem) + " and is left as it is; " + fallback(store, problem.partly_read) +
                               " and " + not_saved(store) + ".";
            } else {
                notice.text += "It is left as it is until something is saved; " + fallback(store, problem.partly_read) + ".";
            }
            break;
        case StoreFileProblem::Kind::unreadable:
            notice.text = file + " cannot be read (" + problem.reason + ").\nIt is left as it is; " + not_saved(store) + ".";
            break;
        case StoreFileProblem::Kind::read_only:
            notice.text = file + " is read-only.\nIt is left as it is; " + not_saved(store) + "." + damage_of(problem);
            break;
    }
    return notice;
}

bool is_read_only_file(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    // The owner's bit counts even for root, who may write anything: a file made
    // read-only by hand means "do not change it".
    return (status.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0;
}

}  // namespace brellix
