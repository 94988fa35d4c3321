#pragma once
// The folder tree the file browser's tests list, and a place system to order.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dialogs/file_places.h"
#include "support/temp_dir.h"

namespace brellix::dialogs::test {

// B.wav, a.wav, A.wav, x.Wav, file10.wav, file2.wav, data.txt (a folder), the
// folders zz and Aa, .hidden.wav and notes.txt.
inline void make_browser_tree(const std::filesystem::path& root) {
    for (const char* name : {"B.wav", "a.wav", "A.wav", "x.Wav", "file10.wav", "file2.wav", ".hidden.wav", "notes.txt"})
        brellix::test::write_file(root / name, "x");
    for (const char* name : {"zz", "Aa", "data.txt"}) std::filesystem::create_directory(root / name);
}

class FakePlaces final : public PlaceSystem {
public:
    std::string system = "Linux";
    std::string home = "/home/dx";
    std::map<std::string, std::vector<std::string>> folders;  // folder -> subfolder names
    std::uint32_t drive_mask = 0;
    std::map<std::string, std::string> volumes;  // root -> volume name

    std::string system_name() const override { return system; }
    std::string home_folder() const override { return home; }
    bool is_folder(const std::string& path) const override { return folders.contains(path); }
    std::optional<std::vector<std::string>> subfolder_names(const std::string& folder) const override {
        const auto found = folders.find(folder);
        if (found == folders.end()) return std::nullopt;
        return found->second;
    }
    std::uint32_t logical_drives() const override { return drive_mask; }
    std::string volume_name(const std::string& root) const override {
        const auto found = volumes.find(root);
        return found == volumes.end() ? std::string() : found->second;
    }
};

}  // namespace brellix::dialogs::test
