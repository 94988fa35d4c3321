#pragma once
// The import dialog's state without widgets: the source of the recordings, the
// receiving location, the method rows and the saved import parameters it
// completes at opening and prunes when an import is confirmed. Also the state of
// the advanced import settings.

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "dialogs/import_parameters.h"

namespace brellix {
class QthContainer;
struct QthEntry;
}  // namespace brellix

namespace brellix::dialogs {

struct ImportMethodRow {
    std::string_view toggle_text;
    std::string_view method;
};

// The five methods offered, top to bottom (the 1 kHz method is not offered).
const std::array<ImportMethodRow, 5>& import_method_rows();

// The folder part of a path ("/rec/a.wav" -> "/rec", "a.wav" -> "").
std::string folder_part(std::string_view path);

// The file patterns of recordings, as the file browser gets them.
const std::vector<std::string>& recording_file_filters();

class ImportDialogModel {
public:
    // Completes `parameters` (kept by reference) with the defaults, finds the
    // location (the first stored one when `qth_uuid` names none), preselects the
    // method's row (row 1 for a method not offered) and adds `import_method` and
    // `advanced_settings` when the saved parameters lack them.
    ImportDialogModel(Json& parameters, ImportSource source, std::string_view import_method, QthContainer& locations,
                      std::string_view qth_uuid);

    Json& parameters() { return parameters_; }

    // ---- source ----
    const ImportSource& source() const { return source_; }
    void set_source(ImportSource source) { source_ = std::move(source); }
    // What the source field shows and whether it can be typed into.
    std::string source_text() const;
    bool source_read_only() const { return std::holds_alternative<std::vector<std::string>>(source_); }
    // The folder the file browser starts in.
    std::string browser_start_folder(const std::function<bool(const std::string&)>& is_folder) const;

    // ---- method ----
    std::size_t selected_row() const { return selected_row_; }
    std::string_view selected_method() const { return import_method_rows()[selected_row_].method; }
    void select_row(std::size_t row);
    // The saved parameter set a row's configuration dialog edits.
    Json& method_parameters(std::size_t row);
    Json& advanced_settings() { return parameters_["advanced_settings"]; }

    // ---- location ----
    const ImportLocation& location() const { return location_; }
    void set_location(const QthEntry& entry);

    // "Import SDR recording": the configuration of this import (the typed field
    // text is the path unless the source is a list), then the saved method is set
    // and the saved parameters pruned.
    Json confirm(const std::string& typed_source_text);

private:
    Json& parameters_;
    ImportSource source_;
    QthContainer& locations_;
    ImportLocation location_;
    std::size_t selected_row_ = 0;
};

// The advanced import settings: the time zone of start times read from file names.
namespace sdrsharp_time {
inline constexpr std::string_view LOCAL = "LOCAL";
inline constexpr std::string_view UTC = "UTC";
}  // namespace sdrsharp_time

// Which of the buttons "Local" and "UTC" shows pressed for the stored value
// (neither while no zone was ever chosen, or for any other value).
struct AdvancedButtons {
    bool local = false;
    bool utc = false;
};
AdvancedButtons advanced_buttons(const Json& advanced_settings);
void set_sdrsharp_time_mode(Json& advanced_settings, std::string_view mode);

}  // namespace brellix::dialogs
