/*
 * Remembers the alignment last asked for and reports a move only when, with both panels open, the
 * width calls for the other one.
 */
#include "app/panel_arrangement.h"

namespace brellix::app {

PanelMove PanelArrangement::arrange(bool database_open, bool logbook_open, int width) {
    if (!database_open || !logbook_open) return PanelMove::None;
    const PanelAlignment wanted = panel_alignment_for_width(width);
    if (wanted == alignment_) return PanelMove::None;
    alignment_ = wanted;
    return wanted == PanelAlignment::Horizontal ? PanelMove::LogbookIntoDatabaseRow : PanelMove::LogbookIntoOwnRow;
}

}  // namespace brellix::app
