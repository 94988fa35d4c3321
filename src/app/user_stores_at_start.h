#pragma once
// The window's start-up step for the user's own stores: the first receiving
// location when there is none, and what the user is told about a preferences or
// locations file that could not be used (a damaged preferences file is set aside
// here, so that the message can say where it went).

#include <optional>
#include <string>
#include <vector>

#include "app/main_window_preferences.h"
#include "app/window_seams.h"

namespace brellix::app {

struct StartNotice {
    std::string title;
    std::string text;
};

// `settings` gives the old `qth` preference (the first location's name unless
// "not set") and the MWLIST identity. The notices come in the order to show them.
std::vector<StartNotice> prepare_user_stores(PreferenceStore& preferences, LocationStore* locations,
                                             const WindowSettings& settings);

// The batch log's lines about the same files (batch mode never writes them).
std::vector<std::string> batch_start_notes(const std::optional<StoreFileProblem>& preferences,
                                           const std::optional<StoreFileProblem>& locations);

}  // namespace brellix::app
