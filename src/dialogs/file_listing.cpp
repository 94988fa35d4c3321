/*
 * Reads a folder, filters and orders its entries, and supplies the path helpers the browser builds
 * on. list_folder normalises each path with join_normalised, tests files with shell_match and
 * hands the survivors to a sort function. Which paths are folders is recorded once while reading;
 * the sort and the final entries both consult that set, so they cannot disagree. A failure at any
 * point of the reading gives an unlistable result without entries, never a partial list.
 */
#include "dialogs/file_listing.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_set>

namespace brellix::dialogs {

namespace fs = std::filesystem;

namespace {

// Only ASCII letters are folded; bytes of multi-byte UTF-8 characters pass unchanged.
char fold(char c, bool case_sensitive) {
    if (!case_sensitive && c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    return c;
}

// Bytes of the UTF-8 character that begins with `lead` (1 for a stray byte).
std::size_t utf8_length(unsigned char lead) {
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

struct ClassMatch {
    bool valid = false;  // a "[" without its "]" is a plain character
    bool matched = false;
    std::size_t next = 0;  // the pattern position after the class
};

// Finds the closing bracket first, then tests one byte against the set between. For "[!a-c]" and
// 'b', the range a to c contains 'b', so in_set is true, equals negated, and the result is no
// match with next at 6.
ClassMatch match_class(std::string_view pattern, std::size_t open, char c, bool case_sensitive) {
    std::size_t i = open + 1;
    const bool negated = i < pattern.size() && pattern[i] == '!';
    if (negated) ++i;
    const std::size_t first = i;
    // A "]" right at the start belongs to the set.
    if (i < pattern.size() && pattern[i] == ']') ++i;
    while (i < pattern.size() && pattern[i] != ']') ++i;
    if (i >= pattern.size()) return {};
    const char wanted = fold(c, case_sensitive);
    bool in_set = false;
    for (std::size_t k = first; k < i; ++k) {
        // A "-" makes a range only with a character on both sides inside the set; in "[a-]" it is
        // a plain member.
        if (k + 2 < i && pattern[k + 1] == '-') {
            const auto low = static_cast<unsigned char>(fold(pattern[k], case_sensitive));
            const auto high = static_cast<unsigned char>(fold(pattern[k + 2], case_sensitive));
            const auto value = static_cast<unsigned char>(wanted);
            if (low <= value && value <= high) in_set = true;
            k += 2;
        } else if (fold(pattern[k], case_sensitive) == wanted) {
            in_set = true;
        }
    }
    return {true, in_set != negated, i + 1};
}

}  // namespace

// Walks pattern and text together and remembers only the last "*", since giving more text to an
// earlier one could not help. For "*.wav" on "a.b.wav", the star takes "a", then "a." after 'w'
// fails against 'b', then "a.b", after which ".wav" fits.
bool shell_match(std::string_view pattern, std::string_view text, bool case_sensitive) {
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t star_p = std::string_view::npos;
    std::size_t star_t = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            const char c = pattern[p];
            if (c == '*') {
                star_p = ++p;
                star_t = t;
                continue;
            }
            if (c == '?') {
                ++p;
                // Steps over a whole UTF-8 character, so "?" matches a two-byte letter once. The
                // limit keeps t inside the text when the last character is cut short.
                t = std::min(text.size(), t + utf8_length(static_cast<unsigned char>(text[t])));
                continue;
            }
            const ClassMatch set = c == '[' ? match_class(pattern, p, text[t], case_sensitive) : ClassMatch{};
            // A valid class that does not match must go on to the mismatch step, not to the plain
            // comparison; otherwise "[abc]" could match a literal "[".
            if (set.valid) {
                if (set.matched) {
                    p = set.next;
                    ++t;
                    continue;
                }
            } else if (fold(c, case_sensitive) == fold(text[t], case_sensitive)) {
                ++p;
                ++t;
                continue;
            }
        }
        // Mismatch: let the last "*" take one more character, if there is one.
        if (star_p == std::string_view::npos) return false;
        // Reached also when the pattern is used up but text remains. star_t grows by one on every
        // return here, which is why the loop ends.
        p = star_p;
        t = ++star_t;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Stars left over match nothing, so "a*" accepts "a"; any other remainder means the text was
    // too short.
    return p == pattern.size();
}

bool patterns_case_sensitive() {
#ifdef _WIN32
    return false;
#else
    return true;
#endif
}

namespace {

std::vector<std::string> folders_first(std::vector<std::string> paths, const FolderTest& is_folder, bool reverse_files) {
    std::vector<std::string> folders;
    std::vector<std::string> files;
    // is_folder must see the path before its text is moved into one of the two lists.
    for (std::string& path : paths) (is_folder(path) ? folders : files).push_back(std::move(path));
    // std::string compares as unsigned bytes: the code point order of UTF-8 texts.
    std::stable_sort(folders.begin(), folders.end());
    if (reverse_files)
        std::stable_sort(files.begin(), files.end(), std::greater<>());
    else
        std::stable_sort(files.begin(), files.end());
    folders.insert(folders.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
    return folders;
}

}  // namespace

std::vector<std::string> alphanumeric_folders_first_files_forward(std::vector<std::string> paths,
                                                                  const FolderTest& is_folder) {
    return folders_first(std::move(paths), is_folder, false);
}

std::vector<std::string> alphanumeric_folders_first_files_reverse(std::vector<std::string> paths,
                                                                  const FolderTest& is_folder) {
    return folders_first(std::move(paths), is_folder, true);
}

SortFunction sort_function_for(std::string_view sort_mode) {
    if (sort_mode == SortMode::NORMAL) return alphanumeric_folders_first_files_forward;
    return alphanumeric_folders_first_files_reverse;
}

FolderListing list_folder(const std::string& folder, const std::vector<std::string>& patterns,
                          const SortFunction& sort, bool case_sensitive) {
    FolderListing listing;
    std::error_code error;
    fs::directory_iterator it(fs::path(folder), error);
    if (error) return listing;
    std::vector<std::string> paths;
    std::unordered_set<std::string> folders;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) return listing;
        const std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        std::error_code kind_error;
        const bool is_folder = it->is_directory(kind_error);  // follows links
        const std::string path = join_normalised(folder, name);
        // Patterns are tested on the full path, not the name: "*.wav" accepts "/rec/a.wav", but a
        // bare "a.wav" does not.
        if (!is_folder && !patterns.empty() &&
            std::none_of(patterns.begin(), patterns.end(),
                         [&](const std::string& pattern) { return shell_match(pattern, path, case_sensitive); }))
            continue;
        if (is_folder) folders.insert(path);
        paths.push_back(path);
    }
    // A failed increment turns the iterator into the end iterator and leaves the loop, so the
    // error has to be checked here too.
    if (error) return listing;
    const FolderTest is_folder = [&folders](const std::string& path) { return folders.contains(path); };
    // An empty sort function falls back to the forward order, because calling it would throw.
    paths = sort ? sort(std::move(paths), is_folder) : alphanumeric_folders_first_files_forward(std::move(paths), is_folder);
    listing.listable = true;
    listing.entries.reserve(paths.size());
    for (std::string& path : paths) {
        ListedEntry entry;
        entry.name = fs::path(path).filename().string();
        entry.is_folder = folders.contains(path);
        // The move comes last, as name and is_folder are both read from path.
        entry.path = std::move(path);
        listing.entries.push_back(std::move(entry));
    }
    return listing;
}

// Works on the text alone once the path is absolute, so ".." is folded without following links.
// Base "/rec" and target "../a/" join to "/rec/../a/", normalise to "/a/" and lose the separator
// to give "/a".
std::string join_normalised(const std::string& base, const std::string& target) {
    fs::path joined = fs::path(base) / fs::path(target);
    if (joined.is_relative()) {
        std::error_code error;
        const fs::path absolute = fs::absolute(joined, error);
        if (!error) joined = absolute;
    }
    std::string text = joined.lexically_normal().string();
    // Two conditions protect roots: the size test keeps "/", and the root_path comparison keeps a
    // drive root such as "C:\".
    while (text.size() > 1 && (text.back() == '/' || text.back() == '\\') &&
           text != joined.root_path().string())
        text.pop_back();
    return text;
}

// Expects a path without a trailing separator, as join_normalised returns: "/a/b" gives "/a",
// whereas "/a/b/" would give "/a/b". A bare name has no parent and comes back unchanged.
std::string parent_folder(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? path : parent.string();
}

}  // namespace brellix::dialogs
