/*
 * Shows the settings of a carrier view before it is generated and passes the user's decision to a
 * callback. The model holds the state: a toggle press, an edit or a lost focus goes to the model
 * first, and sync then copies the result back into the widgets. Decisions leave through finish,
 * which closes the popups before it calls back. Where stored views exist to choose from, a second
 * dialog can open on top of this one.
 */
#include "carrierview/widgets/configuration_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>
#include <memory>

#include "carrierview/widgets/dialog_parts.h"
#include "view/display_density.h"
#include "view/widgets/application_font.h"
#include "view/widgets/toggle_row.h"

namespace brellix::carrierview {

namespace {

QStringList captions(const ToggleRowState& row) {
    QStringList list;
    for (const std::string& text : row.texts) list << QString::fromStdString(text);
    return list;
}

// The dialog's content: the model and the widgets that show it.
class ConfigurationContent final : public QWidget {
public:
    // build comes before sync, because sync writes to the toggle rows and fields that build enters
    // in rows_ and fields_.
    ConfigurationContent(DialogHost& host, ConfigurationInput input, ConfigurationCallback callback)
        : host_(host), model_(std::move(input)), callback_(std::move(callback)) {
        setObjectName(kConfigurationDialogName);
        build();
        sync();
    }

    // The popup exists only after this widget has been handed to open_dialog, so its handle cannot
    // come through the constructor.
    void set_popup(DialogPopup popup) { popup_ = popup; }
    QString title() const { return QString::fromStdString(model_.title()); }
    std::pair<double, double> size_dp() const { return model_.dialog_size_dp(); }

protected:
    // Leaving a time field lets the model settle its text, and sync shows the outcome. The event
    // is still passed on, so the field handles its own loss of focus.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut && (watched == fields_[0] || watched == fields_[1])) {
            model_.focus_lost();
            sync();
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    void build();
    QWidget* time_row(TimeField field);
    QWidget* value_row(ConfigurationRow which, const char* name);
    void sync();
    void finish(const ConfigurationAnswer& answer);
    void open_existing();
    void open_chooser();

    // Returns a reference to the slot so that the row builders can fill it. The enum value is the
    // index, so each ConfigurationRow must stay below the size of rows_.
    brellix::ToggleRow*& toggles(ConfigurationRow which) { return rows_[static_cast<std::size_t>(which)]; }

    // Held by reference for opening the chooser later, so the host must outlive this widget.
    DialogHost& host_;
    ConfigurationModel model_;
    ConfigurationCallback callback_;
    DialogPopup popup_;
    DialogPopup chooser_;
    // Entries stay null for rows that were not built; the same holds for fields_, where 0 is the
    // start time and 1 the end time.
    std::array<brellix::ToggleRow*, 5> rows_{};
    std::array<QLineEdit*, 2> fields_{};
};

// Runs once and creates the widgets from top to bottom. Later changes of the model reach the
// toggle rows and time fields through sync; the other widgets keep what they get here.
void ConfigurationContent::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(fixed_height_spacer(15));
    layout->addWidget(heading_row("Start Time"));
    layout->addWidget(time_row(TimeField::start));
    layout->addWidget(fixed_height_spacer(15));
    layout->addWidget(heading_row("End Time"));
    layout->addWidget(time_row(TimeField::end));
    const struct {
        const char* heading;
        ConfigurationRow row;
        const char* name;
    } value_rows[] = {{"Frequency Resolution", ConfigurationRow::frequency_resolution, "box_frequency_resolution"},
                      {"Time Resolution", ConfigurationRow::time_resolution, "box_time_resolution"},
                      {"Spectrum Bandwidth", ConfigurationRow::spectrum_bandwidth, "box_spectrum_bandwidth"}};
    for (const auto& row : value_rows) {
        layout->addWidget(fixed_height_spacer(15));
        layout->addWidget(heading_row(row.heading));
        layout->addWidget(value_row(row.row, row.name));
    }
    layout->addWidget(fixed_height_spacer(30));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    auto* cancel = button_of_height("Cancel", 40);
    auto* background = button_of_height("Generate Diagram (background)", 40);
    auto* foreground = button_of_height("Generate Diagram", 40);
    foreground->setObjectName("button_generate_foreground");
    // Set only here, as sync does not touch this button.
    foreground->setEnabled(model_.generate_foreground_enabled());
    // The three buttons act on the press, not on the release. They differ only in the answer the
    // model makes; true stands for generation in the background.
    connect(cancel, &QPushButton::pressed, this, [this] { finish(model_.cancel()); });
    connect(background, &QPushButton::pressed, this, [this] { finish(model_.generate(true)); });
    connect(foreground, &QPushButton::pressed, this, [this] { finish(model_.generate(false)); });
    for (QPushButton* button : {cancel, background, foreground}) buttons->addWidget(button, 1);
    layout->addLayout(buttons);
    // The button exists only if the model has a text for it.
    if (const auto text = model_.open_existing_text()) {
        auto* existing = button_of_height(QString::fromStdString(*text), 40);
        existing->setObjectName("button_open_existing");
        connect(existing, &QPushButton::pressed, this, [this] { open_existing(); });
        layout->addWidget(existing);
    }
    layout->addStretch(1);
}

QWidget* ConfigurationContent::time_row(TimeField field) {
    const bool start = field == TimeField::start;
    QWidget* box = grey_widget();
    box->setObjectName(start ? "box_start_time" : "box_end_time");
    box->setFixedHeight(dp_int(35));
    // Without time rows the empty grey box keeps its place and height, and the slots for its
    // toggles and field stay null.
    if (!model_.has_time_rows()) return box;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const ConfigurationRow which = start ? ConfigurationRow::start_time : ConfigurationRow::end_time;
    auto* toggles_row = new brellix::ToggleRow(captions(model_.row(which)));
    toggles(which) = toggles_row;
    toggles_row->set_on_press([this, which](int index) {
        model_.press_toggle(which, static_cast<std::size_t>(index));
        sync();
    });
    // Buttons and the spacer share the width equally, so the start and end
    // buttons of each hour stand one above the other.
    if (!start) layout->addStretch(1);
    // The stretch is the number of buttons, so with 6 buttons the row takes 6 of 7 shares and the
    // spacer one. The spacer stands before the end buttons and after the start buttons, which
    // shifts the two rows by one button.
    layout->addWidget(toggles_row, toggles_row->count());
    if (start) layout->addStretch(1);
    layout->addSpacing(10);
    auto* edit = new QLineEdit;
    edit->setObjectName(start ? "edit_start_time" : "edit_end_time");
    edit->setFixedWidth(55);
    edit->setFont(pixel_sized_font());
    edit->setAlignment(Qt::AlignCenter);
    // Needed for eventFilter to see the field lose its focus.
    edit->installEventFilter(this);
    // textEdited is sent for the user's typing but not for setText, so the text that sync writes
    // does not come back here as an edit.
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& text) {
        model_.set_field_text(field, text.toStdString());
        sync();
    });
    fields_[start ? 0 : 1] = edit;
    layout->addWidget(edit);
    return box;
}

QWidget* ConfigurationContent::value_row(ConfigurationRow which, const char* name) {
    QWidget* box = grey_widget();
    box->setObjectName(name);
    box->setFixedHeight(dp_int(35));
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new brellix::ToggleRow(captions(model_.row(which)));
    // sync finds the row only through this slot; without it the buttons would not follow the
    // model.
    toggles(which) = row;
    row->set_on_press([this, which](int index) {
        model_.press_toggle(which, static_cast<std::size_t>(index));
        sync();
    });
    layout->addWidget(row);
    return box;
}

// Copies the model's state into the widgets and must follow each change of the model. All rows are
// refreshed, not just the pressed one, as a change in one place may alter another.
void ConfigurationContent::sync() {
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        if (rows_[r] == nullptr) continue;
        const auto& down = model_.row(static_cast<ConfigurationRow>(r)).down;
        // A button beyond the end of the state list is shown as not pressed.
        rows_[r]->set_down_where([&down](int i) { return static_cast<std::size_t>(i) < down.size() && down[static_cast<std::size_t>(i)]; });
    }
    for (const TimeField field : {TimeField::start, TimeField::end}) {
        QLineEdit* edit = fields_[field == TimeField::start ? 0 : 1];
        const auto& text = model_.field_text(field);
        // The text is set only if it differs, because setText moves the cursor to the end and
        // would disturb typing in the middle of the field.
        if (edit != nullptr && text && edit->text().toStdString() != *text) edit->setText(QString::fromStdString(*text));
    }
}

void ConfigurationContent::finish(const ConfigurationAnswer& answer) {
    // The popup goes first: a box the answer brings up is not stacked on the dialog.
    ConfigurationCallback callback = callback_;
    // From here on only the local copy of the callback and the answer are used, so the call does
    // not depend on this widget outliving its popup. The answer must therefore not refer to a
    // member.
    chooser_.close();
    popup_.close();
    if (callback) callback(answer);
}

void ConfigurationContent::open_existing() {
    // If the model can answer without a choice, the dialog ends here; otherwise the user picks a
    // view in the chooser.
    if (const auto answer = model_.open_existing()) {
        finish(*answer);
        return;
    }
    open_chooser();
}

void ConfigurationContent::open_chooser() {
    auto* content = new QWidget;
    content->setObjectName(kViewChooserName);
    auto* layout = new QVBoxLayout(content);
    layout->setSpacing(0);
    QStringList texts;
    for (const ExistingView& view : model_.existing_views()) texts << QString::fromStdString(view.desc);
    for (const QString& text : texts) {
        auto* button = button_of_height(text, 35);
        connect(button, &QPushButton::pressed, this, [this, text] {
            chooser_.close();
            if (const auto answer = model_.choose_existing(text.toStdString())) finish(*answer);
        });
        layout->addWidget(button);
    }
    layout->addWidget(fixed_height_spacer(35));
    auto* cancel = button_of_height("Cancel", 35);
    // Closes the chooser alone; the configuration dialog stays open with its settings.
    connect(cancel, &QPushButton::pressed, this, [this] { chooser_.close(); });
    layout->addWidget(cancel);
    DialogOptions options;
    options.title = "Select view";
    const auto [width, height] = model_.chooser_size_dp();
    options.size = DialogSize::fixed_dp(width, height);
    // The handle is kept so that a choice, Cancel or finish can close the chooser.
    chooser_ = open_dialog(host_, content, options);
}

}  // namespace

DialogPopup show_configuration_dialog(DialogHost& host, ConfigurationInput input, ConfigurationCallback callback) {
    auto* content = new ConfigurationContent(host, std::move(input), std::move(callback));
    DialogOptions options;
    // Title and size come from the model inside the content, so the content is built before the
    // options are filled.
    options.title = content->title();
    const auto [width, height] = content->size_dp();
    options.size = DialogSize::fixed_dp(width, height);
    const DialogPopup popup = open_dialog(host, content, options);
    // finish closes the dialog through this handle, so the content needs it before a button is
    // pressed. The caller gets the handle as well.
    content->set_popup(popup);
    return popup;
}

}  // namespace brellix::carrierview
