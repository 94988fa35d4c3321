#pragma once
// Whole JSON files: read into a document tree, and replaced atomically (temporary
// file in the same folder, flushed to disk, renamed over the old one), so a failed
// write never leaves a half-written file behind.

#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/json_reader.h"

namespace brellix {

// Throws std::system_error when the file cannot be read, JsonParseError when its
// text is not valid.
nlohmann::ordered_json read_json_file(const std::filesystem::path& path, JsonReadOptions options = {});

// Writes json_text(value). Throws std::system_error on failure; the old file is
// then unchanged.
void write_json_file(const std::filesystem::path& path, const nlohmann::ordered_json& value);

// Replaces the file's content by `text` in the same way. A new file gets the
// usual permissions (0666 less the umask), a replaced one keeps its own.
void replace_file_atomically(const std::filesystem::path& path, std::string_view text);

}  // namespace brellix
