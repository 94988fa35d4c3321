/*
 * Gives a line the keyboard focus through a FocusRetry, whose hooks focus the line, test whether
 * it has the focus and report whether its popup is covered. While covered, the attempt is put off
 * until the popup is uncovered, and hiding the line stops the retries.
 */
#include "view/widgets/focus_keeper.h"

#include <QEvent>
#include <QWidget>
#include <utility>

#include "view/widgets/popup_stack.h"

namespace brellix {

namespace {

void focus_line(QWidget* line) {
    // A line of a popup that is not in the active window would not get the keyboard.
    if (QWidget* window = line->window(); window != nullptr && !window->isActiveWindow()) window->activateWindow();
    line->setFocus(Qt::OtherFocusReason);
}

}  // namespace

// As a child of the line, the keeper can't outlive it, so the hooks may use line_ unchecked.
// Either callback may be empty and runs after the focus request.
FocusKeeper::FocusKeeper(QWidget* line, Scheduler& scheduler, std::function<void()> on_focus,
                         std::function<void()> on_focus_again)
    : QObject(line),
      line_(line),
      retry_(scheduler, FocusRetry::Hooks{
                            [this, on_focus = std::move(on_focus)] {
                                focus_line(line_);
                                if (on_focus) on_focus();
                            },
                            [this, on_focus_again = std::move(on_focus_again)] {
                                focus_line(line_);
                                if (on_focus_again) on_focus_again();
                            },
                            [this] { return line_->hasFocus(); },
                            [this] { return wait_while_covered(); }}) {
    line->installEventFilter(this);
}

bool FocusKeeper::wait_while_covered() {
    Popup* popup = popup_of(line_);
    if (!is_covered(popup)) return false;
    popup->when_uncovered(this, [this] {
        // The line may have been hidden in the meantime, and then no new attempt starts.
        if (line_->isVisible()) start(std::chrono::milliseconds(0));
    });
    return true;
}

bool FocusKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == line_ && event->type() == QEvent::Hide) retry_.stop();
    // Only observes; the line still handles the event itself.
    return false;
}

}  // namespace brellix
