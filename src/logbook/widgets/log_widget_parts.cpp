/*
 * Turns mouse, key and focus events into calls on small rule objects and shows what these decide.
 * A step label or a typed text changes the digit, and the effects it returns select text or pass
 * the focus on by timer. The title strip feeds pointer positions into its drag and hands the
 * resulting corner to a callback. The fitted field measures its text again whenever the text, its
 * size or its font changes.
 */
#include "logbook/widgets/log_widget_parts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <chrono>

namespace brellix {

namespace {
// A hand-over to the next digit uses this delay twice: 100 ms until the focus moves, then 100 ms
// until the new field's text is selected.
constexpr auto kFocusDelay = std::chrono::milliseconds(100);
const QColor kStepLabelColour(60, 60, 60);
const QColor kStepOutline(128, 128, 128);
}  // namespace

ClickableLabel::ClickableLabel(const QString& text, int value, bool upper, QWidget* parent)
    : QLabel(text, parent), value_(value), upper_(upper) {
    setAlignment(Qt::AlignCenter);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
}

void ClickableLabel::paintEvent(QPaintEvent* event) {
    {
        // The inner block ends this painter before `QLabel::paintEvent()` opens its own, since a
        // widget can have only one active painter. The label's text then lands on top of the
        // field.
        QPainter painter(this);
        painter.fillRect(rect(), kStepLabelColour);
        painter.setPen(QPen(kStepOutline, 1));
        // The "+" outline reaches one pixel up, the "-" one one pixel down.
        painter.drawRect(QRect(0, upper_ ? 0 : 1, width() - 1, height() - 2));
    }
    QLabel::paintEvent(event);
}

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
    // A press that is not taken goes on to the base class. One that is taken steps at once,
    // without waiting for the release.
    if (press_.touch_down(rect().contains(event->position().toPoint()))) {
        event->accept();
        if (on_step_) on_step_(value_);
        return;
    }
    QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
    press_.touch_up();
    QLabel::mouseReleaseEvent(event);
}

// Typing and both step labels meet in `apply()`, so the field shows what the digit made of the
// input and not the raw text. The digit is held by reference and must outlive this widget's use of
// it.
NumberInput::NumberInput(SinpoDigit& digit, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), digit_(digit), scheduler_(scheduler) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setObjectName("sinpo_digit");
    field_ = new QLineEdit(QString::fromStdString(digit_.field()), this);
    field_->setObjectName("ti_text");
    field_->setAlignment(Qt::AlignCenter);
    layout->addWidget(field_, 2);
    auto* steps = new QVBoxLayout();
    steps->setSpacing(0);
    auto* plus = new ClickableLabel("+", 1, true, this);
    auto* minus = new ClickableLabel("-", -1, false, this);
    steps->addWidget(plus, 1);
    steps->addWidget(minus, 1);
    layout->addLayout(steps, 1);

    const auto step = [this](int value) { apply(digit_.on_change(value)); };
    plus->set_on_step(step);
    minus->set_on_step(step);
    connect(field_, &QLineEdit::textEdited, this,
            [this](const QString& text) { apply(digit_.on_text(text.toStdString())); });
    field_->installEventFilter(this);
}

// The text is written before the selection, because `setText()` would clear it. Writing it does
// not fire `textEdited`, so a corrected text does not come back as new input.
void NumberInput::apply(SinpoDigit::Effects effects) {
    const QString shown = QString::fromStdString(digit_.field());
    if (field_->text() != shown) field_->setText(shown);
    if (effects.select_all) field_->selectAll();
    if (effects.focus_next && next_)
        focus_timer_ = scheduler_.one_shot(kFocusDelay, [next = next_] { next->set_input_focus(); });
}

void NumberInput::set_input_focus() { field_->setFocus(); }

void NumberInput::set_text(const QString& text) { apply(digit_.set_text(text.toStdString())); }

bool NumberInput::eventFilter(QObject* watched, QEvent* event) {
    // A digit that gains the focus has its text selected a moment later, so the
    // next key replaces it.
    if (watched == field_ && event->type() == QEvent::FocusIn)
        select_timer_ = scheduler_.one_shot(kFocusDelay, [this] { field_->selectAll(); });
    // The event is passed on and not swallowed, so the field still handles the focus itself.
    return QWidget::eventFilter(watched, event);
}

DragLabel::DragLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

// The strip's parent is the editor and the editor's parent is the window. Window coordinates are
// needed because the strip moves along with the drag, so a point measured in it would shift with
// every move. In a window 800 high, a pointer 30 below the top gives y = 770. Without a window
// only the direction of y is kept.
std::pair<double, double> DragLabel::window_point(QMouseEvent* event) const {
    QWidget* window = parentWidget() ? parentWidget()->parentWidget() : nullptr;
    if (!window) return {event->position().x(), -event->position().y()};
    const QPointF point = mapTo(window, event->position().toPoint());
    return {point.x(), window->height() - point.y()};
}

void DragLabel::mousePressEvent(QMouseEvent* event) {
    const auto [x, y] = window_point(event);
    // The drag starts from both the pointer and the editor's corner at this moment, so the editor
    // does not jump to the pointer. Without a move handler no drag begins.
    if (current_position_ && drag_.touch_down(rect().contains(event->position().toPoint()), x, y, current_position_())) {
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void DragLabel::mouseMoveEvent(QMouseEvent* event) {
    if (!drag_.dragging()) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    const auto [x, y] = window_point(event);
    const auto [to_x, to_y] = drag_.target(x, y);
    if (set_pos_) set_pos_(to_x, to_y);
    event->accept();
}

void DragLabel::mouseReleaseEvent(QMouseEvent* event) {
    drag_.touch_up();
    QLabel::mouseReleaseEvent(event);
}

// `base_` remembers the full-size font, from which each fit starts anew.
FittedTextField::FittedTextField(QWidget* parent) : QLineEdit(parent), base_(font()) { setReadOnly(true); }

void FittedTextField::set_fitted_text(const QString& text) {
    // The text must be in place before `fit()` measures it. The cursor goes to the start so that a
    // text too wide even at the smallest size shows its beginning.
    setText(text);
    fit();
    setCursorPosition(0);
}

void FittedTextField::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    fit();
}

void FittedTextField::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    // `setFont()` in `fit()` causes a font change event of its own. Without the flag the reduced
    // font would become `base_`, and the text could never grow back.
    if (event->type() != QEvent::FontChange || fitting_) return;
    base_ = font();
    fit();
}

int FittedTextField::text_room() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    // The line edit keeps two pixels free at each side of its text.
    return contents.width() - textMargins().left() - textMargins().right() - 2 * 2;
}

// Starting from `base_` lets the text grow again when the field widens or the text gets shorter.
// With a base of 16 pixels the sizes 16, 15 and so on are tried, and 8 is the last one set,
// whether or not the text fits then.
void FittedTextField::fit() {
    const int room = text_room();
    QFont fitted = base_;
    const int base_size = QFontInfo(base_).pixelSize();
    // Down to half the size at most: below that nothing could be read.
    for (int size = base_size; size > base_size / 2 && QFontMetrics(fitted).horizontalAdvance(text()) > room; --size)
        fitted.setPixelSize(size - 1);
    // Leaving here when the font is unchanged avoids a needless font change and the new layout it
    // brings.
    if (fitted == font()) return;
    fitting_ = true;
    setFont(fitted);
    fitting_ = false;
}

}  // namespace brellix
