/*
 * Keeps the full text apart from the shortened one that QLabel shows, and derives the latter
 * afresh whenever the width or the font changes.
 */
#include "view/widgets/elided_label.h"

#include <QFontMetrics>
#include <QEvent>
#include <QResizeEvent>

namespace brellix {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent), full_text_(text) {
    // Otherwise QLabel could take a text containing tags for rich text.
    setTextFormat(Qt::PlainText);
}

QSize ElidedLabel::minimumSizeHint() const {
    const QMargins margins = contentsMargins();
    const int room = 2 * margin() + margins.left() + margins.right();
    return {fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) + room, QLabel::minimumSizeHint().height()};
}

QSize ElidedLabel::sizeHint() const {
    const QMargins margins = contentsMargins();
    const int room = 2 * margin() + margins.left() + margins.right();
    // Measured on the full text, not the shown one; otherwise a shortened label would ask only for
    // its shortened width.
    return {fontMetrics().horizontalAdvance(full_text_) + room, QLabel::sizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    shorten();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) shorten();
}

void ElidedLabel::shorten() {
    // With a margin of 2, a contents rectangle 100 wide leaves 96 for text.
    const int room = contentsRect().width() - 2 * margin();
    const QString shown = fontMetrics().elidedText(full_text_, Qt::ElideMiddle, room);
    if (shown != text()) setText(shown);
    setToolTip(shown == full_text_ ? QString() : full_text_);
}

}  // namespace brellix
