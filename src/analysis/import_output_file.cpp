#include "analysis/import_output_file.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

#include "analysis/import_recording_list.h"
#include "platform/debug.h"
#include "platform/number_text.h"

namespace brellix {

namespace {

std::string two_digits(unsigned value) { return (value < 10 ? "0" : "") + integer_text(value); }

std::string date_name(UtcTime date) {
    const CivilTime civil = civil_from_utc(date);
    std::string year = integer_text(civil.year);
    if (year.size() < 4) year.insert(0, 4 - year.size(), '0');
    return year + "-" + two_digits(civil.month) + "-" + two_digits(civil.day);
}

// The path without the extension of its file name (from the file name's last dot).
std::string without_extension(const std::string& path) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

bool regular_file_exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::string free_data_file_path(const OutputNameInputs& in) {
    const std::string folder = folder_of(in.first_recording_path);
    std::string suffix = in.file_suffix;
    if (!suffix.empty() && suffix.front() != '_') suffix.insert(0, "_");
    for (std::int64_t counter = 0;; ++counter) {
        const std::string number = counter == 0 ? std::string() : "_" + integer_text(counter);
        const std::string tail = "_" + in.method_code + suffix + number + ".brx";
        const std::string path = in.recording_count == 1
                                     ? without_extension(in.first_recording_path) + tail
                                     : join_path(folder, date_name(in.last_recording_end) + tail);
        if (!regular_file_exists(path)) return path;
    }
}

Status test_write_data_file(const std::string& data_file_path, const std::string& folder,
                            std::string_view import_path_shown) {
    const std::string refusal =
        "Error: No write access to " + folder + "\nImport path: " + std::string(import_path_shown);
    if (::access(folder.empty() ? "." : folder.c_str(), W_OK) != 0) return failed(refusal);
    std::ofstream file(data_file_path, std::ios::binary | std::ios::trunc);
    if (!file) return failed(refusal);
    file << kTestFileContent;
    file.close();
    if (!file) return failed(refusal);
    return succeeded();
}

std::string import_path_text(const nlohmann::ordered_json& import_path) {
    if (import_path.is_string()) return import_path.get<std::string>();
    if (!import_path.is_array()) return import_path.dump();
    std::string text = "[";
    for (std::size_t i = 0; i < import_path.size(); ++i) {
        if (i > 0) text += ", ";
        if (!import_path[i].is_string()) {
            text += import_path[i].dump();
            continue;
        }
        text += '\'';
        for (char c : import_path[i].get<std::string>()) {
            if (c == '\\' || c == '\'') text += '\\';
            text += c;
        }
        text += '\'';
    }
    return text + "]";
}

void remove_test_file(const std::string& data_file_path) {
    if (data_file_path.empty()) return;
    std::ifstream file(data_file_path, std::ios::binary);
    if (!file) return;
    std::string content(kTestFileContent.size() + 1, '\0');
    file.read(content.data(), static_cast<std::streamsize>(content.size()));
    content.resize(static_cast<std::size_t>(file.gcount()));
    file.close();
    if (content != kTestFileContent) return;
    std::error_code error;
    std::filesystem::remove(data_file_path, error);
    if (error) debug_print("Could not remove", data_file_path, error.message());
}

}  // namespace brellix
