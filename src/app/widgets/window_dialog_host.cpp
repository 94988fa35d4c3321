/*
 * Keeps the window's popup stack, scheduler and message box from bind() to unbind() and lends them
 * to the dialogs. Outside that span asking for the stack or the scheduler throws, while a message
 * box is dropped silently.
 */
#include "app/widgets/window_dialog_host.h"

#include <stdexcept>
#include <utility>

namespace brellix::app {

void WindowDialogHost::bind(PopupStack& popups, Scheduler& scheduler, MessageBox message_box) {
    popups_ = &popups;
    scheduler_ = &scheduler;
    message_box_ = std::move(message_box);
}

void WindowDialogHost::unbind() {
    popups_ = nullptr;
    scheduler_ = nullptr;
    message_box_ = nullptr;
}

PopupStack& WindowDialogHost::popups() {
    if (popups_.isNull()) throw std::logic_error("a dialog was opened without a main window");
    return *popups_;
}

// This plain pointer is cleared only by unbind(), whereas the QPointer to the popup stack also
// turns null by itself when the stack is deleted.
Scheduler& WindowDialogHost::scheduler() {
    if (scheduler_ == nullptr) throw std::logic_error("a dialog was opened without a main window");
    return *scheduler_;
}

void WindowDialogHost::message_box(const std::string& title, const std::string& text) {
    if (message_box_) message_box_(title, text);
}

}  // namespace brellix::app
