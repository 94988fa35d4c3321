#pragma once
// The analysis data file of an import: its free name next to the recordings, and
// the test write that proves it can be written: the data file's temporary file,
// created at the start and committed under the name at the end, so the name never
// holds an incomplete file.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/atomic_file.h"
#include "platform/outcome.h"
#include "platform/utc_time.h"

namespace brellix {

struct OutputNameInputs {
    std::string first_recording_path;
    std::size_t recording_count = 0;
    UtcTime last_recording_end{};
    std::string method_code;
    std::string file_suffix;
};

// One recording: its path without extension + "_" + method + suffix + number +
// ".brx"; several: the folder + the UTC date of the last recording's end
// (YYYY-MM-DD) + the same tail. The number (_1, _2, ...) is added while a regular
// file or a symbolic link (even a dangling one) has the name.
std::string free_data_file_path(const OutputNameInputs& inputs);

// The suffix goes into a file name: a path separator in it is refused.
Status check_file_suffix(std::string_view file_suffix);

// Checks write access to the folder (the current one when empty) by creating the
// data file's temporary file in it. The failure is "Error: No write access to " +
// folder + "\nImport path: " + import_path_text; a folder at the data file's name
// is refused as "Error: A folder is in the way of the data file " + path + "\nImport
// path: " + import_path_text.
Outcome<std::unique_ptr<AtomicFileWriter>> test_write_data_file(const std::string& data_file_path,
                                                               const std::string& folder,
                                                               std::string_view import_path_text);

// Commits the data file's temporary file under the free name it was made for, or,
// when an import beside this one took that name meanwhile, under the next free one;
// never over an existing file. Answers the path used; throws std::system_error.
std::string commit_data_file(AtomicFileWriter& file, const OutputNameInputs& inputs);

// The import path as the refusal shows it: a text unchanged, a list as
// ['/rec/a.wav', '/rec/b.wav'].
std::string import_path_text(const nlohmann::ordered_json& import_path);

}  // namespace brellix
