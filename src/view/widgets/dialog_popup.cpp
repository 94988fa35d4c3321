/*
 * Opens a dialog's content as a popup on the host's stack and returns a handle that can close just
 * that popup. Earlier popups with the same content name are dismissed first, then the size is
 * worked out in pixels and the stack opens the new one. A popup sized as a share of the window
 * also gets a follower that recomputes its size on every resize of the stack.
 */
#include "view/widgets/dialog_popup.h"

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <cmath>

#include "view/display_density.h"

namespace brellix {

namespace {

// Keeps a relative popup at its share of the window: the stack takes the
// window's size, and this resizes (and puts back in place) the popup after it.
class RelativeSizeFollower final : public QObject {
public:
    // The popup is the parent, so the follower is deleted with it and its event filter ends there
    // too.
    RelativeSizeFollower(Popup* popup, PopupStack* stack, DialogSize size)
        : QObject(popup), popup_(popup), stack_(stack), size_(size) {
        stack->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) stack_->resize_popup(popup_, size_.pixels(stack_->rect().size()));
        return false;
    }

private:
    Popup* popup_;
    PopupStack* stack_;
    DialogSize size_;
};

}  // namespace

QSize DialogSize::pixels(QSize window) const {
    // Rounds down, so a window 1001 pixels wide at a fraction of 0.5 gives 500.
    if (relative)
        return {static_cast<int>(std::floor(window.width() * width)), static_cast<int>(std::floor(window.height() * height))};
    return {dp_int(width), dp_int(height)};
}

void DialogPopup::close() {
    if (stack_ && popup_) stack_->dismiss(popup_);
    // A dismissed popup may exist, hidden, for a while longer; clearing the pointer makes a second
    // call do nothing.
    popup_ = nullptr;
}

std::vector<Popup*> open_popups_of(const PopupStack& stack, const QString& object_name) {
    std::vector<Popup*> found;
    // Contents without a name can't be told apart, so they match nothing, and single_instance then
    // closes nothing.
    if (object_name.isEmpty()) return found;
    for (QObject* child : stack.children()) {
        auto* popup = dynamic_cast<Popup*>(child);
        // A dismissed popup is hidden until its deletion comes round.
        if (popup == nullptr || popup->isHidden() || popup->content() == nullptr) continue;
        if (popup->content()->objectName() == object_name) found.push_back(popup);
    }
    return found;
}

DialogPopup open_dialog(DialogHost& host, QWidget* content, const DialogOptions& look) {
    PopupStack& stack = host.popups();
    if (look.single_instance)
        for (Popup* earlier : open_popups_of(stack, content->objectName())) stack.dismiss(earlier);
    PopupOptions options;
    options.title = look.title;
    options.size = look.size.pixels(stack.parentWidget() ? stack.parentWidget()->size() : stack.rect().size());
    options.auto_dismiss = look.click_outside_closes;
    options.content_kind = look.help;
    options.position = look.position;
    Popup* popup = stack.open(content, options);
    if (look.size.relative) new RelativeSizeFollower(popup, &stack, look.size);
    return DialogPopup(&stack, popup);
}

}  // namespace brellix
