/*
 * Lets one request at a time through to the presenter and parks the rest in a deque. A press ends
 * the open box, runs its action and sends the oldest waiting request back through the same entry
 * point, so the open flag alone decides between showing and queuing.
 */
#include "app/message_box_queue.h"

#include <algorithm>
#include <cmath>

#include "app/window_constants.h"

namespace brellix::app {

void MessageBoxQueue::message_box(MessageBoxRequest request) {
    if (box_open_) {
        waiting_.push_back(std::move(request));
        return;
    }
    auto box = std::make_shared<OpenMessageBox>();
    box->request = std::move(request);
    presenter_.show(box);
    box_open_ = true;
}

void MessageBoxQueue::message_box(std::string title, std::string text) {
    MessageBoxRequest request;
    request.title = std::move(title);
    request.text = std::move(text);
    message_box(std::move(request));
}

// The box is taken by value, so its request and callbacks outlive the dismissal and the action.
void MessageBoxQueue::press(std::shared_ptr<OpenMessageBox> box, int button) {
    if (!box || !box->open) return;
    presenter_.dismiss(box);
    box->open = false;
    box_open_ = false;
    const auto& action = button == 2 ? box->request.callback2 : box->request.callback1;
    if (action) action();
    // With A and B waiting and an action that opens C, A is taken out, finds C open and goes
    // behind B.
    if (!waiting_.empty()) {
        MessageBoxRequest next = std::move(waiting_.front());
        waiting_.pop_front();
        message_box(std::move(next));
    }
}

MessageBoxSize message_box_size(double window_width_dp, std::string_view text, bool two_buttons) {
    return message_box_size(window_width_dp, static_cast<int>(std::count(text.begin(), text.end(), '\n') + 1),
                            two_buttons);
}

MessageBoxSize message_box_size(double window_width_dp, int lines, bool two_buttons) {
    const double text_height = 25.0 * lines;
    const double width = std::max(std::floor(window_width_dp / 2), 0.9 * minimum_width);
    // Two lines and two buttons give 120 + 50 + 80 = 250 high, with a label of 70.
    return {width, 120.0 + text_height + (two_buttons ? 80.0 : 40.0), 20.0 + text_height};
}

}  // namespace brellix::app
