#pragma once
// The main window as its dialogs see it (view/widgets/dialog_popup.h): its popup
// stack, its timers and its queued message boxes. Made before the window, with
// the services that open dialogs, and bound by the window once it has built its
// popup stack; unbound again when the window goes.

#include <QPointer>
#include <functional>
#include <string>

#include "view/widgets/dialog_popup.h"

namespace brellix::app {

class WindowDialogHost final : public DialogHost {
public:
    using MessageBox = std::function<void(const std::string& title, const std::string& text)>;

    void bind(PopupStack& popups, Scheduler& scheduler, MessageBox message_box);
    void unbind();
    bool bound() const { return !popups_.isNull(); }

    // Only while bound: a dialog opens only from a window that exists.
    PopupStack& popups() override;
    Scheduler& scheduler() override;
    void message_box(const std::string& title, const std::string& text) override;

private:
    QPointer<PopupStack> popups_;
    Scheduler* scheduler_ = nullptr;
    MessageBox message_box_;
};

}  // namespace brellix::app
