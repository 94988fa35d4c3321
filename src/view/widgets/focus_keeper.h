#pragma once
// The focus retries of a dialog's text line (view/focus_retry.h) bound to the
// widget: a child of the line, so it ends with the dialog, and stopped as soon
// as the line is hidden, which is what closing its popup does. While another
// popup lies above the line's popup it leaves the focus alone and starts again
// once its popup is the topmost.

#include <QObject>
#include <chrono>
#include <functional>

#include "view/focus_retry.h"

class QWidget;

namespace brellix {

class FocusKeeper final : public QObject {
public:
    // `on_focus` runs after each giving of the focus (place the cursor, select
    // the text); `on_focus_again` after the check's own giving.
    FocusKeeper(QWidget* line, Scheduler& scheduler, std::function<void()> on_focus = {},
                std::function<void()> on_focus_again = {});

    void start(std::chrono::milliseconds delay = FocusRetry::step) { retry_.start(delay); }
    void stop() { retry_.stop(); }
    bool active() const { return retry_.active(); }
    int attempts() const { return retry_.attempts(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool wait_while_covered();

    QWidget* line_;
    FocusRetry retry_;
};

}  // namespace brellix
