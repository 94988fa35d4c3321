#pragma once
// The main window's message boxes: one box on screen at a time, later requests
// wait first-in-first-out. The queue decides what is shown and when; a presenter
// (the window's popup stack, or a test) builds and removes the popups.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace brellix::app {

struct MessageBoxRequest {
    std::string title;
    std::string text;
    std::string button1_text = "OK";
    std::function<void()> callback1;
    // A box with a second button shows it above the first.
    std::optional<std::string> button2_text;
    std::function<void()> callback2;
};

// A box with one button that only closes it.
inline MessageBoxRequest message_box_request(std::string title, std::string text, std::string button1_text = "OK") {
    MessageBoxRequest request;
    request.title = std::move(title);
    request.text = std::move(text);
    request.button1_text = std::move(button1_text);
    return request;
}

// The box on screen. Both of its buttons share it: once the first press has
// closed it, `open` is false and every later press is ignored.
struct OpenMessageBox {
    MessageBoxRequest request;
    bool open = true;
};

class MessageBoxPresenter {
public:
    virtual ~MessageBoxPresenter() = default;
    // Builds and opens the popup; its buttons call MessageBoxQueue::press.
    virtual void show(const std::shared_ptr<OpenMessageBox>& box) = 0;
    virtual void dismiss(const std::shared_ptr<OpenMessageBox>& box) = 0;
};

class MessageBoxQueue {
public:
    explicit MessageBoxQueue(MessageBoxPresenter& presenter) : presenter_(presenter) {}

    // Shows the box now, or queues it while another box is open.
    void message_box(MessageBoxRequest request);
    void message_box(std::string title, std::string text);

    // A press on button 1 or 2 of `box`: closes it, runs the button's action,
    // then shows the oldest waiting request. The flag is cleared before the
    // action runs, so a box the action asks for comes up at once and the waiting
    // request goes back to the end of the queue.
    void press(std::shared_ptr<OpenMessageBox> box, int button);

    bool box_open() const { return box_open_; }
    std::size_t waiting() const { return waiting_.size(); }

private:
    MessageBoxPresenter& presenter_;
    bool box_open_ = false;
    std::deque<MessageBoxRequest> waiting_;
};

// Sizes of a box in dp: the label is 20 + 25 per line high; the popup 120 + text
// height + 40 per button; the width half the window's width in dp cut to a whole
// number, but at least 0.9 times the minimum window width. The lines are those
// the text takes once wrapped to the box; the first form counts one more than the
// text has line breaks, as for a text whose lines all fit.
struct MessageBoxSize {
    double width_dp;
    double height_dp;
    double label_height_dp;
};
MessageBoxSize message_box_size(double window_width_dp, std::string_view text, bool two_buttons);
MessageBoxSize message_box_size(double window_width_dp, int lines, bool two_buttons);

}  // namespace brellix::app
