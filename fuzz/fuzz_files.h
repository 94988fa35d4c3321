#pragma once
// What the fuzz targets share: a scratch folder of their own (in memory where the
// machine has one) and writing the input bytes to a file in it.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace brellix::fuzz {

inline const std::filesystem::path& work_folder() {
    static const std::filesystem::path folder = [] {
        const char* shm = "/dev/shm";
        std::string pattern =
            (std::filesystem::exists(shm) ? std::filesystem::path(shm) : std::filesystem::temp_directory_path())
                .string() +
            "/brellix-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}

inline void write_input(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace brellix::fuzz
