#pragma once
// The text at the right end of the status line: a short-lived info text (2 s, or
// 10 s for long notices) laid over the current task text. Deadlines are kept on
// a monotonic clock in seconds; the label is written only when its text changes.

#include <functional>
#include <string>

namespace brellix::app {

class StatusBar {
public:
    using Clock = std::function<double()>;
    using LabelWriter = std::function<void(const std::string&)>;

    // The deadline starts 10 s in the past, so no info text shows at start.
    StatusBar(Clock clock, LabelWriter write_label);

    void set_info_text(std::string text, bool show_long = false);
    void clear_info_text();
    // Without a text the default task text (empty) is set.
    void set_task_text(std::string text = {});
    // The refresh of the repeating timer (and of every setter).
    void update();

    const std::string& label_text() const { return label_text_; }
    const std::string& task_text() const { return task_text_; }

private:
    Clock clock_;
    LabelWriter write_label_;
    std::string info_text_;
    double info_deadline_;
    std::string task_text_;
    std::string label_text_;
};

}  // namespace brellix::app
