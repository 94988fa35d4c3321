/*
 * Keeps open popups in a vector whose last entry is the topmost and draws one overlay beneath them
 * all. Opening appends a popup, cuts it to the window, places it and gives it the keyboard;
 * dismissing takes it out of the vector first, then runs its handler and returns focus to the
 * popup beneath. The application's focus changes are noted in the popup they fall in, which is
 * what that return relies on. An event filter on the window repeats fitting and placing after a
 * resize.
 */
#include "view/widgets/popup_stack.h"

#include <QApplication>
#include <QEvent>
#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "view/display_density.h"
#include "view/widgets/elided_label.h"

namespace brellix {

Popup::Popup(QWidget* content, PopupOptions options, QWidget* parent)
    : QFrame(parent), options_(std::move(options)), wanted_size_(options_.size), content_(content) {
    setObjectName("popup");
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(40, 40, 40));
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(dp_int(6), dp_int(6), dp_int(6), dp_int(6));
    layout->setSpacing(dp_int(4));
    if (!options_.title.isEmpty()) {
        // A long title (a path) is shortened in the middle to the popup's width.
        auto* title = new ElidedLabel(options_.title, this);
        title->setObjectName("popup_title");
        QFont font = title->font();
        font.setPixelSize(dp_int(16));
        title->setFont(font);
        layout->addWidget(title);
        auto* separator = new QFrame(this);
        separator->setFrameShape(QFrame::HLine);
        layout->addWidget(separator);
    }
    // From here the popup owns the content and deletes it with itself.
    content->setParent(this);
    layout->addWidget(content, 1);
    setFixedSize(options_.size);
}

// The contents rectangle already leaves out the frame, so only the layout's margins come off: 400
// pixels with margins of 6 give 388.
int Popup::content_width() const {
    const QMargins margins = layout()->contentsMargins();
    return contentsRect().width() - margins.left() - margins.right();
}

// The handler is moved out before it runs, so a nested call finds none and it cannot run twice.
void Popup::run_on_dismiss() {
    auto on_dismiss = std::move(on_dismiss_);
    on_dismiss_ = nullptr;
    if (on_dismiss) on_dismiss();
}

void Popup::when_uncovered(QObject* guard, std::function<void()> action) {
    when_uncovered_.push_back({guard, std::move(action)});
}

void Popup::run_when_uncovered() {
    // An action may open a popup of its own, or ask again.
    std::vector<UncoverAction> actions = std::move(when_uncovered_);
    // Actions asked for during the loop land in the emptied list and wait for the next uncovering,
    // and the loop's own list does not change under it.
    when_uncovered_.clear();
    for (UncoverAction& entry : actions)
        if (entry.guard && entry.action) entry.action();
}

Popup* popup_of(QWidget* widget) {
    for (QWidget* at = widget; at != nullptr; at = at->parentWidget())
        if (auto* popup = dynamic_cast<Popup*>(at)) return popup;
    return nullptr;
}

// False for null and for a popup whose parent is no stack.
bool is_covered(const Popup* popup) {
    const auto* stack = popup == nullptr ? nullptr : dynamic_cast<const PopupStack*>(popup->parentWidget());
    return stack != nullptr && stack->topmost() != popup;
}

PopupStack::PopupStack(QWidget* window) : QWidget(window) {
    setObjectName("popup_stack");
    hide();
    window->installEventFilter(this);
    follow_window();
    focus_watch_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { note_focus(now); });
}

// The popups are deleted after this, as children, and a popup with the focus
// moves it as it goes: the stack is no longer there to note it.
PopupStack::~PopupStack() { disconnect(focus_watch_); }

void PopupStack::note_focus(QWidget* now) {
    if (now == nullptr) return;
    for (const auto& popup : popups_)
        if (popup && popup->isAncestorOf(now)) popup->set_last_focus(now);
}

Popup* PopupStack::open(QWidget* content, PopupOptions options) {
    auto* popup = new Popup(content, std::move(options), this);
    popups_.emplace_back(popup);
    follow_window();
    fit(popup);
    place(popup);
    show();
    raise();
    popup->show();
    popup->raise();
    // Keys typed now belong to the new popup, not to a line of one beneath; a
    // widget of its own that already asked for the focus keeps it.
    if (!popup->isAncestorOf(QApplication::focusWidget())) popup->setFocus(Qt::OtherFocusReason);
    update();
    return popup;
}

void PopupStack::dismiss(Popup* popup) {
    const auto found = std::find(popups_.begin(), popups_.end(), popup);
    if (found == popups_.end() || popup == nullptr) return;
    const bool was_on_top = popup == topmost();
    // Out of the vector before any handler runs: topmost() then names the popup beneath, and a
    // handler that dismisses the same popup again returns early.
    popups_.erase(found);
    // Taken before the hide: hiding moves the focus on, maybe into the popup beneath.
    const QPointer<Popup> beneath = was_on_top ? topmost() : nullptr;
    const QPointer<QWidget> focus_beneath = beneath ? beneath->last_focus() : nullptr;
    popup->hide();
    popup->run_on_dismiss();
    // Deletion waits for the event loop, since the call may come from a handler of a widget inside
    // the popup.
    popup->deleteLater();
    // Tested after the handler, which may have opened another popup that needs the stack visible.
    if (popups_.empty()) hide();
    // Unless the closing opened a popup of its own above it.
    if (beneath && beneath == topmost()) {
        // The noted widget may have been deleted, hidden or disabled while it was covered.
        if (focus_beneath && focus_beneath->isVisible() && focus_beneath->isEnabled())
            focus_beneath->setFocus(Qt::OtherFocusReason);
        beneath->run_when_uncovered();
    }
    update();
}

Popup* PopupStack::topmost() const { return popups_.empty() ? nullptr : popups_.back().data(); }

PopupContent PopupStack::topmost_content() const {
    // Only the top entry counts: an untitled popup gives Untitled even with a titled one beneath.
    const Popup* top = topmost();
    if (top == nullptr) return PopupContent::None;
    if (top->options().title.isEmpty()) return PopupContent::Untitled;
    return top->options().content_kind;
}

bool PopupStack::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        follow_window();
        for (const auto& popup : popups_)
            if (popup) {
                fit(popup);
                place(popup);
            }
    }
    return QWidget::eventFilter(watched, event);
}

void PopupStack::mousePressEvent(QMouseEvent* event) {
    Popup* top = topmost();
    // Clicks that a popup's widgets ignore travel up to the stack as their parent, so the position
    // is checked before closing.
    if (top != nullptr && !top->geometry().contains(event->position().toPoint()) && top->options().auto_dismiss)
        dismiss(top);
    // Accepting ends the click here, so it does not travel on to the window.
    event->accept();
}

void PopupStack::paintEvent(QPaintEvent*) {
    const Popup* top = topmost();
    if (top == nullptr || top->options().transparent_overlay) return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 110));
}

void PopupStack::resize_popup(Popup* popup, QSize size) {
    if (popup == nullptr || std::find(popups_.begin(), popups_.end(), popup) == popups_.end()) return;
    popup->set_wanted_size(size);
    fit(popup);
    place(popup);
}

void PopupStack::fit(Popup* popup) {
    // A wanted 800 by 600 in a stack of 640 by 700 becomes 640 by 600. The wanted size itself
    // stays, so a later, larger window restores it.
    const QSize fitting = popup->wanted_size().boundedTo(rect().size());
    if (popup->size() != fitting) popup->setFixedSize(fitting);
}

// Runs after fit(), because centring reads the popup's final size: 400 wide in 640 starts at 120.
// A given position is used unchanged.
void PopupStack::place(Popup* popup) {
    if (popup->options().position) {
        popup->move(*popup->options().position);
        return;
    }
    popup->move((width() - popup->width()) / 2, (height() - popup->height()) / 2);
}

void PopupStack::follow_window() {
    if (parentWidget() != nullptr) setGeometry(parentWidget()->rect());
}

}  // namespace brellix
