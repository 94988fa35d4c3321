#pragma once
// Whole JSON files: read into a document tree, and replaced atomically through
// AtomicFileWriter, so a failed write never leaves a half-written file behind.

#include <cstdint>
#include <filesystem>
#include <sys/types.h>

#include <nlohmann/json.hpp>

#include "platform/atomic_file.h"  // replace_file_atomically, for other files
#include "platform/json_reader.h"

namespace brellix {

// Throws std::system_error when the file cannot be read or holds more than
// `max_bytes` bytes (EFBIG: it is not read, so it takes no memory),
// std::runtime_error when no regular file stands at the name (a FIFO is never
// waited on), JsonParseError when its text is not valid.
nlohmann::ordered_json read_json_file(const std::filesystem::path& path, JsonReadOptions options = {},
                                      std::uintmax_t max_bytes = std::uintmax_t{64} << 20);

// Writes json_text(value). Throws std::system_error on failure; the old file is
// then unchanged. A new file gets `new_file_mode` less the umask, a replaced one
// keeps its own permissions.
void write_json_file(const std::filesystem::path& path, const nlohmann::ordered_json& value,
                     mode_t new_file_mode = 0666);

}  // namespace brellix
