#pragma once
// Names of the preferences in the preferences store, with the defaults of the
// keys that are read outside the main window.

#include <cstdint>
#include <string_view>

namespace brellix::preference_key {

// The user's limit of import workers; 0 means one per hardware thread.
inline constexpr std::string_view max_threads = "max_threads";
inline constexpr std::int64_t max_threads_default = 0;

// The import dialogs' settings: one dictionary per method code, and the entries
// "advanced_settings" and "import_method". No default: absent means none kept.
inline constexpr std::string_view import_parameters = "import_parameters";

}  // namespace brellix::preference_key
