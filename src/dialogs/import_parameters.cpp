#include "dialogs/import_parameters.h"

#include <algorithm>

#include "analysis/import_constants.h"

namespace brellix::dialogs {

void complete_import_parameters(Json& parameters) {
    if (!parameters.is_object()) parameters = Json::object();
    for (const auto& [method, defaults] : DefaultParameters().items()) {
        Json& set = parameters[method];
        if (!set.is_object()) set = Json::object();
        for (const auto& [key, value] : defaults.items())
            if (!set.contains(key)) set[key] = value;
    }
}

void prune_import_parameters(Json& parameters) {
    if (!parameters.is_object()) return;
    for (const auto& [method, defaults] : DefaultParameters().items()) {
        const auto found = parameters.find(method);
        if (found == parameters.end() || !found->is_object()) continue;
        Json& set = *found;
        std::vector<std::string> keys;
        for (const auto& [key, value] : set.items()) keys.push_back(key);
        for (const std::string& key : keys) {
            const auto default_value = defaults.find(key);
            if (default_value == defaults.end() || set[key] == *default_value) set.erase(key);
        }
        for (const std::string_view key : DoNotSaveParameterKeys) set.erase(std::string(key));
    }
}

ImportSource import_source_from_json(const Json& import_path) {
    if (import_path.is_array()) {
        std::vector<std::string> paths;
        for (const Json& path : import_path)
            if (path.is_string()) paths.push_back(path.get<std::string>());
        return paths;
    }
    return import_path.is_string() ? import_path.get<std::string>() : std::string(".");
}

Json import_source_json(const ImportSource& source) {
    if (const auto* paths = std::get_if<std::vector<std::string>>(&source)) return Json(*paths);
    return Json(std::get<std::string>(source));
}

Json build_import_configuration(const Json& parameters, std::string_view method, const Json& import_path,
                                const ImportLocation& location) {
    Json configuration = Json::object();
    const std::string code(method);
    if (parameters.contains(code) && parameters[code].is_object())
        for (const auto& [key, value] : parameters[code].items()) configuration[key] = value;
    configuration["advanced_settings"] = parameters.value("advanced_settings", import_advanced_settings());
    configuration["command"] = code;
    configuration["import_path"] = import_path;
    configuration["qth_name"] = location.name;
    configuration["qth_locator"] = location.locator;
    configuration["qth_uuid"] = location.uuid;
    return configuration;
}

}  // namespace brellix::dialogs
