#pragma once
// The main window's share of the logbook: the logbook panel in its row below
// the image, the "Find in Logbook" dialog, the question for a new log's
// frequency, and the floating log editor over the main area. The decisions are
// LogbookHosting's and LogEditorHosting's; this part builds, places and drops the
// widgets and hands the window's facts to them.

#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/log_editor_hosting.h"
#include "app/logbook_hosting.h"
#include "app/window_seams.h"
#include "logbook/log_uploader_mwlist.h"
#include "logbook/log_validation.h"

class QPushButton;
class QWidget;

namespace brellix {
class BackgroundMwlistUploader;
class DialogHost;
class LogWidget;
class LogbookWidget;
class QthContainer;
class Scheduler;
}  // namespace brellix

namespace brellix::stations {
struct StationLogProposal;
}

namespace brellix::app {

class LogbookDialogs;

// What the logbook's share reads of the window and does to it.
struct LogbookWindowFacts {
    QWidget* logbook_widget_space = nullptr;  // the panel's row, 0 high while empty
    QWidget* editor_area = nullptr;           // the main area the editor floats over
    QPushButton* button_logbook = nullptr;
    DialogHost* dialog_host = nullptr;
    Scheduler* scheduler = nullptr;
    WindowSettings* settings = nullptr;
    // The receiving locations, loaded when first asked for.
    std::function<QthContainer&()> qth_container;
    std::function<void(MessageBoxRequest)> message_box;
    std::function<void(const std::string& text, bool show_long)> set_status_bar_info_text;
    // The player position while it is valid.
    std::function<std::optional<std::pair<double, UtcTime>>()> player_position;
    std::function<std::pair<std::optional<UtcTime>, std::optional<UtcTime>>()> data_span;
    std::function<void(double frequency_khz, UtcTime date)> restart_player;
    std::function<void(const nlohmann::ordered_json& phase, const nlohmann::ordered_json& balance)> set_player_phasing;
    std::function<std::optional<std::string>()> calibration_method;
    std::function<std::optional<std::int64_t>()> num_iq_channels;
    std::function<std::optional<std::string>()> data_qth_name;
    std::function<void(const std::string&)> set_data_qth_name;
    std::function<std::pair<nlohmann::ordered_json, nlohmann::ordered_json>(double frequency_khz)> phasing_data;
    std::function<std::optional<double>()> snr_db;
    std::function<std::optional<double>()> carrier_offset_hz;
    std::function<LastRecording()> last_recording;
    std::function<void(int width)> do_layout_database_logbook;
    std::function<int()> window_width;
    std::function<UtcTime()> now;
    std::function<LogbookAccess()> logbook = get_logbook_container;
    std::function<std::filesystem::path()> clip_folder;
    MwlistUploadOptions upload_options = program_mwlist_upload_options();
    LogCodeTables code_tables = program_code_tables();
};

class LogbookWindowPart final : public LogEditorLink {
public:
    explicit LogbookWindowPart(LogbookWindowFacts facts);
    ~LogbookWindowPart() override;

    LogbookHosting& panel_hosting() { return *panel_hosting_; }
    LogEditorHosting& editor_hosting() { return *editor_hosting_; }
    LogbookWidget* panel() const;
    LogWidget* editor() const;
    // "Add Log for Station" of the station database panel: a new log of that
    // station, completed from the player.
    void show_log_for_station(const stations::StationLogProposal& station);

    // The window's pointer handling asks these.
    bool is_open() const override;
    bool is_dragging() const override;
    bool contains(int x, int y) const override;

private:
    LogbookHostingSeams panel_seams();
    LogEditorWindowSeams editor_seams();
    void open_editor(LogbookContainer& store, const LogEntry& log, bool have_mwlist_access, bool viewer_mode);
    void remove_editor();

    LogbookWindowFacts facts_;
    std::unique_ptr<LogbookDialogs> dialogs_;
    std::unique_ptr<BackgroundMwlistUploader> uploader_;
    std::unique_ptr<LogbookHosting> panel_hosting_;
    std::unique_ptr<LogEditorHosting> editor_hosting_;
    QPointer<LogWidget> editor_;
};

}  // namespace brellix::app
