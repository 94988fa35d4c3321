#pragma once
// Which help page F1 (and the About box's "Help") opens: chosen by the popup in
// front, else by the open log editor.

#include <string_view>

#include "view/popup_content.h"

namespace brellix::app {

std::string_view help_page_for(PopupContent topmost, bool log_editor_open);

inline constexpr std::string_view kHelpMain = "brellix_help.html";
inline constexpr std::string_view kHelpImport = "brellix_help_import.html";
inline constexpr std::string_view kHelpSetup = "brellix_help_setup.html";
inline constexpr std::string_view kHelpAnalysisOptions = "brellix_help_analysis_options.html";
inline constexpr std::string_view kHelpLog = "brellix_help_log.html";

}  // namespace brellix::app
