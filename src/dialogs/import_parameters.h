#pragma once
// The saved import parameters (the preference `import_parameters`) as the import
// dialog keeps them: one parameter set per method code, the method of the last
// confirmed import and the advanced settings. Opening the dialog completes them
// with the defaults; confirming an import builds the configuration of that one
// import and then prunes them to what differs from the defaults.

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace brellix::dialogs {

using Json = nlohmann::ordered_json;

// Adds every method code of the defaults that is missing (as an empty set), then
// every default key a set lacks (a deep copy of the default). Keys already there
// keep their values. A saved value that is not a mapping where one belongs (an
// edited preferences file) is replaced by one, so the dialogs always work on sets.
void complete_import_parameters(Json& parameters);

// From every method set: the keys the defaults lack, the keys equal in value to
// their default (numbers compared numerically, lists element by element) and the
// keys never kept. Sets stay even when empty; `import_method` and
// `advanced_settings` are left alone.
void prune_import_parameters(Json& parameters);

// Where the recordings of an import come from: one path text (a file or a folder)
// or a list of recordings.
using ImportSource = std::variant<std::string, std::vector<std::string>>;

// The import source of a saved `import_path` (a text, or a list of texts).
ImportSource import_source_from_json(const Json& import_path);
Json import_source_json(const ImportSource& source);

struct ImportLocation {
    std::string name;
    std::string locator;
    std::string uuid;
};

// The configuration of one import: every key of the method's saved set in its
// order, then `advanced_settings` (the saved mapping), `command`, `import_path`,
// `qth_name`, `qth_locator` and `qth_uuid`.
Json build_import_configuration(const Json& parameters, std::string_view method, const Json& import_path,
                                const ImportLocation& location);

}  // namespace brellix::dialogs
