#pragma once
// Hosts the station database panel in the main window: the "Database" toggle, the
// wait popup while the station list downloads on a worker (its "Cancel" drops the
// download, which ends the request at once), the panel in its row of 250 dp, and
// the window's reports (channel, play time, measured carrier) passed on to an
// open panel. The decisions are DatabaseHosting's.

#include <QObject>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/database_hosting.h"
#include "app/progress_popup.h"
#include "platform/background_call.h"
#include "platform/widgets/qt_wake_up.h"

class QWidget;

namespace brellix::stations {
class DatabaseWidget;
}

namespace brellix::app {

struct DatabasePanelWindow {
    QWidget* database_widget_space = nullptr;  // the panel's row, 0 high while empty
    std::function<std::filesystem::path()> turtle_path;
    HttpService service;
    std::function<UtcTime()> now;
    // A modal progress popup whose "Cancel" calls `cancel`.
    std::function<std::unique_ptr<ProgressPopup>(const std::string& text, std::function<void()> cancel)> load_popup;
    std::function<void(const std::string& title, const std::string& text)> message_box;
    std::function<std::string()> mwlist_email;
    std::function<std::string()> mwlist_omid;
    std::function<std::vector<std::string>()> read_active_locations;
    std::function<void(const std::vector<std::string>&)> write_active_locations;
    // "Add Log for Station": the log editor opens on a new log from the station.
    std::function<void(const stations::StationLogProposal&)> show_log_editor;
    // The player's channel in kHz while a player position exists.
    std::function<std::optional<int>()> player_frequency_khz;
    std::function<void(bool down)> set_toggle;
    // The window's arrangement of the database and logbook rows (its width, or 1).
    std::function<void(int width)> do_layout_database_logbook;
    std::function<int()> window_width;
};

class DatabasePanelHost : public QObject {
public:
    explicit DatabasePanelHost(DatabasePanelWindow window, QObject* parent = nullptr);
    ~DatabasePanelHost() override;

    void on_show_database_widget() { hosting_.on_show_database_widget(); }
    void hide_database_widget() { hosting_.hide_database_widget(); }
    bool is_open() const { return hosting_.state() == DatabaseHosting::State::Open; }
    stations::DatabaseWidget* panel() const;

    void update_database_widget(std::optional<int> frequency_khz);
    void on_time_changed(UtcTime time);
    void on_frequency_exact(double frequency_exact_khz);

private:
    DatabaseHostingSeams seams();
    void open_panel(const std::filesystem::path& turtle_path);
    void close_panel();
    void collect_download();
    void cancel_download();

    DatabasePanelWindow window_;
    DatabaseHosting hosting_;
    QPointer<stations::DatabaseWidget> panel_;
    std::unique_ptr<ProgressPopup> wait_popup_;
    std::unique_ptr<QueuedWakeUp> wake_up_;
    std::unique_ptr<BackgroundCall<bool>> download_;
};

}  // namespace brellix::app
