#pragma once
// How the seams the window is built with reach the logbook share the window
// makes for itself (LogbookWindowPart): the log editor seam asks the part, and
// the side panels' report of a new channel goes to the part's panel as well.
// Made before the window, bound to its part once the window exists.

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

// Side panels whose channel reports also reach the logbook panel.
class SidePanelsWithLogbook final : public SidePanels {
public:
    explicit SidePanelsWithLogbook(SidePanels& inner) : inner_(inner) {}
    void bind(LogbookWindowPart* part) { part_ = part; }

    void update_database_widget(std::optional<double> frequency_khz) override {
        inner_.update_database_widget(frequency_khz);
    }
    void update_logbook_widget(std::optional<double> frequency_khz) override {
        inner_.update_logbook_widget(frequency_khz);
        if (part_) part_->panel_hosting().update_logbook_widget(frequency_khz);
    }
    void database_time_changed(UtcTime date) override { inner_.database_time_changed(date); }
    void database_frequency_exact(double frequency_khz) override { inner_.database_frequency_exact(frequency_khz); }

private:
    SidePanels& inner_;
    LogbookWindowPart* part_ = nullptr;
};

}  // namespace brellix::app
