// The window's share of the station database: what it hands the panel's host
// (its rows, popups, preferences, the MWLIST access and the player position),
// the "Database" toggle, the panel reopened at start, and the arrangement of the
// database and logbook rows.

#include <QBoxLayout>
#include <QPushButton>
#include <cmath>

#include "app/widgets/database_panel_host.h"
#include "app/widgets/logbook_window_part.h"
#include "app/widgets/main_window.h"
#include "logbook/widgets/logbook_widget.h"
#include "platform/debug.h"
#include "platform/osapi_directories.h"
#include "stations/widgets/database_widget.h"
#include "view/display_density.h"

namespace brellix::app {

namespace {

constexpr double kPanelRowHeightDp = 250;

}  // namespace

void MainWindow::install_database() {
    DatabasePanelWindow facts;
    facts.database_widget_space = layout_.database_widget_space;
    facts.turtle_path = [] { return std::filesystem::path(get_turtle_path()); };
    facts.service = services_.mwlist_service;
    facts.now = [] { return std::chrono::time_point_cast<Microseconds>(std::chrono::system_clock::now()); };
    facts.load_popup = [this](const std::string& text, std::function<void()> cancel) {
        return load_popup(text, std::move(cancel));
    };
    facts.message_box = [this](const std::string& title, const std::string& text) { message_box(title, text); };
    facts.mwlist_email = [this] { return settings_.mwlist_email; };
    facts.mwlist_omid = [this] { return settings_.mwlist_omid; };
    facts.read_active_locations = [this] {
        return active_locations_from(read_pref(*services_.preferences, kActiveLocationsKey));
    };
    facts.write_active_locations = [this](const std::vector<std::string>& names) {
        const Status written = write_pref(*services_.preferences, kActiveLocationsKey, active_locations_value(names));
        // The choice stays in memory and goes out again with the preferences at close.
        if (!written) debug_print("Active regions not written:", written.message());
    };
    facts.show_log_editor = [this](const stations::StationLogProposal& station) {
        logbook_->show_log_for_station(station);
    };
    facts.player_frequency_khz = [this]() -> std::optional<int> {
        const Coordinates& player = view_.player();
        if (!player.is_valid()) return std::nullopt;
        return static_cast<int>(std::lround(*player.frequency_khz()));
    };
    facts.set_toggle = [this](bool down) { layout_.button_database->setChecked(down); };
    facts.do_layout_database_logbook = [this](int width) { do_layout_database_logbook(width); };
    facts.window_width = [this] { return width(); };
    database_ = std::make_unique<DatabasePanelHost>(std::move(facts));
    QObject::connect(layout_.button_database, &QPushButton::clicked, this, [this] {
        database_->on_show_database_widget();
        // Pressed only while the panel is open, also while the list downloads
        // and after an opening that failed.
        layout_.button_database->setChecked(database_->is_open());
    });
}

void MainWindow::open_database_at_start() { database_->on_show_database_widget(); }

bool MainWindow::database_panel_is_open() const { return database_->is_open(); }

void MainWindow::do_layout_database_logbook(int width) {
    QWidget* database_panel = database_ ? database_->panel() : nullptr;
    QWidget* logbook_panel = logbook_ ? logbook_->panel() : nullptr;
    QWidget* database_row = layout_.database_widget_space;
    QWidget* logbook_row = layout_.logbook_widget_space;
    switch (panel_arrangement_.arrange(database_panel != nullptr, logbook_panel != nullptr, width)) {
        case PanelMove::None: return;
        case PanelMove::LogbookIntoDatabaseRow:
            // The two share the database row's width equally.
            logbook_row->layout()->removeWidget(logbook_panel);
            static_cast<QBoxLayout*>(database_row->layout())->addWidget(logbook_panel, 1);
            logbook_row->setFixedHeight(0);
            break;
        case PanelMove::LogbookIntoOwnRow:
            database_row->layout()->removeWidget(logbook_panel);
            logbook_row->layout()->addWidget(logbook_panel);
            logbook_row->setFixedHeight(dp_int(kPanelRowHeightDp));
            break;
    }
    logbook_panel->show();
}

}  // namespace brellix::app
