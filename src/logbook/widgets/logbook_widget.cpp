/*
 * Builds the logbook panel and mirrors its LogbookPanelModel in a row list and in the enabled
 * state of four buttons. Button presses and row clicks become model calls. When the frequency
 * changes or update_list() is called, the model rebuilds its rows first, and show_rebuilt_list()
 * then redraws the rows and buttons and scrolls to the first highlighted log. The button handlers
 * redraw nothing themselves.
 */
#include "logbook/widgets/logbook_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "logbook/widgets/log_row_list.h"
#include "platform/osapi_directories.h"
#include "platform/osapi_fontname.h"
#include "view/display_density.h"
#include "view/widgets/font_files.h"

namespace brellix {

namespace {

const QColor kPanelColour(60, 60, 60);
const QColor kTitleColour(115, 51, 0);
const QColor kHighlightText(255, 255, 0);
// Room kept at the right of a row for the "[rec]" mark that show_rows() sets.
constexpr double kRecordingColumnWidthDp = 50;

QWidget* strip(QWidget* parent, int width, int height) {
    auto* black = new QWidget(parent);
    // Without this a plain child widget paints no background, and the black set in the palette
    // would not show.
    black->setAutoFillBackground(true);
    QPalette colours = black->palette();
    colours.setColor(QPalette::Window, Qt::black);
    black->setPalette(colours);
    if (width > 0) black->setFixedWidth(width);
    if (height > 0) black->setFixedHeight(height);
    return black;
}

// A null id leaves the button without an object name. The Expanding policy lets it grow to its
// share of the column's height, and the minimum of 1 lets it shrink below its usual size in a low
// panel.
QPushButton* column_button(const QString& caption, const char* id, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    if (id) button->setObjectName(id);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    button->setMinimumHeight(1);
    return button;
}

}  // namespace

// The recordings folder is passed as a function, so the path is looked up when that function is
// called and not at construction.
LogbookWidget::LogbookWidget(LogbookPanelHost& host, QWidget* parent)
    : LogbookWidget(host, get_logbook_container(), system_clip_opener(),
                    [] { return std::filesystem::path(get_logbook_recordings_path()); }, parent) {}

// model_ is initialised before build() runs, which matters because build() ends by reading the
// button states from it.
LogbookWidget::LogbookWidget(LogbookPanelHost& host, LogbookAccess access, ClipOpener& opener,
                             std::function<std::filesystem::path()> recordings_folder, QWidget* parent)
    : QWidget(parent), model_(host, std::move(access), opener, std::move(recordings_folder)) {
    setObjectName("logbook_widget");
    build();
}

// Creates the widgets and connects them, but gives the list no rows; those arrive with the first
// on_frequency_changed() or update_list().
void LogbookWidget::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(strip(this, 0, 5));
    auto* title = new QLabel("Logbook", this);
    title->setFixedHeight(dp_int(20));
    title->setAutoFillBackground(true);
    QPalette title_colours = title->palette();
    title_colours.setColor(QPalette::Window, kTitleColour);
    title_colours.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(title_colours);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addWidget(strip(this, 0, 3));

    auto* body = new QHBoxLayout();
    body->setSpacing(0);
    // The stretch gives the body all the height that the title and the two strips, which are
    // fixed, leave over.
    layout->addLayout(body, 1);

    auto* column = new QWidget(this);
    column->setObjectName("location_button_space");
    column->setFixedWidth(dp_int(120));
    auto* buttons = new QVBoxLayout(column);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    // This button and the next stay local, as show_buttons() does not switch them on or off.
    auto* find = column_button("Find in Logs", nullptr, column);
    auto* add = column_button("Add new Log", nullptr, column);
    view_edit_ = column_button("View/Edit Log", "btn_view_edit_log", column);
    set_player_ = column_button("Set Player", "btn_set_player", column);
    auto* recording = new QLabel("Recording:", column);
    recording->setAlignment(Qt::AlignCenter);
    play_ = column_button("Play", "btn_recording_play", column);
    show_ = column_button("Show in Explorer", "btn_recording_show", column);
    // Seven widgets and the gap after "View/Edit Log" have stretch 1 each, so the height is split
    // into eight about equal parts after the 3 pixel space: of 403 pixels, each gets around 50.
    buttons->addWidget(find, 1);
    buttons->addWidget(add, 1);
    buttons->addWidget(view_edit_, 1);
    buttons->addStretch(1);
    buttons->addWidget(set_player_, 1);
    buttons->addSpacing(3);
    buttons->addWidget(recording, 1);
    buttons->addWidget(play_, 1);
    buttons->addWidget(show_, 1);
    body->addWidget(column);
    body->addWidget(strip(this, 3, 0));

    auto* list_column = new QVBoxLayout();
    list_column->setSpacing(0);
    // Must come before the next line, as it is what sets list_.
    build_list();
    list_column->addWidget(list_, 1);
    list_column->addSpacing(3);
    body->addLayout(list_column, 1);

    connect(find, &QPushButton::pressed, this, [this] { model_.on_find(); });
    connect(add, &QPushButton::pressed, this, [this] { model_.on_add(); });
    connect(view_edit_, &QPushButton::pressed, this, [this] { model_.on_view_edit(); });
    connect(set_player_, &QPushButton::pressed, this, [this] { model_.on_set_player(); });
    connect(play_, &QPushButton::pressed, this, [this] { model_.on_play_recording(); });
    connect(show_, &QPushButton::pressed, this, [this] { model_.on_show_recording(); });
    list_->set_on_click([this](std::size_t row, LogRowList::Click click) {
        // A click that is neither single nor double asks for the recording.
        const LogRowCommand command = click == LogRowList::Click::Single   ? LogRowCommand::Select
                                      : click == LogRowList::Click::Double ? LogRowCommand::Open
                                                                           : LogRowCommand::PlayRecording;
        // The host may drop this panel while it handles the command.
        QPointer<LogbookWidget> alive(this);
        model_.on_list_clicked(row, command);
        if (alive) {
            // The click may have changed the selection and with it what the buttons allow, so both
            // are redrawn. There is no scroll_to() here, unlike in show_rebuilt_list(), as the
            // user is already looking at the clicked row.
            show_rows();
            show_buttons();
        }
    });
    // Sets the enabled states from the model before the first event; new buttons would otherwise
    // all start enabled.
    show_buttons();
}

// Only creates the list; build() places it in the layout. The 13 dp font leaves a little air in
// the 15 dp rows.
void LogbookWidget::build_list() {
    LogRowList::Geometry rows;
    rows.row_height = dp_int(15);
    rows.right_column_width = dp_int(kRecordingColumnWidthDp);
    list_ = new LogRowList(rows, font_from_file(get_fixed_font_name(), dp_int(13), true), this);
}

// The model answers whether its list needs showing again. If not, the rows and the scroll position
// stay as they are.
void LogbookWidget::on_frequency_changed(std::optional<double> frequency_khz, std::optional<UtcTime> date_start,
                                         std::optional<UtcTime> date_end) {
    if (model_.on_frequency_changed(frequency_khz, date_start, date_end)) show_rebuilt_list();
}

void LogbookWidget::update_list() {
    model_.update_list();
    show_rebuilt_list();
}

// The rows go in first because the scroll offset is worked out from the list's content height,
// which has to be that of the new rows.
void LogbookWidget::show_rebuilt_list() {
    show_rows();
    show_buttons();
    // Starts from the top, so a list without a highlighted row does not keep the scroll position
    // of the previous one.
    list_->scroll_to(0);
    if (const auto first = model_.first_highlighted())
        list_->scroll_to(
            scroll_offset_to_show_row(*first, list_->row_pitch(), list_->view_height(), list_->content_height()));
}

// Copies the model's rows in order, so row i of the list is row i of the model. The click handler
// relies on this when it passes its row number on unchanged.
void LogbookWidget::show_rows() {
    std::vector<LogRowView> rows;
    rows.reserve(model_.rows().size());
    for (std::size_t i = 0; i < model_.rows().size(); ++i) {
        const LogbookPanelRow& row = model_.rows()[i];
        LogRowView view;
        view.text = QString::fromStdString(row.text);
        for (const std::string& column : row.columns) view.columns.push_back(QString::fromStdString(column));
        view.right_text = row.recording_mark ? "[rec]" : "";
        view.text_color = row.highlighted ? kHighlightText : QColor(Qt::white);
        // True for one row at most, since the index is compared with a single selected one.
        view.selected = model_.selected_index() == i;
        rows.push_back(std::move(view));
    }
    list_->set_rows(std::move(rows), model_.columns());
}

// Reads the states from the model each time, so it must run after the model has changed, never
// before.
void LogbookWidget::show_buttons() {
    const LogbookPanelButtons& state = model_.buttons();
    view_edit_->setEnabled(state.view_edit);
    set_player_->setEnabled(state.set_player);
    play_->setEnabled(state.play);
    show_->setEnabled(state.show_in_file_manager);
}

// Fills the background before the child widgets paint; it shows where they leave gaps, such as the
// space below the list.
void LogbookWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kPanelColour);
}

}  // namespace brellix
