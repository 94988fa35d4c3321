/*
 * Builds the form for one import method from its spec and keeps the choices in config_, from which
 * the widgets are redrawn. The constructor makes the panels, which enter their toggle rows in
 * rows_ and their fields in inputs_, and only then fills in texts and pressed states. A press goes
 * to config_ first; show_rows and on_change_calibration then bring the widgets into line. Typed
 * text stays in the fields until on_close(true) collects it and hands it to config_.save.
 */
#include "dialogs/widgets/method_config_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/widgets/dialog_parts.h"
#include "view/display_density.h"
#include "view/widgets/toggle_row.h"

namespace brellix::dialogs {

// config_ is bound to the caller's parameter set here, and save() later gets only the texts, so
// that set must outlive the dialog.
MethodConfigDialog::MethodConfigDialog(const MethodDialogSpec& spec, Json& parameters,
                                       PairErrorCallback error_callback)
    : config_(spec, parameters), error_callback_(std::move(error_callback)) {
    setObjectName("import_method_config");
    auto* outer = column_layout(this, 5, 5);
    // The rows scroll where the dialog is lower than they are (a high scaling on a
    // small window); the buttons stay in view below them.
    auto* form = new QWidget(this);
    auto* layout = column_layout(form, 0, 5);
    outer->addWidget(scrolling_part(this, form, "scroll_form"), 1);
    layout->addWidget(build_toggle_panel("Video Resolution (Seconds per line in highest zoom level):",
                                         ToggleRowKind::VideoResolution, "box_video_resolution"));
    layout->addWidget(build_toggle_panel(
        "FFT samples per minute (more samples = better quality + more processing time):", ToggleRowKind::FftSamples,
        "box_fft_samples_per_second"));
    layout->addWidget(make_gap(this, 10));
    // spec.layout fixes the order on screen: kind picks the array and index the entry in it, so a
    // List item with index 1 shows spec.lists[1]. The index must lie inside that array; a Gap
    // ignores it.
    for (const LayoutItem& item : spec.layout) {
        if (item.kind == LayoutItem::Contrast) layout->addWidget(build_contrast_row(spec.contrast_groups[item.index]));
        if (item.kind == LayoutItem::List) layout->addWidget(build_list_row(spec.lists[item.index]));
        if (item.kind == LayoutItem::Gap) layout->addWidget(make_gap(this, 10));
    }
    layout->addWidget(make_gap(this, 10));
    layout->addWidget(build_calibration_panel());
    layout->addStretch(1);
    auto* cancel = make_button("Cancel", this, "button_cancel");
    auto* save = make_button("Save", this, "button_save");
    connect(cancel, &QPushButton::pressed, this, [this] { on_close(false); });
    connect(save, &QPushButton::pressed, this, [this] { on_close(true); });
    outer->addWidget(button_bar(this, 40, {cancel, save}));

    // Needs the fields built above: input() gives null for an unknown id, so each id in
    // initial_texts must belong to a field of this layout.
    for (const auto& [id, text] : config_.initial_texts()) input(id)->setText(qt_text(text));
    show_rows();
    // Comes after the initial texts, so where there is a calibration view, its values are the ones
    // that stay in cal_value1 and cal_value2.
    on_change_calibration();
}

// The panel height is the sum of its parts: 5 margin + 18 caption + 10 spacing + 35 buttons + 5
// margin = 73. A change to one part has to be carried into the 73 too.
QWidget* MethodConfigDialog::build_toggle_panel(std::string_view caption, ToggleRowKind row, const char* box_id) {
    QWidget* panel = grey_panel(this, 73);
    auto* layout = column_layout(panel, 5, 10);
    QLabel* label = make_label(caption, panel);
    label->setFixedHeight(dp_int(18));
    layout->addWidget(label);
    QStringList captions;
    for (const std::string& text : config_.captions(row)) captions << qt_text(text);
    auto* buttons = new ToggleRow(captions, panel);
    buttons->setObjectName(box_id);
    buttons->setFixedHeight(dp_int(35));
    buttons->set_on_press([this, row](int index) { on_togglebutton(row, static_cast<std::size_t>(index)); });
    layout->addWidget(buttons);
    // show_rows and toggle_row find the buttons through this entry; a row left out would not show
    // its choice.
    rows_[row] = buttons;
    return panel;
}

QWidget* MethodConfigDialog::build_contrast_row(const ContrastGroupSpec& group) {
    QWidget* panel = grey_panel(this, 45);
    auto* layout = row_layout(panel, 5, 10);
    // The width shares add up to 6 + 3 * (2 + 1) = 15, which leaves two fifths to the group's
    // label.
    layout->addWidget(make_label(group.label, panel), 6);
    const char* captions[] = {"dB min:", "dB highlight:", "dB max:"};
    // Captions and field_ids are paired by position, so a group must list its ids in the order
    // min, highlight, max.
    for (std::size_t i = 0; i < 3; ++i) {
        layout->addWidget(make_label(captions[i], panel, Qt::AlignRight), 2);
        QLineEdit* field = make_input(panel, std::string(group.field_ids[i]).c_str());
        inputs_[std::string(group.field_ids[i])] = field;
        layout->addWidget(field, 1);
    }
    return panel;
}

QWidget* MethodConfigDialog::build_list_row(const ListFieldSpec& list) {
    QWidget* panel = grey_panel(this, 45);
    auto* layout = row_layout(panel, 5, 10);
    layout->addWidget(make_label(list.label, panel), 1);
    QLineEdit* field = make_input(panel, std::string(list.field_id).c_str());
    inputs_[std::string(list.field_id)] = field;
    layout->addWidget(field, 1);
    return panel;
}

// The height follows the same sum as a toggle panel, with one more line: 5 + 18 + 10 + 35 + 10 +
// 35 + 5 = 118. The two labels are kept as members because on_change_calibration renames them.
QWidget* MethodConfigDialog::build_calibration_panel() {
    QWidget* panel = grey_panel(this, 118);
    auto* layout = column_layout(panel, 5, 10);
    QLabel* label = make_label("SDR sampling rate offset compensation:", panel);
    label->setFixedHeight(dp_int(18));
    layout->addWidget(label);
    QStringList captions;
    for (const std::string& text : config_.captions(ToggleRowKind::Calibration)) captions << qt_text(text);
    auto* buttons = new ToggleRow(captions, panel);
    buttons->setObjectName("box_calibration_method");
    buttons->setFixedHeight(dp_int(35));
    buttons->set_on_press(
        [this](int index) { on_togglebutton(ToggleRowKind::Calibration, static_cast<std::size_t>(index)); });
    layout->addWidget(buttons);
    rows_[ToggleRowKind::Calibration] = buttons;

    auto* values = new QWidget(panel);
    values->setFixedHeight(dp_int(35));
    auto* line = row_layout(values, 0, 10);
    cal_label_value1_ = make_label("Value1:", values, Qt::AlignLeft, "cal_label_value1");
    cal_label_value2_ = make_label("Value2:", values, Qt::AlignLeft, "cal_label_value2");
    // Under these ids texts() collects the two fields like the others, and on_change_calibration
    // looks them up.
    inputs_["cal_value1"] = make_input(values, "cal_value1");
    inputs_["cal_value2"] = make_input(values, "cal_value2");
    line->addWidget(cal_label_value1_, 2);
    line->addWidget(inputs_["cal_value1"], 2);
    line->addStretch(1);
    line->addWidget(cal_label_value2_, 2);
    line->addWidget(inputs_["cal_value2"], 2);
    layout->addWidget(values);
    return panel;
}

// at() throws for a kind without a row, whereas input() answers an unknown id with null.
ToggleRow* MethodConfigDialog::toggle_row(ToggleRowKind row) const { return rows_.at(row); }

QLineEdit* MethodConfigDialog::input(std::string_view id) const {
    const auto found = inputs_.find(id);
    return found == inputs_.end() ? nullptr : found->second;
}

// Sets the buttons from config_, whatever was pressed: with a choice of 2, button 2 is down and
// the others are up; with no choice all are up.
void MethodConfigDialog::show_rows() {
    for (const auto& [row, buttons] : rows_) {
        const auto chosen = config_.chosen(row);
        buttons->set_down_where([&](int i) { return chosen && static_cast<std::size_t>(i) == *chosen; });
    }
}

// config_.press must come first, since both refreshes read the state it leaves.
void MethodConfigDialog::on_togglebutton(ToggleRowKind row, std::size_t index) {
    config_.press(row, index);
    show_rows();
    on_change_calibration();
}

void MethodConfigDialog::on_change_calibration() {
    const auto view = config_.calibration_view();
    // Without a view, the labels, texts and enabled state stay as they are.
    if (!view) return;
    cal_label_value1_->setText(qt_text(view->label1));
    cal_label_value2_->setText(qt_text(view->label2));
    for (const auto& [id, text] : {std::pair{"cal_value1", view->value1}, std::pair{"cal_value2", view->value2}}) {
        input(id)->setText(qt_text(text));
        // Disabling only stops typing; texts() still reads the field.
        input(id)->setEnabled(view->enabled);
    }
}

FieldTexts MethodConfigDialog::texts() const {
    FieldTexts texts;
    for (const auto& [id, field] : inputs_) texts[id] = std_text(field->text());
    return texts;
}

// A refused Save returns before popup_.close(), so the typed texts remain for correction. Cancel
// skips config_.save, the step that writes the caller's parameters.
void MethodConfigDialog::on_close(bool save) {
    if (save) {
        if (const auto message = config_.save(texts())) {
            if (error_callback_) error_callback_(std::string(kMethodConfigErrorTitle), *message);
            return;
        }
    }
    popup_.close();
}

MethodConfigDialog* show_method_config(DialogHost& host, std::string_view method, Json& parameters,
                                       PairErrorCallback error_callback) {
    const MethodDialogSpec* spec = method_dialog_spec(method);
    // An unknown method is turned away before a widget exists, so there is nothing to clean up.
    if (spec == nullptr) return nullptr;
    auto* content = new MethodConfigDialog(*spec, parameters, std::move(error_callback));
    DialogOptions options;
    options.title = qt_text(spec->title);
    options.size = DialogSize::window_fraction(0.9, 0.9);
    options.help = PopupContent::Import;
    // The popup handle exists only once open_dialog has returned; on_close needs it to close the
    // dialog.
    content->set_popup(open_dialog(host, content, options));
    return content;
}

}  // namespace brellix::dialogs
