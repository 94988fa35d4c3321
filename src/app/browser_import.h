#pragma once
// The window's Import while the import dialog is still to come: the recordings
// are picked with the file browser (a file, a folder or a list from the
// multi-file list) and imported with the method and its settings as they were
// kept last, the set built the way batch mode builds it.

#include <string>

#include <nlohmann/json.hpp>

#include "platform/outcome.h"

namespace brellix::app {

// The browser's title, captions and patterns for picking recordings to import.
inline constexpr const char* kImportBrowserTitle = "Import SDR recordings to quarvel";
inline constexpr const char* kImportFileAction = "Select single file";
inline constexpr const char* kImportFolderAction = "Select whole folder";
inline constexpr const char* kRecordingFilters[] = {"*.wav", "*.WAV", "*.raw", "*.RAW", "*.ddc",
                                                     "*.DDC", "*.rxw", "*.RXW", "*.p22", "*.P22"};

// The folder the browser starts in: the kept source, or the folder of the first
// recording of a kept list; "." when none is kept.
std::string import_start_folder(const nlohmann::ordered_json& import_path);

// The import's parameter set for `method` with the kept `parameters` (the
// preference import_parameters) and the chosen source (a path or a list of
// paths); a message for the user when the method is unknown.
Outcome<nlohmann::ordered_json> browser_import_configuration(const std::string& method,
                                                             const nlohmann::ordered_json& parameters,
                                                             nlohmann::ordered_json import_path);

}  // namespace brellix::app
