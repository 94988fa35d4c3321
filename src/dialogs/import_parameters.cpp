#include "dialogs/import_parameters.h"

#include <algorithm>

#include "analysis/import_constants.h"
#include "platform/json_object_builder.h"

namespace brellix::dialogs {

void complete_import_parameters(Json& parameters) {
    if (!parameters.is_object()) parameters = Json::object();
    for (const auto& [method, defaults] : DefaultParameters().items()) {
        Json& set = parameters[method];
        if (!set.is_object()) set = Json::object();
        // One pass over the set marks the default keys it has (a search of the set
        // per default key would pass over a large set once for each).
        std::vector<bool> present(defaults.size(), false);
        std::size_t found = 0;
        for (const auto& member : set.get_ref<const Json::object_t&>()) {
            std::size_t index = 0;
            for (auto it = defaults.begin(); it != defaults.end(); ++it, ++index)
                if (!present[index] && it.key() == member.first) {
                    present[index] = true;
                    ++found;
                    break;
                }
            if (found == present.size()) break;
        }
        auto& list = static_cast<Json::object_t::Container&>(set.get_ref<Json::object_t&>());
        std::size_t index = 0;
        for (auto it = defaults.begin(); it != defaults.end(); ++it, ++index)
            if (!present[index]) list.emplace_back(it.key(), *it);  // known to be new
    }
}

void prune_import_parameters(Json& parameters) {
    if (!parameters.is_object()) return;
    for (const auto& [method, defaults] : DefaultParameters().items()) {
        const auto found = parameters.find(method);
        if (found == parameters.end() || !found->is_object()) continue;
        // The kept members are gathered in one pass (their keys are unique, as in
        // any object): erasing from the ordered object one key at a time would scan
        // it each time, quadratic in its size.
        Json kept = Json::object();
        auto& kept_list = static_cast<Json::object_t::Container&>(kept.get_ref<Json::object_t&>());
        for (auto& [key, value] : found->get_ref<Json::object_t&>()) {
            const auto default_value = defaults.find(key);
            if (default_value == defaults.end() || value == *default_value) continue;
            if (std::find(DoNotSaveParameterKeys.begin(), DoNotSaveParameterKeys.end(), key) !=
                DoNotSaveParameterKeys.end())
                continue;
            kept_list.emplace_back(key, std::move(value));
        }
        *found = std::move(kept);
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
    // Through an index of the keys, so that a set of many keys stays linear.
    JsonObjectBuilder configuration;
    const std::string code(method);
    if (const auto set = parameters.find(code); set != parameters.end() && set->is_object())
        for (const auto& [key, value] : set->items()) configuration.set(key, value);
    configuration.set("advanced_settings", parameters.value("advanced_settings", import_advanced_settings()));
    configuration.set("command", code);
    configuration.set("import_path", import_path);
    configuration.set("qth_name", location.name);
    configuration.set("qth_locator", location.locator);
    configuration.set("qth_uuid", location.uuid);
    return configuration.take();
}

}  // namespace brellix::dialogs
