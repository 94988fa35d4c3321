#include "platform/json_file.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/json_writer.h"

namespace brellix {

namespace {

[[noreturn]] void throw_errno(const std::string& what, int error) {
    throw std::system_error(error, std::generic_category(), what);
}

}  // namespace

nlohmann::ordered_json read_json_file(const std::filesystem::path& path, JsonReadOptions options) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw_errno("cannot open " + path.string(), errno != 0 ? errno : EIO);
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) throw_errno("cannot read " + path.string(), EIO);
    return parse_json_text(content.view(), options);
}

void write_json_file(const std::filesystem::path& path, const nlohmann::ordered_json& value, mode_t new_file_mode) {
    replace_file_atomically(path, json_text(value), new_file_mode);
}

}  // namespace brellix
