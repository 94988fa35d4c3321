#pragma once
// The ways a file of the user's own settings turns up damaged, as the tests of
// the preferences, the receiving locations, batch mode and the window set them
// up: broken texts, and files that cannot be read or are read-only.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace brellix::test {

struct DamagedText {
    const char* name;
    std::string bytes;
};

// Preferences texts that do not read whole; each keeps `max_threads` = 3 on a
// line of its own before the damage, except the junk.
inline std::vector<DamagedText> damaged_preference_texts() {
    return {
        {"truncated", "preferences['max_threads'] = 3\npreferences['import_parameters'] = {'f10k': {'title': 'Ni"},
        {"latin-1 byte", "preferences['max_threads'] = 3\npreferences['mwlist_email'] = 'j\xf6rg@example.org'\n"},
        {"expression", "preferences['max_threads'] = 3\npreferences['volume'] = 10**40\n"},
        {"sum", "preferences['max_threads'] = 3\npreferences['volume'] = 0.5 + 0.3\n"},
        {"junk", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe\x01", 19)},
    };
}

// Receiving-location texts that are no location list.
inline std::vector<DamagedText> damaged_location_texts() {
    return {
        {"truncated", "[{\"uuid\": \"1\", \"name\": \"a\""},
        {"latin-1 byte", "[{\"uuid\": \"1\", \"name\": \"K\xf6ln\"}]"},
        {"no list", "{\"uuid\": \"1\", \"name\": \"a\"}"},
        {"a location without name", "[{\"uuid\": \"1\", \"name\": \"a\"}, {\"uuid\": \"2\"}]"},
        {"junk", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
    };
}

// Files that cannot be used whole: a folder of the name, one whose reading fails
// (a link to a file that gives an I/O error on reading, so that it fails for root
// too), one the user made read-only, and a FIFO that nobody writes to.
enum class FileCondition { folder, read_error, read_only, fifo };
inline const FileCondition kFileConditions[] = {FileCondition::folder, FileCondition::read_error,
                                                FileCondition::read_only, FileCondition::fifo};
inline const char* condition_name(FileCondition condition) {
    switch (condition) {
        case FileCondition::folder: return "folder";
        case FileCondition::read_error: return "read error";
        case FileCondition::read_only: return "read-only";
        case FileCondition::fifo: return "FIFO";
    }
    return "";
}

// Makes `path` so; a read-only file gets `readable_text` as content.
inline void make_file_condition(const std::filesystem::path& path, FileCondition condition,
                                const std::string& readable_text) {
    switch (condition) {
        case FileCondition::folder: std::filesystem::create_directory(path); return;
        // Nobody ever writes to it: a reader that waits for a writer waits for ever.
        case FileCondition::fifo: ::mkfifo(path.c_str(), 0600); return;
        case FileCondition::read_error: std::filesystem::create_symlink("/proc/self/mem", path); return;
        case FileCondition::read_only: {
            std::filesystem::path temporary = path;
            temporary += ".new";
            {
                std::FILE* file = std::fopen(temporary.c_str(), "wb");
                std::fwrite(readable_text.data(), 1, readable_text.size(), file);
                std::fclose(file);
            }
            std::filesystem::rename(temporary, path);
            ::chmod(path.c_str(), 0444);
            return;
        }
    }
}

// What a folder holds: its names, for checking that nothing was moved or added.
inline std::vector<std::string> folder_names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder)) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace brellix::test
