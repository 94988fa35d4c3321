/*
 * Loads one data file into a fresh container and works out where its recordings lie on disk. A
 * load picks a reader by the file name's ending; that reader fills the container held in the
 * loader, and a refusal text from it becomes a failed result. The .brx reader calls the search for
 * recordings once the file list and import path are filled, because the search compares stored
 * start times with those in the recordings' headers. The path helpers work on text and split at
 * forward slashes.
 */
#include "model/data_loader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/debug.h"
#include "platform/version.h"
#include "recording/sdr_wav_header.h"

namespace brellix {

namespace {

bool ends_with_csv(std::string_view path) {
    // Without this check the subtraction below would wrap for a shorter name and substr would
    // throw.
    if (path.size() < 4) return false;
    std::string tail(path.substr(path.size() - 4));
    // The cast to unsigned char matters: tolower is undefined for negative char values, which
    // bytes of non-ASCII names can be.
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".csv";
}

// Folder part of a path: everything before its last separator, without trailing
// separators unless it is the root; empty for a bare file name.
std::string folder_of(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    std::string_view head = path.substr(0, slash + 1);
    // A head of nothing but slashes is the root and stays whole: "/a.brx" gives "/", while
    // "/data//a.brx" gives "/data".
    if (head.find_first_not_of('/') == std::string_view::npos) return std::string(head);
    while (!head.empty() && head.back() == '/') head.remove_suffix(1);
    return std::string(head);
}

std::string join(const std::string& folder, const std::string& name) {
    // An empty folder must not add a slash, or a relative name would turn into one under the root.
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

bool is_regular_file(const std::string& path) {
    // The error_code overload reports an unreachable path as false instead of throwing.
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

// The folder of the recordings at import time: the import path itself, or for an
// import of selected files the folder their paths share. None when the data file
// holds nothing usable as a folder.
std::optional<std::string> import_folder(const nlohmann::ordered_json& import_path) {
    if (import_path.is_string()) return import_path.get<std::string>();
    if (!import_path.is_array() || import_path.empty()) return std::nullopt;
    std::optional<std::filesystem::path> common;
    for (const auto& entry : import_path) {
        if (!entry.is_string()) return std::nullopt;
        const std::filesystem::path folder(folder_of(entry.get_ref<const std::string&>()));
        if (!common) {
            common = folder;
            continue;
        }
        std::filesystem::path shared;
        auto a = common->begin();
        auto b = folder.begin();
        // Compares whole path components, not characters: "/rec/day1" and "/rec/day2" share
        // "/rec", not "/rec/day". Relative paths with nothing in common leave an empty path, which
        // still counts as a folder.
        for (; a != common->end() && b != folder.end() && *a == *b; ++a, ++b) shared /= *a;
        common = shared;
    }
    return common->string();
}

}  // namespace

bool is_bare_file_name(std::string_view name) {
    // The explicit length 3 keeps the NUL in the set; a plain literal would end before it.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::optional<UtcTime> read_recording_start(const std::string& path, FileNameTime reading) {
    static const nlohmann::ordered_json local_names = {{"sdrsharp_filenametime_mode", "LOCAL"}};
    const SdrWavHeader header(path, reading == FileNameTime::local ? &local_names : &default_import_header_settings());
    return header.datetimeutc;
}

DataLoader::DataLoader() : DataLoader(read_recording_start) {}

DataLoader::DataLoader(RecordingStartReader recording_start_reader)
    : _data_container(std::make_shared<DataContainer>()),
      recording_start_reader_(std::move(recording_start_reader)) {}

DataLoader::Result DataLoader::load_file(const std::string& file_path) {
    return load_file(file_path, version::is_release());
}

DataLoader::Result DataLoader::load_file(const std::string& file_path, bool release_build) {
    // A new container for each load keeps earlier results, which share theirs, unchanged. After a
    // failure the loader holds whatever was filled so far.
    _data_container = std::make_shared<DataContainer>();
    if (!release_build) return load_data(file_path);
    try {
        return load_data(file_path);
    } catch (const std::exception& e) {
        debug_print("load_file:", file_path, "failed:", e.what());
    } catch (...) {
        debug_print("load_file:", file_path, "failed");
    }
    return Result::failure(std::string(DataLoaderMessage::CORRUPT));
}

DataLoader::Result DataLoader::load_data(const std::string& file_path) {
    _data_container->load_path = file_path;
    const std::optional<std::string> message =
        ends_with_csv(file_path) ? load_data_csv(file_path) : load_data_brx(file_path);
    if (message) return Result::failure(*message);
    return Result::success(_data_container);
}

void DataLoader::_prepare_wav_files(const std::string& file_path) {
    DataContainer& dc = *_data_container;
    const std::string data_folder = folder_of(file_path);
    // Stays empty when the import path is neither text nor a list, which is an error only if the
    // data file's folder does not verify.
    std::optional<std::string> source_folder = import_folder(dc.import_path);
    // An import of selected files always has a folder to look in.
    if (!source_folder && dc.import_path.is_array()) source_folder = data_folder;

    // The folder counts when the first recording present in it has the stored start.
    const auto verified = [&](const std::string& folder) {
        for (const FileInfo& entry : dc.file_list) {
            if (!entry.name || !is_bare_file_name(*entry.name)) continue;
            const std::string path = join(folder, *entry.name);
            if (!is_regular_file(path)) continue;
            try {
                // The stored start under either reading of file-name times: the
                // import that wrote it may have read them as local time.
                for (const FileNameTime reading : {FileNameTime::utc, FileNameTime::local})
                    if (recording_start_reader_(path, reading) == entry.date) return true;
                // The first recording found decides alone: a different start, or a header that
                // cannot be read, rejects the folder without trying later entries.
                return false;
            } catch (const std::exception& e) {
                debug_print("_prepare_wav_files: header of", path, "not readable:", e.what());
            } catch (...) {
            }
            return false;
        }
        return false;
    };

    enum class Location { unknown, data_file_dir, source_file_dir };
    Location location = Location::unknown;
    if (verified(data_folder)) location = Location::data_file_dir;
    // Throws only when the import folder is really needed, so a data file lying beside its
    // recordings loads without one.
    const auto source_or_fail = [&]() -> const std::string& {
        if (!source_folder) throw DataFileError("the data file names no folder of its recordings");
        return *source_folder;
    };
    if (location == Location::unknown && verified(source_or_fail())) location = Location::source_file_dir;
    debug_print("_prepare_wav_files: recordings located:",
                location == Location::data_file_dir     ? "data_file_dir"
                : location == Location::source_file_dir ? "source_file_dir"
                                                        : "unknown");

    // An unverified import folder is still used, so the entries get a path even when no recording
    // was confirmed.
    const std::string& folder = location == Location::data_file_dir ? data_folder : source_or_fail();
    for (FileInfo& entry : dc.file_list) {
        // Cleared first, so that the end entry and refused names keep no path from an earlier run.
        entry.accessible = false;
        entry.path.reset();
        if (!entry.name) continue;
        if (!is_bare_file_name(*entry.name)) {
            debug_print("_prepare_wav_files: recording name refused:", *entry.name);
            continue;
        }
        entry.path = join(folder, *entry.name);
        // The path stays set when the file is absent; only this flag tells whether it can be
        // opened as a regular file.
        entry.accessible = is_regular_file(*entry.path);
    }
}

}  // namespace brellix
