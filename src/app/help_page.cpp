/*
 * Picks the page from the popup in front, and asks about the log editor only where that popup does
 * not settle it.
 */
#include "app/help_page.h"

namespace brellix::app {

std::string_view help_page_for(PopupContent topmost, bool log_editor_open) {
    switch (topmost) {
        case PopupContent::Import: return kHelpImport;
        case PopupContent::Setup:
        case PopupContent::QthManager: return kHelpSetup;
        case PopupContent::AnalysisSelection: return kHelpAnalysisOptions;
        case PopupContent::Other: return kHelpMain;
        case PopupContent::None:
        case PopupContent::Untitled: break;
    }
    // Reached for None and Untitled; Other gets the main page even over an open log editor.
    return log_editor_open ? kHelpLog : kHelpMain;
}

}  // namespace brellix::app
