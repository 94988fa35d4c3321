/*
 * Builds the log editor as a stack of fixed-height rows and ties each control to the form held by
 * `editor_`. Typed text goes straight into a field of the form, while buttons run a method of the
 * logic. In both directions the form is the one source: `refresh()` copies it back to the controls
 * after each button action and whenever the logic reports a change. The controls must exist before
 * the first `refresh()`, because it uses their pointers unchecked, except for the switch that only
 * a new log has. Positions come from the logic with y upward and are turned into Qt coordinates in
 * `place()`.
 */
#include "logbook/widgets/log_widget.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "logbook/widgets/log_widget_parts.h"
#include "platform/osapi_fontname.h"
#include "view/display_density.h"
#include "view/widgets/font_files.h"

namespace brellix {

namespace {

// The alpha of 230 out of 255 lets about a tenth of the window behind show through. The editor's
// own `paintEvent()` blends it, so child boxes without a fill have the same ground.
const QColor kEditorFill(26, 26, 102, 230);
const QColor kEditorBorder(26, 26, 153);
const QColor kRecordingBar(38, 38, 102);
const QColor kRecordingLabel(51, 51, 115);
// Heights and gaps in dp: the editor follows the display density, as its font does.
constexpr double kRowHeight = 30;
constexpr double kGap = 5;

// A row of weighted children (weights in hundredths).
QHBoxLayout* row_layout(QVBoxLayout* form, double height_dp) {
    // The form's parent widget is the box it lays out, so the holder belongs to that box and the
    // returned layout to the holder. Callers keep the pointer only while they fill the row.
    auto* holder = new QWidget(form->parentWidget());
    holder->setFixedHeight(dp_int(height_dp));
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    form->addWidget(holder);
    return row;
}

QLabel* caption(const QString& text, bool left, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(left ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(colours);
    return label;
}

// A plain child widget paints no background of its own. The palette colour shows only because
// auto-fill is switched on.
QWidget* filled(const QColor& colour, QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setAutoFillBackground(true);
    QPalette colours = box->palette();
    colours.setColor(QPalette::Window, colour);
    box->setPalette(colours);
    return box;
}

int weight(double w) { return static_cast<int>(w * 100 + 0.5); }

}  // namespace

// The logic is built first, as the title and the SINPO digits read from it while the widgets are
// made. The dialogs, pickers, scheduler and both JSON lists come in by reference, so the caller
// owns them.
LogWidget::LogWidget(QWidget* parent, LogEditorServices services, LogEditorDialogs& dialogs, LogbookPickers& pickers,
                     Scheduler& scheduler, const LogEntry& log_entry, bool have_mwlist_access, bool viewer_mode,
                     nlohmann::ordered_json& lru_countries, nlohmann::ordered_json& lru_languages)
    : QWidget(parent),
      editor_(std::move(services), dialogs, pickers, log_entry, have_mwlist_access, viewer_mode, lru_countries,
              lru_languages),
      scheduler_(scheduler) {
    setObjectName("log_widget");
    setFixedSize(dp_int(LogEditor::width), dp_int(LogEditor::height));
    // The size must be fixed before this line, since `width()` and `height()` are handed on in
    // real pixels, after the density scaling.
    editor_.set_pixel_size(width(), height());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    title_ = new DragLabel(QString::fromStdString(editor_.title()), this);
    title_->setObjectName("title_label");
    title_->setFixedHeight(dp_int(20));
    title_->setAutoFillBackground(true);
    QPalette title_colours = title_->palette();
    title_colours.setColor(QPalette::Window, kEditorBorder);
    title_colours.setColor(QPalette::WindowText, Qt::white);
    title_->setPalette(title_colours);
    title_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A drag takes its starting corner from the logic and moves through `set_pos()`, so it is held
    // to the same limits as a move made by the program.
    title_->set_move_handler([this] { return editor_.position(); }, [this](double x, double y) { set_pos(x, y); });
    layout->addWidget(title_);
    layout->addWidget(build_form(), 1);
    // Set only after `build_form()`: a change reported earlier would run `refresh()` on null
    // control pointers. The call below then fills the controls for the first time, as most of them
    // are created empty.
    editor_.set_on_change([this] { refresh(); });
    refresh();
}

// Makes an input bound to one string of the form by a member pointer. The pair in `inputs_` serves
// the way back, form to input, so a new text field needs no line of its own in `refresh()`. The
// parent given here is provisional: adding the input to a row moves it into that row's holder.
QLineEdit* LogWidget::text_input(const char* id, std::string LogEditorForm::*field) {
    auto* input = new QLineEdit(this);
    input->setObjectName(id);
    inputs_.emplace_back(input, field);
    // `textEdited` fires for the user's typing but not for `setText()`, so what `refresh()` writes
    // does not come back as an edit.
    connect(input, &QLineEdit::textEdited, this,
            [this, field](const QString& text) { editor_.form().*field = text.toStdString(); });
    return input;
}

template <typename Action>
void LogWidget::act(Action action) {
    // A step may end the editor (the window drops it on "close" or "saved").
    QPointer<LogWidget> alive(this);
    // Nothing of this object may be touched after the action until `alive` has been checked. The
    // pointer turns null by itself when the widget is destroyed.
    action();
    if (alive) refresh();
}

// Every button made here goes through `act()`, so its handler needs neither a refresh nor a check
// that the editor still exists. A null `id` leaves the button without an object name.
QPushButton* LogWidget::editor_button(const QString& text, const char* id, std::function<void(LogEditor&)> action,
                                      QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    if (id) b->setObjectName(id);
    // Buttons act when pressed.
    connect(b, &QPushButton::pressed, this, [this, action] { act([this, &action] { action(editor_); }); });
    return b;
}

// The order of the calls is the order of the rows from top to bottom. The stretch after the
// location row takes up spare height and keeps the buttons at the lower edge.
QWidget* LogWidget::build_form() {
    auto* box = new QWidget(this);
    auto* form = new QVBoxLayout(box);
    const int margin = dp_int(5);
    form->setContentsMargins(margin, margin, margin, margin);
    form->setSpacing(dp_int(3));
    // The fixed rows need a few pixels more than the editor has: the gaps give them up.
    const auto gap = [form] {
        // `addSpacing()` would make a gap of fixed height. The Preferred policy makes the 5 dp a
        // wish that the layout may shrink.
        form->addSpacerItem(new QSpacerItem(0, dp_int(kGap), QSizePolicy::Minimum, QSizePolicy::Preferred));
    };
    add_log_rows(form, box);
    gap();
    add_detail_rows(form, box);
    gap();
    add_recording_row(form, box);
    gap();
    add_location_row(form, box);
    form->addStretch(1);
    add_buttons(form, box);
    return box;
}

// The weights of each of these rows add up to 125, for example 25 + 60 + 20 + 20 for the date. The
// caption's 25 is thus a fifth of the width in each, and the inputs start at the same x as long as
// no minimum width interferes. Keep the sum when changing a weight.
void LogWidget::add_log_rows(QVBoxLayout* form, QWidget* box) {
    const bool viewer = editor_.viewer_mode();
    QHBoxLayout* row = row_layout(form, kRowHeight);
    row->addWidget(caption("Station:", true, box), weight(0.25));
    row->addWidget(text_input("ti_station", &LogEditorForm::station), weight(1));

    row = row_layout(form, kRowHeight);
    row->addWidget(caption("Date:", true, box), weight(0.25));
    row->addWidget(text_input("ti_date", &LogEditorForm::date), weight(0.6));
    QPushButton* now = editor_button("\"Now\"", "btn_date_now", [](LogEditor& e) { e.set_date(); }, box);
    // Only "Now" is disabled for a stored log. "Reset" and the date field itself stay usable.
    now->setEnabled(!viewer);
    row->addWidget(now, weight(0.2));
    row->addWidget(editor_button("Reset", nullptr, [](LogEditor& e) { e.reset_date(); }, box), weight(0.2));

    row = row_layout(form, kRowHeight);
    row->addWidget(caption("Language:", true, box), weight(0.25));
    row->addWidget(text_input("ti_language", &LogEditorForm::language), weight(0.35));
    row->addWidget(caption("ISO639-2:", false, box), weight(0.15));
    row->addWidget(text_input("ti_language_alpha3t", &LogEditorForm::language_alpha3t), weight(0.1));
    row->addWidget(editor_button("...", nullptr, [](LogEditor& e) { e.on_select_language(); }, box), weight(0.05));
    row->addWidget(caption("Country:", false, box), weight(0.15));
    row->addWidget(text_input("ti_country", &LogEditorForm::country), weight(0.15));
    row->addWidget(editor_button("...", nullptr, [](LogEditor& e) { e.on_select_country(); }, box), weight(0.05));
}

void LogWidget::add_detail_rows(QVBoxLayout* form, QWidget* box) {
    QHBoxLayout* row = row_layout(form, kRowHeight);
    row->addWidget(caption("Details (public):", true, box), weight(0.25));
    row->addWidget(text_input("ti_details_public", &LogEditorForm::details_public), weight(1));
    row = row_layout(form, kRowHeight);
    row->addWidget(caption("Details (private):", true, box), weight(0.25));
    row->addWidget(text_input("ti_details_private", &LogEditorForm::details_private), weight(1));

    row = row_layout(form, kRowHeight);
    row->addWidget(caption("Exact Frequency:", true, box), weight(0.25));
    row->addWidget(text_input("ti_exact_frequency", &LogEditorForm::exact_frequency), weight(0.21));
    // The three "Update" buttons are kept in variables so that the end of this method can disable
    // them together. The "Clear" buttons stay enabled in both modes.
    QPushButton* exact_update =
        editor_button("Update", "btn_exact_freq_update", [](LogEditor& e) { e.on_frequency_exact("update"); }, box);
    row->addWidget(exact_update, weight(0.11));
    row->addWidget(editor_button("Clear", "btn_exact_freq_clear", [](LogEditor& e) { e.on_frequency_exact("clear"); }, box),
                   weight(0.11));
    row->addStretch(weight(0.02));
    row->addWidget(caption("Phasing:", true, box), weight(0.12));
    // This field is read-only and so is not in `inputs_`. Its text changes only through the two
    // buttons beside it or the logic, and `refresh()` writes it by the call that also fits the
    // font.
    phasing_ = new FittedTextField(box);
    phasing_->setObjectName("ti_phasing");
    row->addWidget(phasing_, weight(0.21));
    QPushButton* phasing_update =
        editor_button("Update", "btn_phasing_update", [](LogEditor& e) { e.on_phasing("update"); }, box);
    row->addWidget(phasing_update, weight(0.11));
    row->addWidget(editor_button("Clear", "btn_phasing_clear", [](LogEditor& e) { e.on_phasing("clear"); }, box),
                   weight(0.11));

    row = row_layout(form, kRowHeight);
    row->addWidget(caption("Signal:", true, box), weight(0.25));
    row->addWidget(caption("SNR (dB):", true, box), weight(0.15));
    row->addWidget(text_input("ti_snr", &LogEditorForm::snr), weight(0.125));
    QPushButton* snr_update = editor_button("Update", "btn_update_snr", [](LogEditor& e) { e.on_update_snr(); }, box);
    row->addWidget(snr_update, weight(0.125));
    row->addWidget(caption("SINPO:", false, box), weight(0.15));
    auto* sinpo_box = new QWidget(box);
    sinpo_box->setObjectName("bl_sinpo");
    auto* sinpo = new QHBoxLayout(sinpo_box);
    sinpo->setContentsMargins(0, 0, 0, 0);
    sinpo->setSpacing(dp_int(3));
    for (std::size_t i = 0; i < sinpo_.size(); ++i) {
        // Each input holds a reference to its digit inside the form and changes it in place. The
        // digits must therefore stay at their addresses for as long as these widgets are in use.
        sinpo_[i] = new NumberInput(editor_.form().sinpo[i], scheduler_, sinpo_box);
        sinpo->addWidget(sinpo_[i], 1);
    }
    // Links each digit to the one on its right, 0 to 1 up to 3 to 4. The last one keeps a null
    // link, so the focus stays there after typing. The test is written `i + 1 < size` because
    // `size - 1` would wrap around on an empty array.
    for (std::size_t i = 0; i + 1 < sinpo_.size(); ++i) sinpo_[i]->set_next_instance(sinpo_[i + 1]);
    row->addWidget(sinpo_box, weight(0.45));
    // A stored log keeps the values it was taken with: no player buttons.
    for (QPushButton* update : {exact_update, phasing_update, snr_update}) update->setEnabled(!editor_.viewer_mode());
}

void LogWidget::add_recording_row(QVBoxLayout* form, QWidget* box) {
    QHBoxLayout* row = row_layout(form, kRowHeight);
    row->addWidget(caption("Recording:", true, box), weight(0.25));
    // A thin bar in a darker colour than the name's box, with weight 1 of the row's 126.
    row->addWidget(filled(kRecordingBar, box), weight(0.005));
    auto* recording_box = filled(kRecordingLabel, box);
    auto* recording_layout = new QHBoxLayout(recording_box);
    recording_layout->setContentsMargins(0, 0, 0, 0);
    recording_ = caption("", true, recording_box);
    recording_->setObjectName("lb_recording");
    // A long name is cut at its end; its beginning stays visible.
    recording_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    recording_layout->addWidget(recording_);
    row->addWidget(recording_box, weight(0.69));
    row->addStretch(weight(0.005));
    row->addWidget(editor_button("Last", nullptr, [](LogEditor& e) { e.on_recording("last"); }, box), weight(0.1));
    row->addWidget(editor_button("Select", nullptr, [](LogEditor& e) { e.on_recording("select"); }, box), weight(0.1));
    row->addWidget(editor_button("Clear", nullptr, [](LogEditor& e) { e.on_recording("clear"); }, box), weight(0.1));
}

void LogWidget::add_location_row(QVBoxLayout* form, QWidget* box) {
    const bool viewer = editor_.viewer_mode();
    QHBoxLayout* row = row_layout(form, kRowHeight);
    row->addWidget(caption("RX QTH:", true, box), weight(0.25));
    // Created without text, which `refresh()` fills in. The font size below is read through
    // `QFontInfo` because `QFont::pixelSize()` gives -1 for a font that was set in points.
    rx_qth_ = editor_button("", "btn_rxqth", [](LogEditor& e) { e.on_rx_qth(); }, box);
    // The location's name is the user's own text.
    rx_qth_->setFont(font_from_file(get_local_text_font(), QFontInfo(rx_qth_->font()).pixelSize()));
    rx_qth_->setEnabled(!viewer);
    row->addWidget(rx_qth_, weight(0.5));
    row->addStretch(weight(0.02));
    auto* mwlist_space = new QWidget(box);
    mwlist_space->setObjectName("mwlist_space");
    auto* mwlist = new QHBoxLayout(mwlist_space);
    mwlist->setContentsMargins(0, 0, 0, 0);
    publish_label_ = caption("", true, mwlist_space);
    publish_label_->setObjectName("label_publish");
    mwlist->addWidget(publish_label_, weight(1));
    // For a stored log `mwlist_switch_` stays null, and code that uses it must test for that. The
    // label then has the whole space to itself.
    if (!viewer) {
        mwlist_switch_ = new QCheckBox(mwlist_space);
        mwlist_switch_->setObjectName("sw_mwlist");
        mwlist->addWidget(mwlist_switch_, weight(0.6));
        // `toggled` also fires when `refresh()` changes the switch. It then writes back the value
        // just read from the form, so nothing changes and no loop arises.
        connect(mwlist_switch_, &QCheckBox::toggled, this, [this](bool on) { editor_.form().mwlist_switch = on; });
    }
    row->addWidget(mwlist_space, weight(0.48));
}

void LogWidget::add_buttons(QVBoxLayout* form, QWidget* box) {
    const bool viewer = editor_.viewer_mode();
    auto* button_space = new QWidget(box);
    button_space->setObjectName("button_space");
    button_space->setFixedHeight(dp_int(kRowHeight));
    auto* buttons = new QHBoxLayout(button_space);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    // The buttons share the width equally: two halves for a new log, three thirds for a stored
    // one. Discarding and saving may end the editor, which `act()` allows for.
    buttons->addWidget(editor_button(viewer ? "Close" : "Discard", "btn_discard", [](LogEditor& e) { e.on_discard(); },
                                     button_space), 1);
    // A new log cannot be deleted: it has no Delete button.
    if (viewer)
        buttons->addWidget(
            editor_button("Delete Log", "btn_delete", [](LogEditor& e) { e.on_button_delete(); }, button_space), 1);
    buttons->addWidget(editor_button(viewer ? "Save changes" : "Save Log", "btn_save",
                                     [](LogEditor& e) { e.on_button_save(); }, button_space), 1);
    form->addWidget(button_space);
}

// Copies the form to the controls and may be called at any time after the constructor has built
// them. It is the only place where a change made by the logic becomes visible, so a new control
// must be added here or to `inputs_`.
void LogWidget::refresh() {
    const LogEditorForm& form = editor_.form();
    for (const auto& [input, field] : inputs_) {
        const QString text = QString::fromStdString(form.*field);
        // `setText()` moves the cursor to the end and drops the selection. Skipping equal texts
        // lets a refresh happen while the user is typing in the middle of a field.
        if (input->text() != text) input->setText(text);
    }
    phasing_->set_fitted_text(QString::fromStdString(form.phasing));
    recording_->setText(QString::fromStdString(form.recording));
    rx_qth_->setText(QString::fromStdString(form.rx_qth));
    publish_label_->setText(QString::fromStdString(form.publish_label));
    if (mwlist_switch_) {
        // The state is set even where the switch is disabled, so it shows the form's value in
        // either case.
        mwlist_switch_->setChecked(form.mwlist_switch);
        mwlist_switch_->setEnabled(form.mwlist_switch_enabled);
    }
    for (std::size_t i = 0; i < sinpo_.size(); ++i) {
        // The digits are compared first for the same reason as the inputs: an unneeded write would
        // drop the selection that lets the next key replace the digit.
        const QString digit = QString::fromStdString(form.sinpo[i].field());
        if (sinpo_[i]->field()->text() != digit) sinpo_[i]->field()->setText(digit);
    }
}

bool LogWidget::is_dragging() const { return title_->dragging(); }

// The logic receives the wanted corner with the window's present size and answers with the corner
// to use, and only that answer is applied. Without a parent there is nothing to measure against
// and the call does nothing.
void LogWidget::set_pos(double x, double y) {
    const QWidget* window = parentWidget();
    if (!window) return;
    place(editor_.set_pos(x, y, window->width(), window->height()));
}

// Qt measures a child's top edge downward from the parent's top. In a window 800 high, an editor
// 380 high with y = 100 gets its top at 800 - 100 - 380 = 320, so its lower edge is 100 above the
// window's.
void LogWidget::place(EditorPosition position) {
    const QWidget* window = parentWidget();
    const int window_height = window ? window->height() : height();
    // The editor's corner counts upward from the window's bottom edge.
    move(position.x, window_height - position.y - height());
}

void LogWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first position is set once, at the first show that has a parent to measure. Hiding and
    // showing the editor again leaves it where the user dragged it.
    if (!first_layout_ || !parentWidget()) return;
    first_layout_ = false;
    place(editor_.first_position(parentWidget()->width(), parentWidget()->height()));
}

void LogWidget::mousePressEvent(QMouseEvent* event) {
    // A press on an empty part of the editor stays with the editor.
    event->accept();
}

void LogWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kEditorFill);
    const double border = dp(2);
    painter.setPen(QPen(kEditorBorder, border));
    // A pen is centred on the line it draws. Moving the rectangle in by half the pen's width keeps
    // the whole border inside the widget: a border of 2 runs along 1 and covers 0 to 2.
    painter.drawRect(QRectF(border / 2, border / 2, width() - border, height() - border));
}

}  // namespace brellix
