/*
 * Builds the logbook search dialog and keeps its widgets in step with a LogbookSearch model, which
 * holds the inputs, results and presets. Buttons and the Return key go through act(), which runs a
 * model action and then redraws all three groups; typing goes straight to the model, as the field
 * already shows the text. show_logbook_dialog() puts the dialog in a popup and hands it the
 * message adapter its model talks to.
 */
#include "logbook/widgets/logbook_search_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "logbook/log_row_text.h"
#include "logbook/widgets/log_row_list.h"
#include "platform/osapi_fontname.h"
#include "view/display_density.h"
#include "view/widgets/focus_keeper.h"
#include "view/widgets/font_files.h"

namespace brellix {

namespace {

const QColor kDialogColour(60, 60, 60);

// input_weight is the field's share of the row's width, beside 6 for the label and 1 for each
// button. The country row gives up one unit for its extra button, so 6 + 9 + 1 and 6 + 8 + 1 + 1
// both come to 16 and the labels stay about equally wide.
struct FilterRow {
    SearchField field;
    const char* label;
    const char* id;
    int input_weight;
    bool country_button;
};
// The order here is the order on screen, while the slot in inputs_ comes from the enum value. Each
// of the four slots needs a row: one left out would stay null, and show_inputs() dereferences them
// all.
constexpr FilterRow kFilterRows[] = {
    {SearchField::Frequencies, "Frequencies (or ranges, comma sep.):", "ti_frequency", 9, false},
    {SearchField::Stations, "Stations (comma separated):", "ti_station", 9, false},
    {SearchField::Countries, "Country (ITU, comma separated):", "ti_country", 8, true},
    {SearchField::Details, "Details (comma separated):", "ti_details", 9, false},
};

QPushButton* full_width_button(const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setFixedHeight(dp_int(30));
    return button;
}

}  // namespace

// The widgets must exist before the first show_inputs() and show_presets(), which use the pointers
// that build_filters() and build_presets() store.
LogbookSearchDialog::LogbookSearchDialog(LogbookSearchHost& host, LogbookPickers& pickers, Scheduler& scheduler,
                                         nlohmann::ordered_json& search_parameters,
                                         nlohmann::ordered_json& lru_countries,
                                         std::function<LogbookAccess()> logbook, QWidget* parent)
    : QWidget(parent),
      model_(host, pickers, scheduler, search_parameters, lru_countries, std::move(logbook)) {
    setObjectName("dialog_logbook");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);

    auto* filter_area = new QWidget(this);
    filter_area->setFixedHeight(dp_int(150));
    auto* filter_layout = new QHBoxLayout(filter_area);
    filter_layout->setContentsMargins(0, 0, 0, 0);
    filter_layout->setSpacing(5);
    filter_layout->addWidget(build_filters(), 10);
    filter_layout->addWidget(build_presets(), 4);
    layout->addWidget(filter_area);

    auto* find = full_width_button("Find Logs", this);
    layout->addWidget(find);
    layout->addSpacing(dp_int(10));
    LogRowList::Geometry rows;
    rows.row_height = dp_int(15);
    rows.spacing = 3;
    rows.margin = dp_int(10);
    results_ = new LogRowList(rows, font_from_file(get_fixed_font_name(), dp_int(13), true), this);
    // The only item with a stretch, so the result list takes whatever height the fixed rows leave
    // over.
    layout->addWidget(results_, 1);
    layout->addSpacing(dp_int(10));
    auto* close = full_width_button("Close", this);
    layout->addWidget(close);

    connect(find, &QPushButton::pressed, this, [this] { act([this] { model_.on_find(); }); });
    // on_close_ is empty until set_on_close() has run, and calling an empty std::function throws.
    connect(close, &QPushButton::pressed, this, [this] {
        if (on_close_) on_close_();
    });
    // The kind of click is ignored: a single and a double click both select. Only the list is
    // redrawn, as act() and its full refresh are not needed for a selection.
    results_->set_on_click([this](std::size_t row, LogRowList::Click) {
        model_.select_row(row);
        show_results();
    });
    // Lets the model have the presets redrawn outside act(), which does so only once an action has
    // returned.
    model_.set_on_buttons_released([this] { show_presets(); });

    // Shows what the model holds from the start. The list is handed no rows here; they come with
    // the first act() or row click.
    show_inputs();
    show_presets();
    // The frequency field takes the focus once the popup is up.
    (new FocusKeeper(input(SearchField::Frequencies), scheduler))->start();
}

QWidget* LogbookSearchDialog::build_filters() {
    auto* column = new QWidget(this);
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(5, 5, 5, 5);
    rows->setSpacing(5);
    for (const FilterRow& spec_row : kFilterRows) {
        auto* row = new QHBoxLayout();
        auto* label = new QLabel(spec_row.label, column);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        auto* input = new QLineEdit(column);
        input->setObjectName(spec_row.id);
        // Indexed by the enum value, as input() and show_inputs() look the fields up the same way.
        inputs_[static_cast<std::size_t>(spec_row.field)] = input;
        row->addWidget(label, 6);
        row->addWidget(input, spec_row.input_weight);
        const SearchField field = spec_row.field;
        if (spec_row.country_button) {
            auto* add = new QPushButton("...", column);
            row->addWidget(add, 1);
            connect(add, &QPushButton::pressed, this, [this] { act([this] { model_.on_add_country(); }); });
        }
        auto* clear = new QPushButton("X", column);
        row->addWidget(clear, 1);
        // clear() does not emit textEdited, so the model has to be told separately; otherwise it
        // would keep the old text and the next show_inputs() would bring it back.
        connect(clear, &QPushButton::pressed, input, [this, field, input] {
            input->clear();
            model_.set_input(field, "");
        });
        // textEdited fires for the user's edits only, so the setText() in show_inputs() does not
        // echo back into the model. textChanged would.
        connect(input, &QLineEdit::textEdited, this,
                [this, field](const QString& text) { model_.set_input(field, text.toStdString()); });
        connect(input, &QLineEdit::returnPressed, this, [this] { act([this] { model_.on_find(); }); });
        // A layout has no fixed height of its own, so a widget around it holds the row at 30 dp.
        // setLayout() also makes that widget the parent of the label, field and buttons.
        auto* holder = new QWidget(column);
        holder->setFixedHeight(dp_int(30));
        row->setContentsMargins(0, 0, 0, 0);
        holder->setLayout(row);
        rows->addWidget(holder);
    }
    rows->addStretch(1);
    return column;
}

// The label, the four presets and the save button each have stretch 1 and so share the height
// about equally. Push buttons do not grow vertically by default, hence the Expanding policy; the
// minimum height of 1 lets them shrink below their usual size.
QWidget* LogbookSearchDialog::build_presets() {
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* label = new QLabel("Presets:", column);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(label, 1);
    // Presets count from 1 in the object names and in on_preset(), but from 0 in preset_buttons_:
    // k = 1 is "btn_pres1" in slot 0.
    for (int k = 1; k <= 4; ++k) {
        auto* button = new QPushButton(column);
        button->setObjectName(QString("btn_pres%1").arg(k));
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setMinimumHeight(1);
        preset_buttons_[static_cast<std::size_t>(k - 1)] = button;
        layout->addWidget(button, 1);
        // pressed comes before clicked. If the model sets this preset down, act() checks the
        // button on the press, the release toggles it off again, and the clicked handler below
        // restores it.
        connect(button, &QPushButton::pressed, this, [this, k] { act([this, k] { model_.on_preset(k); }); });
        // A click toggles the button; its state is the model's.
        connect(button, &QPushButton::clicked, this, [this] { show_presets(); });
    }
    layout->addSpacing(3);
    auto* save = new QPushButton("Save Preset", column);
    save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    save->setMinimumHeight(1);
    layout->addWidget(save, 1);
    connect(save, &QPushButton::pressed, this, [this] { act([this] { model_.on_save_preset(); }); });
    return column;
}

// Defined here rather than in the header because its callers are all in this file.
template <typename Action>
void LogbookSearchDialog::act(Action action) {
    // The model may open a picker or a message; this dialog may be gone when it returns.
    QPointer<LogbookSearchDialog> alive(this);
    action();
    // Once the dialog is deleted the pointer is null and model_ is gone too, so none of the
    // redraws may run.
    if (!alive) return;
    show_inputs();
    show_results();
    show_presets();
}

void LogbookSearchDialog::show_inputs() {
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
        const QString text = QString::fromStdString(model_.input(static_cast<SearchField>(i)));
        // setText() moves the cursor to the end and drops the selection and undo history, so a
        // field whose text already matches is left alone.
        if (inputs_[i]->text() != text) inputs_[i]->setText(text);
    }
}

// Rebuilds the whole list from the model. Row i here is result i there, which is why the click
// handler can pass its row number straight to select_row().
void LogbookSearchDialog::show_results() {
    std::vector<LogRowView> rows;
    rows.reserve(model_.results().size());
    for (std::size_t i = 0; i < model_.results().size(); ++i) {
        const SearchResultRow& result = model_.results()[i];
        LogRowView row;
        row.text = QString::fromStdString(result.text);
        for (const std::string& column : result.columns) row.columns.push_back(QString::fromStdString(column));
        // A result line with no log behind it is shown as plain.
        row.plain = !result.log;
        row.selected = model_.selected_row() == i;
        rows.push_back(std::move(row));
    }
    results_->set_rows(std::move(rows), logbook_search_columns());
}

// setChecked() does not emit clicked, so calling this from the clicked handler does not loop.
void LogbookSearchDialog::show_presets() {
    for (std::size_t i = 0; i < preset_buttons_.size(); ++i) {
        const PresetButtonState& state = model_.preset_buttons()[i];
        preset_buttons_[i]->setText(QString::fromStdString(state.caption));
        preset_buttons_[i]->setEnabled(state.enabled);
        preset_buttons_[i]->setChecked(state.down);
    }
}

// Runs before the child widgets paint, so they draw on top of this colour.
void LogbookSearchDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kDialogColour);
}

namespace {

// The dialog's messages go to the window's message boxes.
class DialogHostMessages final : public LogbookSearchHost {
public:
    explicit DialogHostMessages(DialogHost& host) : host_(host) {}
    void message(const std::string& title, const std::string& text) override { host_.message_box(title, text); }

private:
    // Only a reference, so the host must outlive the adapter.
    DialogHost& host_;
};

}  // namespace

// The adapter is made first because the dialog's constructor takes it by reference. keep() then
// shares its ownership with the dialog; without that it would be destroyed when this function
// returns, while the dialog is still open.
DialogPopup show_logbook_dialog(DialogHost& host, LogbookPickers& pickers, nlohmann::ordered_json& search_parameters,
                                nlohmann::ordered_json& lru_countries) {
    auto messages = std::make_shared<DialogHostMessages>(host);
    auto* dialog = new LogbookSearchDialog(*messages, pickers, host.scheduler(), search_parameters, lru_countries);
    dialog->keep(messages);
    DialogOptions options;
    options.title = "Find in Logbook";
    options.size = DialogSize::fixed_dp(1050, 750);
    options.click_outside_closes = false;
    DialogPopup popup = open_dialog(host, dialog, options);
    // Can only be set now, as the popup handle does not exist before open_dialog(). The lambda
    // holds its own copy of the handle, and mutable lets it call close() on that copy.
    dialog->set_on_close([popup]() mutable { popup.close(); });
    return popup;
}

}  // namespace brellix
