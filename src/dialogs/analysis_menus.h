#pragma once
// The rows of the two menus behind the main window's "Analysis" and "More"
// buttons: one button per analysis of the loaded data file, the one on show
// marked and disabled; and the "Analysis Options" actions, enabled by the view
// on show and by the data file's calibration.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brellix::dialogs {

struct MenuRow {
    std::string text;
    bool enabled = true;
    // The action word a press hands to the window ("open_analysis" for an analysis).
    std::string command;
    // The analysis a press opens.
    std::string analysis_name;
};

// The button text of an analysis ("unknown analysis" for a name without one).
std::string_view analysis_display_name(std::string_view analysis_name);

// One row per name, in the list's order (duplicates kept).
std::vector<MenuRow> analysis_selection_rows(const std::vector<std::string>& analysis_list,
                                             const std::optional<std::string>& active_analysis_name);
// 640 dp wide, 35 dp per analysis plus 125 dp high.
inline double analysis_selection_height_dp(std::size_t analyses) { return 35.0 * static_cast<double>(analyses) + 125.0; }

// The seven action rows of "Analysis Options".
std::vector<MenuRow> more_options_rows(bool all_channels_mode, bool have_calibration_data);

}  // namespace brellix::dialogs
