/*
 * Holds the choices of the import dialog and turns them into an import configuration on
 * confirmation. The constructor fills gaps in the parameters and settles the starting location and
 * method row; the setters change these, and confirm combines them with the source. A source is
 * either one path or a list of recordings, and each method that reads it handles both forms. The
 * two functions at the end read and write the file name time mode within the advanced settings.
 */
#include "dialogs/import_dialog_model.h"

#include "analysis/import_constants.h"
#include "stations/qth_container.h"

namespace brellix::dialogs {

namespace {

// No entry gives a location with default fields, which is what the dialog holds while there are no
// locations to choose from.
ImportLocation location_of(const QthEntry* entry) {
    if (entry == nullptr) return {};
    return {entry->name_text(), entry->locator_text(), entry->uuid_text()};
}

}  // namespace

// The position in this table is the row number that select_row and method_parameters take, so
// reordering it changes what a stored row number means.
const std::array<ImportMethodRow, 5>& import_method_rows() {
    static const std::array<ImportMethodRow, 5> rows = {{
        {"MW 10kHz Channel Analysis", ImportMethod::CARRIER_10K},
        {"MW 9+10kHz Channel Analysis", ImportMethod::CARRIER_MW},
        {"MW 9kHz Fast Channel Analysis", ImportMethod::CARRIER_9K},
        {"SW 5kHz Channel Analysis", ImportMethod::CARRIER_5K},
        {"FM Band 100kHz Channel Analysis", ImportMethod::CARRIER_FM},
    }};
    return rows;
}

// "/rec/a.wav" is cut after its last slash to "/rec/" and trimmed to "/rec". A path without a
// slash gives an empty text.
std::string folder_part(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    std::string_view head = path.substr(0, slash + 1);
    // Trailing slashes go unless the head is nothing else ("/" stays).
    if (head.find_first_not_of('/') != std::string_view::npos)
        while (!head.empty() && head.back() == '/') head.remove_suffix(1);
    return std::string(head);
}

const std::vector<std::string>& recording_file_filters() {
    // Both cases are listed since shell_match tells them apart off Windows; there a mixed "a.Wav"
    // matches neither form.
    static const std::vector<std::string> filters = {"*.wav", "*.WAV", "*.raw", "*.RAW", "*.ddc",
                                                     "*.DDC", "*.rxw", "*.RXW", "*.p22", "*.P22"};
    return filters;
}

ImportDialogModel::ImportDialogModel(Json& parameters, ImportSource source, std::string_view import_method,
                                     QthContainer& locations, std::string_view qth_uuid)
    : parameters_(parameters), source_(std::move(source)), locations_(locations) {
    complete_import_parameters(parameters_);
    const QthEntry* entry = qth_uuid.empty() ? nullptr : locations_.get_entry(qth_uuid);
    // An empty or unknown uuid falls back to the first location in the list, if there is one.
    if (entry == nullptr && !locations_.qth_list().empty()) entry = locations_.qth_list().front().get();
    location_ = location_of(entry);
    const auto& rows = import_method_rows();
    for (std::size_t row = 0; row < rows.size(); ++row)
        if (rows[row].method == import_method) selected_row_ = row;
    if (!parameters_.contains("import_method")) parameters_["import_method"] = std::string(selected_method());
    // Anything but an object is replaced by the defaults, so later code can look up keys in it.
    if (!parameters_.contains("advanced_settings") || !parameters_["advanced_settings"].is_object())
        parameters_["advanced_settings"] = import_advanced_settings();
}

std::string ImportDialogModel::source_text() const {
    // Only the first path names the folder: two recordings starting with "/rec/a.wav" read
    // "Selection of 2 recordings from /rec".
    if (const auto* paths = std::get_if<std::vector<std::string>>(&source_))
        return "Selection of " + std::to_string(paths->size()) + " recordings from " +
               (paths->empty() ? std::string() : folder_part(paths->front()));
    return std::get<std::string>(source_);
}

std::string ImportDialogModel::browser_start_folder(const std::function<bool(const std::string&)>& is_folder) const {
    if (const auto* paths = std::get_if<std::vector<std::string>>(&source_))
        return paths->empty() ? std::string(".") : folder_part(paths->front());
    const std::string& path = std::get<std::string>(source_);
    return is_folder(path) ? path : folder_part(path);
}

void ImportDialogModel::select_row(std::size_t row) {
    // A row outside the table is ignored and the earlier choice stays; method_parameters throws
    // for such a row instead.
    if (row < import_method_rows().size()) selected_row_ = row;
}

Json& ImportDialogModel::method_parameters(std::size_t row) {
    return parameters_[std::string(import_method_rows().at(row).method)];
}

void ImportDialogModel::set_location(const QthEntry& entry) { location_ = location_of(&entry); }

Json ImportDialogModel::confirm(const std::string& typed_source_text) {
    // The location is looked up again: the manager may have renamed it meanwhile.
    if (const QthEntry* entry = locations_.get_entry(location_.uuid)) location_ = location_of(entry);
    // A read-only source is taken from source_, and the typed text is then ignored.
    const Json import_path = source_read_only() ? import_source_json(source_) : Json(typed_source_text);
    // Built before the parameters are pruned below, so the configuration comes from them as they
    // stood until now.
    Json configuration = build_import_configuration(parameters_, selected_method(), import_path, location_);
    parameters_["import_method"] = std::string(selected_method());
    prune_import_parameters(parameters_);
    return configuration;
}

AdvancedButtons advanced_buttons(const Json& advanced_settings) {
    const Json mode = advanced_settings.is_object() ? advanced_settings.value("sdrsharp_filenametime_mode", Json())
                                                    : Json();
    // A missing or non-text mode marks neither button, and so does a text that is neither of the
    // two known modes.
    if (!mode.is_string()) return {};
    return {mode.get<std::string>() == sdrsharp_time::LOCAL, mode.get<std::string>() == sdrsharp_time::UTC};
}

void set_sdrsharp_time_mode(Json& advanced_settings, std::string_view mode) {
    // A value that is not an object is discarded, because a key can only be set in an object.
    if (!advanced_settings.is_object()) advanced_settings = Json::object();
    advanced_settings["sdrsharp_filenametime_mode"] = std::string(mode);
}

}  // namespace brellix::dialogs
