/*
 * Finds the folder where browsing for recordings starts, and builds an import's parameter set by
 * handing the method to the batch task parser as if it were an "-import=" argument. The parser's
 * last log line comes back as the failure text.
 */
#include "app/browser_import.h"

#include <filesystem>

#include "batch/batch_task.h"

namespace brellix::app {

std::string import_start_folder(const nlohmann::ordered_json& import_path) {
    if (import_path.is_string() && !import_path.get<std::string>().empty()) return import_path.get<std::string>();
    // front() needs the emptiness test before it; ["/rec/a.wav", "/rec/b.wav"] gives "/rec".
    if (import_path.is_array() && !import_path.empty() && import_path.front().is_string())
        return std::filesystem::path(import_path.front().get<std::string>()).parent_path().string();
    return ".";
}

Outcome<nlohmann::ordered_json> browser_import_configuration(const std::string& method,
                                                             const nlohmann::ordered_json& parameters,
                                                             nlohmann::ordered_json import_path) {
    BatchTask task = parse_batch_task("-import=" + method, parameters, [](std::string_view) { return nullptr; });
    if (!task.configuration) {
        // back() on an empty log would be undefined, hence the fixed text for a refusal without a
        // log line.
        const std::string reason = task.log_lines.empty() ? "illegal analysis import method: " + method
                                                          : task.log_lines.back();
        return Outcome<nlohmann::ordered_json>::failure(reason);
    }
    (*task.configuration)["import_path"] = std::move(import_path);
    return Outcome<nlohmann::ordered_json>::success(std::move(*task.configuration));
}

}  // namespace brellix::app
