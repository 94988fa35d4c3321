#pragma once
// How a dialog of any panel or dialog folder opens itself in the main window:
// through a DialogHost, which the window implements with its popup stack, its
// timers and its queued message boxes. A dialog never includes the window's code
// and works the same above a plain test window.
//
// Popup variants: a fixed size in dp (no larger than the window, which at a high
// scaling may be smaller than the dialog) or a fraction of the window (following
// the window's size), closed by a click outside or not, with the help page F1
// opens while it is in front, and at most one open popup per dialog.

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "view/popup_content.h"
#include "view/widgets/popup_stack.h"

class QWidget;

namespace brellix {

class Scheduler;

class DialogHost {
public:
    virtual ~DialogHost() = default;
    virtual PopupStack& popups() = 0;
    // The GUI thread's timers (focus retries, delayed steps).
    virtual Scheduler& scheduler() = 0;
    // The window's message box with the single button "OK", queued behind the
    // boxes already open; returns at once and the dialog stays open beneath.
    virtual void message_box(const std::string& title, const std::string& text) = 0;
};

// A popup's size: fixed in dp, or a fraction of the window's width and height.
struct DialogSize {
    static DialogSize fixed_dp(double width_dp, double height_dp) { return {width_dp, height_dp, false}; }
    static DialogSize window_fraction(double width_part, double height_part) {
        return {width_part, height_part, true};
    }
    double width = 0.0;
    double height = 0.0;
    bool relative = false;

    // In pixels, for a window of the given size.
    QSize pixels(QSize window) const;
};

struct DialogOptions {
    QString title;
    DialogSize size = DialogSize::fixed_dp(680, 400);
    bool click_outside_closes = false;
    // The help page F1 opens while this popup is in front.
    PopupContent help = PopupContent::Other;
    // Top-left corner in the window; centred when not given.
    std::optional<QPoint> position;
    // Opening closes a popup of the same dialog that is still open (no callback
    // runs for it), so a dialog is never stacked on itself. Dialogs are told apart
    // by their content's object name.
    bool single_instance = true;
};

// The popup of one opened dialog. Closing goes to that popup only, never to a
// later opening of the same dialog; closing twice, or after the window has gone,
// does nothing.
class DialogPopup {
public:
    DialogPopup() = default;
    DialogPopup(PopupStack* stack, Popup* popup) : stack_(stack), popup_(popup) {}

    bool is_open() const { return !popup_.isNull() && popup_->isVisible(); }
    void close();
    Popup* popup() const { return popup_.data(); }

private:
    QPointer<PopupStack> stack_;
    QPointer<Popup> popup_;
};

// Opens `content` (the popup takes it over) above every other popup. A relative
// popup follows the window's size while it is open.
DialogPopup open_dialog(DialogHost& host, QWidget* content, const DialogOptions& options);

// The popups of the stack whose content carries `object_name`, bottom first.
std::vector<Popup*> open_popups_of(const PopupStack& stack, const QString& object_name);

}  // namespace brellix
