#pragma once
// The preferences file (preferences.py) as the window's store.

#include <memory>
#include <string>

#include "app/main_window_preferences.h"

namespace brellix::app {

std::unique_ptr<PreferenceStore> open_preference_file(const std::string& folder, const std::string& file_name);

}  // namespace brellix::app
