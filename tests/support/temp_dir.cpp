/*
 * Gives tests a scratch folder that lasts as long as its TempDir object, and moves whole files to
 * and from byte strings in one call.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace brellix::test {

TempDir::TempDir() {
    // mkdtemp replaces the X's inside the string itself, so the pattern must be writable and path_
    // is taken from it only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "brellix-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string read_file(const std::filesystem::path& path) {
    // A FIFO would hold the test until someone writes to it.
    std::error_code error;
    if (std::filesystem::is_fifo(path, error)) return {};
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace brellix::test
