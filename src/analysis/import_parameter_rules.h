#pragma once
// The rules of the import parameters a user can set, one per key, whether the
// value is typed in a batch task, kept by the import dialogs in the preferences or
// handed to the import engine. A value outside its rule would make an import plan
// work no recording needs (a measurement rate of 2^63 fills all memory), so every
// path checks it the same way.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace brellix {

inline constexpr int kFewestMeasurementsPerMinute = 24;
inline constexpr int kMostMeasurementsPerMinute = 240;

// Why `value` breaks the rule of `key` for the method whose defaults are given
// (for instance "must lie between 24 and 240"); none when it keeps the rule or
// the key has none. A value must also be of the kind of the method's default (a
// whole number where the default is one, any number where it is a real).
std::optional<std::string> import_parameter_fault(std::string_view key, const nlohmann::ordered_json& value,
                                                  const nlohmann::ordered_json& method_defaults);

// A method's stored parameter set made safe to merge over its defaults: a key the
// defaults lack is left out, a value that breaks its rule falls back to the
// default. Each change gives a line for the log.
struct CheckedImportParameters {
    nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
    std::vector<std::string> notes;
};
CheckedImportParameters checked_stored_parameters(std::string_view method, const nlohmann::ordered_json& stored);

}  // namespace brellix
