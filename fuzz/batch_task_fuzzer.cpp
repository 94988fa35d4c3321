// libFuzzer target: a batch task as typed on the command line, with the import
// settings stored in the preferences. The input's first line is the task, the
// rest the stored `import_parameters` as a Python literal. A refusal is fine; an
// accepted task must keep every rule of the import parameters.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/import_constants.h"
#include "analysis/import_parameter_rules.h"
#include "batch/batch_task.h"
#include "platform/python_literal.h"
#include "stations/qth_container.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t line_end = input.find('\n');
    const std::string_view task = input.substr(0, line_end);
    std::optional<nlohmann::ordered_json> stored;
    if (line_end != std::string_view::npos) {
        try {
            stored = brellix::parse_python_literal(input.substr(line_end + 1));
        } catch (const brellix::PythonLiteralError&) {
        }
    }
    static brellix::QthEntry home = [] {
        brellix::QthEntry entry;
        entry.uuid = "6f1c0c8e-2b6a-4d43-9a5e-0d4c8f0b7a11";
        entry.name = "Home";
        return entry;
    }();
    const brellix::BatchTask parsed = brellix::parse_batch_task(task, stored, [](std::string_view name) {
        return name == "home" ? &home : nullptr;
    });
    if (!parsed.configuration) return 0;
    const nlohmann::ordered_json& configuration = *parsed.configuration;
    if (!configuration.contains("qth_name")) std::abort();
    const std::string method = configuration["command"].get<std::string>();
    const nlohmann::ordered_json* defaults = brellix::default_parameters_of(method);
    if (defaults == nullptr) std::abort();
    for (const auto& [key, value] : defaults->items()) {
        // Typed texts are checked where the file is named; a typed deviation may be any real.
        if (key == "file_suffix" || key == "calibration_sdr_clock_deviation") continue;
        if (!configuration.contains(key) || brellix::import_parameter_fault(key, configuration[key], *defaults)) std::abort();
    }
    return 0;
}
