#pragma once
// The analysis data file of an import: its free name next to the recordings, the
// test write that proves it can be written, and the removal of the test content
// when the import does not finish.

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/outcome.h"
#include "platform/utc_time.h"

namespace brellix {

// What a test-written data file holds until the import replaces it.
inline constexpr std::string_view kTestFileContent = "{\"test\": 0}";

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
// file of the name exists.
std::string free_data_file_path(const OutputNameInputs& inputs);

// Checks write access to the folder (the current one when empty) and writes the
// test content. The failure is "Error: No write access to " + folder +
// "\nImport path: " + import_path_text.
Status test_write_data_file(const std::string& data_file_path, const std::string& folder,
                            std::string_view import_path_text);

// The import path as the refusal shows it: a text unchanged, a list as
// ['/rec/a.wav', '/rec/b.wav'].
std::string import_path_text(const nlohmann::ordered_json& import_path);

// Removes the file when it still holds exactly the test content; anything else is
// left alone.
void remove_test_file(const std::string& data_file_path);

}  // namespace brellix
