/*
 * Chooses between the info text and the task text and passes changes to the label writer. Every
 * setter stores its part and ends in update(), which compares the deadline with the clock. An info
 * text that has run out disappears only at the next update(), so that has to be called repeatedly.
 */
#include "app/status_bar.h"

namespace brellix::app {

namespace {
constexpr double kInfoSeconds = 2.0;
constexpr double kLongInfoSeconds = 10.0;
}  // namespace

StatusBar::StatusBar(Clock clock, LabelWriter write_label)
    : clock_(std::move(clock)), write_label_(std::move(write_label)), info_deadline_(clock_() - 10.0) {}

void StatusBar::set_info_text(std::string text, bool show_long) {
    info_deadline_ = clock_() + (show_long ? kLongInfoSeconds : kInfoSeconds);
    info_text_ = std::move(text);
    update();
}

void StatusBar::clear_info_text() {
    info_deadline_ = clock_();
    info_text_.clear();
    update();
}

void StatusBar::set_task_text(std::string text) {
    task_text_ = std::move(text);
    update();
}

void StatusBar::update() {
    // The deadline itself counts as over: an info text set at 100.0 shows until just before 102.0.
    // This is also why clear_info_text() can set the deadline to the present moment.
    const std::string& shown = info_deadline_ > clock_() ? info_text_ : task_text_;
    if (shown == label_text_) return;
    label_text_ = shown;
    if (write_label_) write_label_(label_text_);
}

}  // namespace brellix::app
