/*
 * Builds the panel's widgets once and then shows whatever DatabasePanel holds. Region buttons, row
 * clicks and the window's on_... calls go to the panel first, and refresh() then copies the
 * panel's state back to the widgets. Rows are recreated only when the panel reports a rebuilt
 * list; otherwise the existing labels are just updated. Labels and buttons are matched to the
 * panel by index, so row_labels_ and location_buttons_ must stay in the panel's order.
 */
#include "stations/widgets/database_widget.h"

#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/osapi_fontname.h"
#include "stations/country_container.h"
#include "stations/widgets/clickable_database_label.h"
#include "view/display_density.h"

namespace brellix::stations {

namespace {

// The same grey as an unselected row's background, so only the selected row stands out from the
// list.
const QColor kPanelGrey(60, 60, 60);

QString qt_text(const std::string& text) { return QString::fromStdString(text); }

// The fixed-width font of the rows and detail lines, at a size in pixels.
QFont fixed_font(double pixel_size) {
    // Runs once per process: the font is registered on the first call and its family name is kept.
    // When it cannot be loaded or holds no family, the system's fixed font takes its place.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(qt_text(get_fixed_font_name()));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return families.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont).family() : families.front();
    }();
    QFont font(family);
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(std::max(6, static_cast<int>(pixel_size)));
    return font;
}

// A plain child widget shows its parent's background unless it fills its own, hence the auto-fill.
// The white text colour also reaches child labels through Qt's palette inheritance.
void paint_background(QWidget* widget, const QColor& colour) {
    widget->setAutoFillBackground(true);
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, colour);
    colours.setColor(QPalette::WindowText, Qt::white);
    widget->setPalette(colours);
}

QWidget* strip(QWidget* parent, int width, int height) {
    auto* black = new QWidget(parent);
    paint_background(black, Qt::black);
    if (width > 0) black->setFixedWidth(width);
    if (height > 0) black->setFixedHeight(height);
    return black;
}

QVBoxLayout* vertical(QWidget* owner) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// Plain text keeps Qt from reading station data as markup. The ignored width stops a long line
// from forcing the panel wider.
QLabel* description_label(const char* id, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(id);
    label->setTextFormat(Qt::PlainText);
    label->setFont(fixed_font(dp(13)));
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    return label;
}

// Null means the table failed to load; the reason then goes to the message callback, if one is
// set. The constructor must call this before it moves the callbacks away.
const CountryContainer* countries_or_report(const DatabaseWidgetCallbacks& callbacks) {
    const auto table = country_table();
    if (table) return table.value();
    if (callbacks.message) callbacks.message("Error", "The country table cannot be loaded: " + table.message());
    return nullptr;
}

}  // namespace

DatabaseWidget::DatabaseWidget(DatabaseWidgetCallbacks callbacks, const std::filesystem::path& turtle_path,
                               QWidget* parent)
    : QWidget(parent) {
    setObjectName("database_widget");
    // Without a country table the panel still lists every station under "All".
    const CountryContainer* countries = countries_or_report(callbacks);
    static const std::vector<CountryInfo> no_countries;
    // Copied before the callbacks are moved below, because the button in the problem box needs it.
    download_station_list_ = callbacks.download_station_list;
    RunStationList list = station_list_of_the_run(turtle_path);
    panel_ = std::make_unique<DatabasePanel>(std::move(list.store), countries ? countries->get_list() : no_countries,
                                             std::move(callbacks), std::move(list.problem));
    // panel_ must exist by now: the layout reads its list problem and region names. refresh()
    // comes after, since it writes to the labels and buttons made here.
    build_layout();
    refresh();
}

DatabaseWidget::~DatabaseWidget() = default;

void DatabaseWidget::build_layout() {
    paint_background(this, kPanelGrey);
    auto* layout = vertical(this);
    layout->addWidget(strip(this, 0, 5));
    auto* title = new QLabel("Database", this);
    title->setObjectName("title");
    title->setAlignment(Qt::AlignCenter);
    title->setFixedHeight(dp_int(20));
    paint_background(title, QColor(0, 102, 0));
    layout->addWidget(title);
    layout->addWidget(strip(this, 0, 3));

    auto* row = new QWidget(this);
    auto* row_layout = new QHBoxLayout(row);
    row_layout->setContentsMargins(0, 0, 0, 0);
    row_layout->setSpacing(0);
    auto* buttons = new QWidget(row);
    buttons->setObjectName("location_button_space");
    buttons->setFixedWidth(dp_int(120));
    location_button_space_ = vertical(buttons);
    row_layout->addWidget(buttons);
    row_layout->addWidget(strip(row, 3, 0));
    row_layout->addWidget(build_list_column(), 1);
    layout->addWidget(row, 1);
    install_location_buttons();
}

// Stacks the list, the two detail lines and the log button. The list area is created even when the
// problem box takes its place, because rebuild_rows() and refresh() use list_space_ and scrlv_ in
// both cases.
QWidget* DatabaseWidget::build_list_column() {
    auto* column = new QWidget(this);
    auto* layout = vertical(column);
    scrlv_ = new QScrollArea(column);
    scrlv_->setObjectName("scrlv");
    scrlv_->setWidgetResizable(true);
    scrlv_->setFrameShape(QFrame::NoFrame);
    scrlv_->setStyleSheet("QScrollBar:vertical { width: 7px; margin: 0; } QScrollBar:horizontal { height: 7px; margin: 0; }");
    list_space_ = new QWidget(scrlv_);
    list_space_->setObjectName("list_space");
    paint_background(list_space_, kPanelGrey);
    vertical(list_space_);
    scrlv_->setWidget(list_space_);
    // Any touch of the list area stops the automatic scrolling.
    for (QObject* part : {static_cast<QObject*>(scrlv_->viewport()), static_cast<QObject*>(list_space_),
                          static_cast<QObject*>(scrlv_->verticalScrollBar()),
                          static_cast<QObject*>(scrlv_->horizontalScrollBar())})
        part->installEventFilter(this);
    layout->addWidget(scrlv_, 1);
    // A list that could not be read: why, and the download, in the list's place.
    if (!panel_->list_problem().empty()) {
        scrlv_->hide();
        layout->addWidget(build_problem_box(column), 1);
    }
    layout->addWidget(strip(column, 0, 3));
    layout->addSpacing(1);

    auto* bar = new QWidget(column);
    bar->setFixedHeight(dp_int(30));
    auto* bar_layout = new QHBoxLayout(bar);
    bar_layout->setContentsMargins(0, 0, 0, 0);
    bar_layout->setSpacing(0);
    auto* lines = new QWidget(bar);
    auto* lines_layout = vertical(lines);
    description1_ = description_label("description1", lines);
    description2_ = description_label("description2", lines);
    lines_layout->addWidget(description1_);
    lines_layout->addWidget(description2_);
    bar_layout->addWidget(lines, 1);
    btn_add_log_ = new QPushButton("Add Log for Station", bar);
    btn_add_log_->setObjectName("btn_add_log");
    btn_add_log_->setFixedWidth(dp_int(150));
    btn_add_log_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    btn_add_log_->setFocusPolicy(Qt::NoFocus);
    connect(btn_add_log_, &QPushButton::clicked, this, [this] {
        panel_->on_add_log();
        refresh();
    });
    bar_layout->addWidget(btn_add_log_);
    layout->addWidget(bar);
    layout->addSpacing(3);
    return column;
}

QWidget* DatabaseWidget::build_problem_box(QWidget* parent) {
    auto* box = new QWidget(parent);
    box->setObjectName("list_problem_box");
    paint_background(box, kPanelGrey);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(dp_int(10), dp_int(10), dp_int(10), dp_int(10));
    layout->setSpacing(dp_int(10));
    auto* text = new QLabel(qt_text(panel_->list_problem()), box);
    text->setObjectName("list_problem");
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    layout->addStretch(1);
    layout->addWidget(text);
    auto* download = new QPushButton(qt_text(std::string(kDownloadStationListCaption)), box);
    download->setObjectName("btn_download_list");
    download->setFixedSize(dp_int(200), dp_int(30));
    download->setFocusPolicy(Qt::NoFocus);
    // Without a callback the button is shown but greyed. A press only calls out; this widget
    // neither rereads the list nor removes the box.
    download->setEnabled(static_cast<bool>(download_station_list_));
    connect(download, &QPushButton::clicked, this, [this] {
        if (download_station_list_) download_station_list_();
    });
    layout->addWidget(download, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return box;
}

// Makes one button per region and a last one for "All": with 3 regions, i runs from 0 to 3, and 3
// is "All". refresh() relies on the same order.
void DatabaseWidget::install_location_buttons() {
    const auto& names = panel_->regions().region_names();
    for (std::size_t i = 0; i <= names.size(); ++i) {
        const bool all = i == names.size();
        auto* button = new QPushButton(all ? QString::fromUtf8(kAllRegions.data(), kAllRegions.size()) : qt_text(names[i]),
                                       location_button_space_->parentWidget());
        button->setObjectName(all ? "location_all" : "location_button");
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
        button->setMinimumHeight(1);
        button->setStyleSheet(
            "QPushButton { background: rgb(88, 88, 88); color: white; border: 1px solid rgb(30, 30, 30); }"
            "QPushButton:checked { background: rgb(51, 164, 223); }");
        // Qt has already toggled the button when this runs; refresh() then sets the checked states
        // from the panel, which has the last word. setChecked() does not emit clicked, so this
        // cannot loop.
        connect(button, &QPushButton::clicked, this, [this, i, all] {
            if (all) panel_->on_all_button();
            else panel_->on_location_button(i);
            refresh();
        });
        location_button_space_->addWidget(button, 1);
        location_buttons_.push_back(button);
    }
}

// Replaces the old labels with one per panel row, in the same order. New labels start unmarked;
// refresh(), the only caller, sets their state right afterwards.
void DatabaseWidget::rebuild_rows() {
    auto* layout = list_space_->layout();
    // Deleting a layout item does not delete its widget, so both are deleted here. The spacers at
    // the end have no widget, and deleting null does nothing.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    row_labels_.clear();
    const QFont font = fixed_font(dp(13));
    for (const auto& row : panel_->rows()) {
        auto* label = new ClickableDatabaseLabel(
            qt_text(row.text), [this](ClickableDatabaseLabel* clicked, bool open) { on_row_clicked(clicked, open); },
            list_space_);
        label->setFont(font);
        label->setFixedHeight(dp_int(15));
        // The label handles mouse presses itself, so the filter on list_space_ would miss them.
        label->installEventFilter(this);
        layout->addWidget(label);
        row_labels_.push_back(label);
    }
    static_cast<QVBoxLayout*>(layout)->addSpacing(6);
    static_cast<QVBoxLayout*>(layout)->addStretch(1);
}

// Brings the widgets in line with the panel. The rebuild must come first, as the next steps pair
// labels with rows by index; scrolling comes last, when the labels it aims at exist. A requested
// row beyond the labels scrolls to the top.
void DatabaseWidget::refresh() {
    if (panel_->take_rows_rebuilt()) rebuild_rows();
    for (std::size_t i = 0; i < row_labels_.size() && i < panel_->rows().size(); ++i) {
        const StationRow& row = panel_->rows()[i];
        row_labels_[i]->set_enabled(row.enabled);
        row_labels_[i]->set_marker(row.marker);
        row_labels_[i]->set_selection_mark(row.selected);
    }
    description1_->setText(qt_text(panel_->description1()));
    description2_->setText(qt_text(panel_->description2()));
    btn_add_log_->setEnabled(panel_->add_log_enabled());
    const auto& regions = panel_->regions();
    for (std::size_t i = 0; i < location_buttons_.size(); ++i)
        location_buttons_[i]->setChecked(i < regions.region_names().size() ? regions.region_down(i) : regions.all_down());
    if (const auto scroll = panel_->take_scroll_request()) {
        if (scroll->kind == ScrollRequest::Kind::Top || scroll->row >= row_labels_.size()) {
            scrlv_->verticalScrollBar()->setValue(0);
        } else {
            // New labels have no positions until the layout has run; without this the scroll would
            // aim at outdated geometry.
            list_space_->layout()->activate();
            scrlv_->ensureWidgetVisible(row_labels_[scroll->row], 0, dp_int(50));
        }
    }
}

// The label reports itself by pointer and its place is looked up on each click: the third label
// gives row 2. A pointer not in the list is ignored.
void DatabaseWidget::on_row_clicked(ClickableDatabaseLabel* row, bool open) {
    const auto found = std::find(row_labels_.begin(), row_labels_.end(), row);
    if (found == row_labels_.end()) return;
    panel_->on_list_clicked(static_cast<std::size_t>(found - row_labels_.begin()), open);
    refresh();
}

// This and the next two methods follow one pattern: the panel takes the value, then refresh()
// shows the result. An empty optional is passed on as it is.
void DatabaseWidget::on_frequency_changed(std::optional<int> frequency_khz) {
    panel_->on_frequency_changed(frequency_khz);
    refresh();
}

void DatabaseWidget::on_time_changed(UtcTime time) {
    panel_->on_time_changed(time);
    refresh();
}

void DatabaseWidget::on_frequency_exact(std::optional<double> frequency_exact_khz) {
    panel_->on_frequency_exact(frequency_exact_khz);
    refresh();
}

// Watches the list area, its scroll bars and the rows. The event still goes on to its target, so a
// press on a row first reports the touch and then reaches the click handler. Scrolling done by
// refresh() creates no press or wheel event, so it is not taken for the user's.
bool DatabaseWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel) panel_->on_scroll();
    return QWidget::eventFilter(watched, event);
}

}  // namespace brellix::stations
