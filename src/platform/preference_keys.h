#pragma once
// Names of the preferences in the preferences store, with the defaults of the
// keys that are read outside the main window.

#include <cstdint>
#include <limits>
#include <string_view>

namespace brellix::preference_key {

// The user's limit of import workers; 0 means one per hardware thread.
inline constexpr std::string_view max_threads = "max_threads";
inline constexpr std::int64_t max_threads_default = 0;

// The worker limit that the import and the carrier views take (an int; above 0 it
// limits, else there is none) for a stored limit: a stored number beyond an int
// limits nothing either (it is more than any machine has), so it becomes the
// largest int, never a cut-off one (2^63-1 was -1, 2^32+3 was 3).
constexpr int worker_limit(std::int64_t stored) {
    if (stored <= 0) return 0;
    return stored > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(stored);
}

// The import dialogs' settings: one dictionary per method code, and the entries
// "advanced_settings" and "import_method". No default: absent means none kept.
inline constexpr std::string_view import_parameters = "import_parameters";

}  // namespace brellix::preference_key
