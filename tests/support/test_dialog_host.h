#pragma once
// A stand-in for the main window as dialogs see it: a plain window with a popup
// stack, a fake clock and a log of the message boxes asked for. Header only, for
// widget tests.

#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "support/fake_scheduler.h"
#include "view/widgets/dialog_popup.h"
#include "view/widgets/popup_stack.h"

namespace brellix::test {

class TestDialogHost final : public DialogHost {
public:
    // Timers on the fake clock, or on `timers` (the program's own, say) when given.
    explicit TestDialogHost(QSize size = QSize(1200, 800), Scheduler* timers = nullptr)
        : timers_(timers != nullptr ? timers : &scheduler_) {
        window_.resize(size);
        stack_ = new PopupStack(&window_);
        window_.show();
    }

    PopupStack& popups() override { return *stack_; }
    Scheduler& scheduler() override { return *timers_; }
    void message_box(const std::string& title, const std::string& text) override {
        messages.emplace_back(title, text);
    }

    QWidget& window() { return window_; }
    FakeScheduler& clock() { return scheduler_; }

    std::vector<std::pair<std::string, std::string>> messages;

private:
    QWidget window_;
    PopupStack* stack_ = nullptr;
    FakeScheduler scheduler_;
    Scheduler* timers_;
};

}  // namespace brellix::test
