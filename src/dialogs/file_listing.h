#pragma once
// What the file browser lists of a folder and in which order: folders always,
// files whose full path matches one of the chooser's shell-style patterns,
// nothing hidden; folders ascending, then files ascending (or descending), all
// compared as plain character codes (UTF-8 bytes): "B" before "a", "file10"
// before "file2". Listing is synchronous; a folder that cannot be listed says so.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace brellix::dialogs {

// The chooser's two orders; a value set whose text is what callers pass.
namespace SortMode {
inline constexpr std::string_view NORMAL = "NORMAL";
inline constexpr std::string_view REVERSED = "REVERSED";
}  // namespace SortMode

// Shell-style match of a whole text: "*" any run of characters (the path
// separator included), "?" one character, "[abc]", "[a-z]", "[!abc]" one of (or
// none of) a set. Without `case_sensitive`, ASCII letters match either case.
bool shell_match(std::string_view pattern, std::string_view text, bool case_sensitive = true);

// Pattern matching is case-sensitive everywhere but on Windows.
bool patterns_case_sensitive();

using FolderTest = std::function<bool(const std::string& path)>;
using SortFunction = std::function<std::vector<std::string>(std::vector<std::string> paths, const FolderTest& is_folder)>;

// Folders ascending, then files ascending.
std::vector<std::string> alphanumeric_folders_first_files_forward(std::vector<std::string> paths,
                                                                  const FolderTest& is_folder);
// Folders ascending, then files descending.
std::vector<std::string> alphanumeric_folders_first_files_reverse(std::vector<std::string> paths,
                                                                  const FolderTest& is_folder);
// NORMAL gives the forward order; any other text the reverse one.
SortFunction sort_function_for(std::string_view sort_mode);

struct ListedEntry {
    std::string path;  // the folder's path joined with the name
    std::string name;
    bool is_folder = false;
};

struct FolderListing {
    // False when the folder could not be read (missing, not a folder, no permission).
    bool listable = false;
    std::vector<ListedEntry> entries;
};

// The entries of `folder` by the listing rule: names beginning with "." left
// out, folders whatever the patterns, files matching at least one pattern (an
// empty list lets every file through), each once, ordered by `sort`.
FolderListing list_folder(const std::string& folder, const std::vector<std::string>& patterns,
                          const SortFunction& sort, bool case_sensitive = patterns_case_sensitive());

// The absolute, normalised form of `target` taken from `base` (an absolute
// target stays as it is), without a trailing separator except for the root.
std::string join_normalised(const std::string& base, const std::string& target);
// The folder holding `path` ("/" for a path directly in the root).
std::string parent_folder(const std::string& path);

}  // namespace brellix::dialogs
