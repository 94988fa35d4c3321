/*
 * Shows a searchable grid of countries or languages and reports the one chosen. The search text
 * goes into model_, which works out the cells, and fill_grid rebuilds the widgets from them after
 * each change. A pressed entry, or Enter where the model finds a choice, ends in on_select, which
 * informs the model, then the callback, and then closes. The country and language functions at the
 * end each build their table once and share it between later dialogs.
 */
#include "dialogs/widgets/picker_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "stations/country_container.h"
#include "stations/language_container.h"
#include "view/display_density.h"
#include "view/widgets/focus_keeper.h"

namespace brellix::dialogs {

namespace {

using namespace std::chrono_literals;

QString qt_text(const std::string& text) { return QString::fromStdString(text); }

QWidget* spacer(int height, QWidget* parent) {
    auto* space = new QWidget(parent);
    space->setFixedHeight(height);
    return space;
}

// Three parts side by side in the given shares of the width.
QWidget* share_row(int height, QWidget* left, int left_share, QWidget* middle, int middle_share, int right_share,
                   QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setFixedHeight(height);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A null left part becomes a blank filler, so the middle part keeps its place; the right part
    // is blank in both uses.
    left = left ? left : new QWidget(row);
    left->setParent(row);
    middle->setParent(row);
    // Ignored takes the widgets' own width hints out of play, so the shares decide: 1, 2, 1 gives
    // the search field half the row, and 1, 5, 1 gives the Close button five sevenths.
    left->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    middle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(left, left_share);
    layout->addWidget(middle, middle_share);
    auto* right = new QWidget(row);
    right->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(right, right_share);
    return row;
}

}  // namespace

// model_ is built from *table_, not from the moved-from parameter, so the class must declare
// table_ before model_. Holding the shared pointer keeps the table alive as long as the dialog.
PickerDialog::PickerDialog(DialogHost& host, std::shared_ptr<const PickerTable> table, PickerGrouping grouping,
                           std::vector<std::string>& recent, PickerCallback callback)
    : table_(std::move(table)), grouping_(grouping), model_(*table_, grouping, recent), callback_(std::move(callback)) {
    setObjectName(grouping == PickerGrouping::Continents ? "country_selection" : "language_selection");
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(60, 60, 60));
    setPalette(colours);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);

    auto* label = new QLabel("Search:");
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    search_ = new QLineEdit;
    search_->setObjectName("ti_searchfield");
    layout->addWidget(share_row(dp_int(30), label, 1, search_, 2, 1, this));
    layout->addWidget(spacer(dp_int(20), this));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName("scrlv");
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->verticalScrollBar()->setFixedWidth(7);
    grid_widget_ = new QWidget(scroll);
    grid_widget_->setObjectName("list_space");
    grid_ = new QGridLayout(grid_widget_);
    const int padding = dp_int(10);
    grid_->setContentsMargins(padding, padding, padding, padding);
    grid_->setSpacing(3);
    // Keeps a short search result at the top instead of spreading its rows over the height.
    grid_->setAlignment(Qt::AlignTop);
    scroll->setWidget(grid_widget_);
    layout->addWidget(scroll, 1);
    layout->addWidget(spacer(dp_int(20), this));

    auto* close = new QPushButton("Close");
    close->setObjectName("btn_close");
    connect(close, &QPushButton::pressed, this, [this] { on_close(); });
    layout->addWidget(share_row(dp_int(30), nullptr, 1, close, 5, 1, this));

    // Bound after the first text, so the empty start triggers nothing.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { on_text(text); });
    connect(search_, &QLineEdit::returnPressed, this, [this] { on_text_validate(); });
    // The first fill is made directly, as no textChanged signal has arrived yet.
    fill_grid();
    // Only the language picker asks for the focus at once; the keeper is started for both.
    if (grouping == PickerGrouping::AllLanguages) search_->setFocus();
    keeper_ = new FocusKeeper(search_, host.scheduler());
    keeper_->start();
}

// Throws away the old widgets and builds new ones from model_.cells(). Its callers are the
// constructor and on_text; a call from an entry's own pressed handler would delete that button
// while its signal is still being delivered.
void PickerDialog::fill_grid() {
    while (QLayoutItem* item = grid_->takeAt(0)) {
        // A layout item does not own its widget, so the two are deleted separately.
        delete item->widget();
        delete item;
    }
    // Headings, buttons and fillers are 30 dp high in the country picker, 30 px in the language picker.
    const int height = grouping_ == PickerGrouping::Continents ? dp_int(30) : 30;
    const auto& cells = model_.cells();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const PickerCell& cell = cells[i];
        QWidget* widget = nullptr;
        if (cell.kind == PickerCell::Kind::Heading) {
            auto* heading = new QLabel(qt_text(cell.text), grid_widget_);
            heading->setObjectName("picker_heading");
            heading->setTextFormat(Qt::PlainText);
            heading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            widget = heading;
        } else if (cell.kind == PickerCell::Kind::Entry) {
            auto* button = new QPushButton(qt_text(cell.text), grid_widget_);
            button->setObjectName("picker_entry");
            // cell refers into the model's list, which a new search can replace, so the handler
            // keeps its own copy of the choice.
            const PickerChoice choice = cell.choice;
            connect(button, &QPushButton::pressed, this, [this, choice] { on_select(choice); });
            widget = button;
        } else {
            // A filler is a blank widget that takes up its cell, so the cells after it keep their
            // columns.
            widget = new QWidget(grid_widget_);
        }
        widget->setFixedHeight(height);
        // Cells run left to right, then down. With 4 columns, cell 9 would land in row 9 / 4 = 2,
        // column 9 % 4 = 1.
        grid_->addWidget(widget, static_cast<int>(i / kPickerColumns), static_cast<int>(i % kPickerColumns));
    }
}

void PickerDialog::on_text(const QString& text) {
    // The model must take the new text first, because fill_grid reads only its cells.
    model_.set_search(text.toStdString());
    fill_grid();
}

// Enter counts as a press only if the model can name a choice for it. Otherwise the picker stays
// open and the keeper is started again, this time with 200 ms.
void PickerDialog::on_text_validate() {
    if (const auto choice = model_.enter_selection()) {
        on_select(*choice);
        return;
    }
    keeper_->start(200ms);
}

// The order matters: on_close clears callback_, so calling it earlier would lose the report.
void PickerDialog::on_select(const PickerChoice& choice) {
    model_.choose(choice);
    // The caller hears of the choice while the picker is still open.
    if (callback_) callback_("select", choice);
    on_close();
}

void PickerDialog::on_close() {
    // Dropped before the popup closes, so a press that still arrives cannot report a second
    // choice. Close takes the same path without a call, and the caller then hears nothing.
    callback_ = nullptr;
    keeper_->stop();
    popup_.close();
}

PickerDialog* show_picker(DialogHost& host, std::shared_ptr<const PickerTable> table, PickerGrouping grouping,
                          PickerCallback callback, std::vector<std::string>& recent) {
    auto* content = new PickerDialog(host, std::move(table), grouping, recent, std::move(callback));
    DialogOptions options;
    options.title = grouping == PickerGrouping::Continents ? "Select Country" : "Select Language";
    options.size = DialogSize::fixed_dp(880, 580);
    // on_close closes through this handle, which exists only once open_dialog has returned.
    content->set_popup(open_dialog(host, content, options));
    return content;
}

PickerDialog* show_country_picker(DialogHost& host, PickerCallback callback, std::vector<std::string>& lru_countries) {
    const auto table = stations::country_table();
    // A table that failed to load is reported in a message box, and the null return tells the
    // caller that no picker is open.
    if (!table) {
        host.message_box("Error", table.message());
        return nullptr;
    }
    // Built on the first call that gets this far and kept until the program ends. A failed load
    // returns above, so a later call can still build it; once built, a changed country table would
    // not be picked up.
    static const auto countries = std::make_shared<const PickerTable>(PickerTable::countries(*table.value()));
    return show_picker(host, countries, PickerGrouping::Continents, std::move(callback), lru_countries);
}

PickerDialog* show_language_picker(DialogHost& host, PickerCallback callback, std::vector<std::string>& lru_languages) {
    const auto table = stations::language_table();
    if (!table) {
        host.message_box("Error", table.message());
        return nullptr;
    }
    // Kept apart from the countries but under the same rule: one build, then the same shared table
    // for each later language picker.
    static const auto languages = std::make_shared<const PickerTable>(PickerTable::languages(*table.value()));
    return show_picker(host, languages, PickerGrouping::AllLanguages, std::move(callback), lru_languages);
}

}  // namespace brellix::dialogs
