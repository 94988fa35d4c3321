/*
 * Builds the rows of both menus as plain data from the arguments alone. Nothing is kept between
 * calls, so a changed selection, view or calibration shows only in rows built anew. A disabled row
 * keeps its command, so the code that shows the rows has to honour the flag.
 */
#include "dialogs/analysis_menus.h"

namespace brellix::dialogs {

// Matches the whole name, case included. The result points at string literals, so it stays valid
// after the argument is gone.
std::string_view analysis_display_name(std::string_view analysis_name) {
    static constexpr std::pair<std::string_view, std::string_view> names[] = {
        {"analysis_9k", "MW 9kHz channel analysis"},
        {"analysis_10k", "MW 10kHz channel analysis"},
        {"analysis_10k_lowres", "MW 10kHz channel analysis (Pallimor)"},
        {"analysis_mw", "MW Full 9/10kHz channel analysis"},
        {"analysis_5k", "SW 5kHz channel analysis"},
    };
    for (const auto& [name, text] : names)
        if (name == analysis_name) return text;
    return "unknown analysis";
}

std::vector<MenuRow> analysis_selection_rows(const std::vector<std::string>& analysis_list,
                                             const std::optional<std::string>& active_analysis_name) {
    std::vector<MenuRow> rows;
    for (const std::string& name : analysis_list) {
        MenuRow row{std::string(analysis_display_name(name)), true, "open_analysis", name};
        // With no active name every row stays enabled. For analysis_5k and analysis_mw with
        // analysis_mw active, the second row reads "MW Full 9/10kHz channel analysis (currently
        // selected)" and is disabled.
        if (active_analysis_name && name == *active_analysis_name) {
            row.text += " (currently selected)";
            row.enabled = false;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<MenuRow> more_options_rows(bool all_channels_mode, bool have_calibration_data) {
    std::string compensation = "SDR Sampling Rate Offset Compensation";
    // The suffix tells why the row is disabled outside all-channels mode.
    if (!all_channels_mode) compensation += " (only in Overview)";
    return {
        {"Manual Tuning", true, "manual_tuning", {}},
        {"Contrast Settings", all_channels_mode, "contrast_settings", {}},
        {compensation, all_channels_mode, "sdr_clock_compensation", {}},
        {"Generate SDR Sampling Rate Offset Analysis", have_calibration_data, "sdr_clock_compensation_analysis", {}},
        {"Generate Noise Map", all_channels_mode, "noise_map", {}},
        {"Show Current Recording in Explorer", true, "show_recording", {}},
        // Always disabled: the program offers no export of the analysis as one picture.
        {"Save Analysis as Image", false, "save_image", {}},
    };
}

}  // namespace brellix::dialogs
