#pragma once
// Where the logbook panel stands while the station-database panel is open too:
// stacked in its own row below the database row, or, in a window at least 1920
// pixels wide, beside the database panel in the database row. The window asks
// after every layout pass and before either panel is built or dropped (with the
// width 1, which asks for the stacked arrangement); this says which move to make.

#include "app/window_geometry.h"

namespace brellix::app {

enum class PanelMove { None, LogbookIntoDatabaseRow, LogbookIntoOwnRow };

class PanelArrangement {
public:
    PanelAlignment alignment() const { return alignment_; }

    // With at most one panel open each stays in its own row and nothing moves.
    PanelMove arrange(bool database_open, bool logbook_open, int width);

private:
    PanelAlignment alignment_ = PanelAlignment::Vertical;
};

}  // namespace brellix::app
