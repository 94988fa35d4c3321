#pragma once
// The main window's modal popups: message boxes, the splash, dialogs and menus
// open inside the window, one above the other. While any is open an overlay
// covers the window and takes every click; only the topmost popup answers. A
// popup that allows it is closed by a click outside it. A new popup takes the
// keyboard, so typing never reaches a popup beneath; when a popup closes, the
// one beneath it gets the keyboard back where it had it. A popup is never larger
// than the window: one asked for larger is cut to the window's size (its content
// makes do with less) and takes its full size again once the window has room.

#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "view/popup_content.h"

class QLabel;

namespace brellix {

struct PopupOptions {
    QString title;           // empty: a plain modal view without title
    QSize size;              // fixed size in pixels, within the window's
    bool auto_dismiss = true;  // a click outside closes it
    bool transparent_overlay = false;
    PopupContent content_kind = PopupContent::Other;
    // Top-left corner in the window; centred when not given.
    std::optional<QPoint> position;
};

class Popup : public QFrame {
public:
    Popup(QWidget* content, PopupOptions options, QWidget* parent);
    const PopupOptions& options() const { return options_; }
    QWidget* content() const { return content_; }
    // The size asked for, which the window may cut.
    QSize wanted_size() const { return wanted_size_; }
    void set_wanted_size(QSize size) { wanted_size_ = size; }
    // The width the content has in the popup as it is now.
    int content_width() const;
    // Runs once when the popup closes, however it closes.
    void set_on_dismiss(std::function<void()> on_dismiss) { on_dismiss_ = std::move(on_dismiss); }
    void run_on_dismiss();
    // The widget inside that last had the keyboard focus, while it is still there.
    QWidget* last_focus() const { return last_focus_.data(); }
    void set_last_focus(QWidget* widget) { last_focus_ = widget; }
    // Runs `action` once, when this popup is the topmost again after the popups
    // above it have closed; dropped when `guard` is gone by then.
    void when_uncovered(QObject* guard, std::function<void()> action);
    void run_when_uncovered();

private:
    struct UncoverAction {
        QPointer<QObject> guard;
        std::function<void()> action;
    };

    PopupOptions options_;
    QSize wanted_size_;
    QWidget* content_;
    std::function<void()> on_dismiss_;
    QPointer<QWidget> last_focus_;
    std::vector<UncoverAction> when_uncovered_;
};

// The popup `widget` lies in, or null outside any popup.
Popup* popup_of(QWidget* widget);
// A popup of a stack with another popup above it.
bool is_covered(const Popup* popup);

class PopupStack : public QWidget {
public:
    explicit PopupStack(QWidget* window);
    ~PopupStack() override;

    // Opens `content` in a new popup at the top of the stack; the stack owns it.
    Popup* open(QWidget* content, PopupOptions options);
    // Closes one popup (and nothing else); unknown or closed popups are ignored.
    void dismiss(Popup* popup);
    // Gives an open popup a new size (cut to the window's, as at its opening) and
    // puts it back in its place.
    void resize_popup(Popup* popup, QSize size);

    Popup* topmost() const;
    bool empty() const { return popups_.empty(); }
    std::size_t size() const { return popups_.size(); }
    // What the help key looks at: the topmost titled popup's content.
    PopupContent topmost_content() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fit(Popup* popup);
    void place(Popup* popup);
    void follow_window();
    void note_focus(QWidget* now);

    std::vector<QPointer<Popup>> popups_;
    QMetaObject::Connection focus_watch_;
};

}  // namespace brellix
