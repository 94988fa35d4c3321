#pragma once
// What the seed writers share: reading a scratch file back and writing one seed,
// prefixed with the byte that chooses the fuzz target's mode.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace brellix::fuzz {

inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline void seed(const std::filesystem::path& folder, const std::string& name, char mode, const std::string& bytes) {
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out << mode << bytes;
}

}  // namespace brellix::fuzz
