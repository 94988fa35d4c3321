#pragma once
// How the log editor seam the window is built with reaches the logbook share the
// window makes for itself (LogbookWindowPart). Made before the window, bound to
// its part once the window exists.

#include "app/window_seams.h"
#include "app/widgets/logbook_window_part.h"

namespace brellix::app {

class LogEditorSeam final : public LogEditorLink {
public:
    void bind(LogbookWindowPart* part) { part_ = part; }
    bool is_open() const override { return part_ && part_->is_open(); }
    bool is_dragging() const override { return part_ && part_->is_dragging(); }
    bool contains(int x, int y) const override { return part_ && part_->contains(x, y); }

private:
    LogbookWindowPart* part_ = nullptr;
};

}  // namespace brellix::app
