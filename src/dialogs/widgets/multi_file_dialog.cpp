/*
 * Lists the recordings of a folder as pressable lines and hands the marked ones to a callback. The
 * constructor scans the folder into selection_, and build_list makes one RecordingLine per entry
 * in the same order, so an index means the same recording in both. Line presses and bulk buttons
 * change selection_ only; show_marks then carries its state over to the line colours and the
 * Finish button. on_finish takes the result, closes the popup and calls back, in that order.
 */
#include "dialogs/widgets/multi_file_dialog.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/osapi_fontname.h"
#include "view/display_density.h"
#include "view/widgets/font_files.h"

namespace brellix::dialogs {

namespace {

// The length is passed along because a string_view need not end in a zero byte.
QString qt_text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QWidget* spacer(int height, QWidget* parent) {
    auto* space = new QWidget(parent);
    space->setFixedHeight(height);
    return space;
}

QWidget* button_row(int height, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setFixedHeight(height);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return row;
}

// The row must come from button_row, as the cast relies on its QHBoxLayout. With the same stretch
// of 1, the buttons share the width evenly as long as their captions fit.
QPushButton* add_button(QWidget* row, const QString& text) {
    auto* button = new QPushButton(text, row);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    static_cast<QHBoxLayout*>(row->layout())->addWidget(button, 1);
    return button;
}

}  // namespace

RecordingLine::RecordingLine(const QString& text, bool readonly, std::function<void()> on_press, QWidget* parent)
    : QWidget(parent), text_(text), readonly_(readonly), on_press_(std::move(on_press)) {
    setObjectName("recording_line");
}

void RecordingLine::set_selection_mark(bool selected) {
    const QColor wanted = selected ? kSelected : kUnselected;
    // show_marks calls this for the whole list after each change, so lines that keep their colour
    // skip the repaint.
    if (wanted == background_) return;
    background_ = wanted;
    update();
}

void RecordingLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    painter.setPen(palette().color(QPalette::WindowText));
    // A line too long for the width is shortened at its right end.
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text_, Qt::ElideRight, width()));
}

// The press is accepted even on a read-only line, so it does not travel on to the list behind it.
void RecordingLine::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (readonly_) return;
    if (on_press_) on_press_();
}

// folder_ is declared before selection_ and so is ready for the scan; the parameter has been moved
// from by then. show_marks does not run during construction: the lines start in the unmarked
// colour and Finish starts disabled, which fits only a selection that begins with nothing marked.
MultiFileDialog::MultiFileDialog(std::string folder, MultiFileCallback callback, const HeaderReader& read_header)
    : folder_(std::move(folder)),
      selection_(scan_recordings(folder_, read_header)),
      callback_(std::move(callback)) {
    setObjectName("multi_file_selection");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(spacer(dp_int(10), this));
    layout->addWidget(build_bulk_row());
    layout->addWidget(spacer(dp_int(10), this));
    layout->addWidget(build_list(), 1);
    layout->addWidget(spacer(dp_int(10), this));
    layout->addWidget(build_bottom_row());
    layout->addWidget(spacer(dp_int(10), this));
}

QWidget* MultiFileDialog::build_bulk_row() {
    QWidget* row = button_row(dp_int(30), this);
    for (const BulkAction& bulk : kBulkActions) {
        QPushButton* button = add_button(row, qt_text(bulk.caption));
        button->setObjectName(qt_text(std::string("select_") + std::string(bulk.action)));
        // The button's handler keeps this view, not a copy of the text, so the text behind
        // kBulkActions must outlive the dialog.
        const std::string_view action = bulk.action;
        connect(button, &QPushButton::pressed, this, [this, action] { on_select(action); });
    }
    return row;
}

QWidget* MultiFileDialog::build_list() {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("scrlv");
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->verticalScrollBar()->setFixedWidth(7);
    auto* list = new QWidget(scroll);
    list->setObjectName("list_space");
    auto* rows = new QVBoxLayout(list);
    const int margin = dp_int(10);
    rows->setContentsMargins(margin, margin, margin, margin);
    rows->setSpacing(3);
    const QFont font = font_from_file(get_fixed_font_name(), dp_int(15), true);
    // At least 17 dp, and tall enough for the font's descent: underscores sit there.
    const int line_height = std::max(dp_int(17), QFontMetrics(font).height());
    // lines_[i] stands for entries[i] from here on. Sorting, adding or removing entries later
    // would mark the wrong line or run past the end of lines_.
    const auto& entries = selection_.entries();
    lines_.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // An entry with an error still gets a line, but a read-only one. The index is captured by
        // value, since i changes with the loop.
        auto* line = new RecordingLine(qt_text(line_text(entries[i])), entries[i].error,
                                       [this, i] { on_label_clicked(i); }, list);
        line->setFont(font);
        line->setFixedHeight(line_height);
        rows->addWidget(line);
        lines_.push_back(line);
    }
    if (entries.empty()) {
        auto* empty = new QLabel(qt_text(empty_folder_text(folder_)), list);
        empty->setObjectName("empty_folder");
        // Plain text keeps a folder name with angle brackets from being read as markup.
        empty->setTextFormat(Qt::PlainText);
        rows->addWidget(empty);
    }
    // Takes up the spare height, so a few lines stay together at the top.
    rows->addStretch(1);
    scroll->setWidget(list);
    return scroll;
}

QWidget* MultiFileDialog::build_bottom_row() {
    QWidget* row = button_row(dp_int(30), this);
    QPushButton* cancel = add_button(row, "Cancel");
    cancel->setObjectName("btn_cancel");
    // Cancel and Finish act on clicked, when the mouse button is released over them; the bulk
    // buttons and the lines act on the press itself.
    connect(cancel, &QPushButton::clicked, this, [this] { on_cancel(); });
    finish_ = add_button(row, "Finish");
    finish_->setObjectName("btn_finish");
    finish_->setEnabled(false);
    connect(finish_, &QPushButton::clicked, this, [this] { on_finish(); });
    return row;
}

// Needs lines_ and finish_, so it may run only after build_list and build_bottom_row.
void MultiFileDialog::show_marks() {
    const auto& entries = selection_.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) lines_[i]->set_selection_mark(entries[i].sel);
    finish_->setEnabled(selection_.finish_enabled());
}

void MultiFileDialog::on_label_clicked(std::size_t index) {
    // False from press means there is nothing to redraw.
    if (!selection_.press(index)) return;
    show_marks();
}

void MultiFileDialog::on_select(std::string_view action) {
    selection_.apply(action);
    show_marks();
}

// Public, so the check repeats what the disabled button already prevents for the mouse.
void MultiFileDialog::on_finish() {
    if (!selection_.finish_enabled()) return;
    // Result and callback are moved into locals before the close, because the dialog may not
    // outlive its popup. After popup_.close() no member is touched. The emptied callback_ also
    // means that a second Finish reports nothing.
    const FileSelection result = selection_.result();
    MultiFileCallback callback = std::move(callback_);
    callback_ = nullptr;
    popup_.close();
    if (callback) callback(result);
}

// The callback is not called, so the caller gets no sign of a cancel.
void MultiFileDialog::on_cancel() { popup_.close(); }

MultiFileDialog* show_multi_file_selection(DialogHost& host, const std::string& folder, MultiFileCallback callback,
                                           const HeaderReader& read_header) {
    auto* content = new MultiFileDialog(folder, std::move(callback), read_header);
    DialogOptions options;
    options.title = "Select multiple files from " + qt_text(folder);
    options.size = DialogSize::fixed_dp(1050, 750);
    // open_dialog returns the handle that on_finish and on_cancel close, so it can be stored only
    // after the popup is open.
    content->set_popup(open_dialog(host, content, options));
    return content;
}

}  // namespace brellix::dialogs
