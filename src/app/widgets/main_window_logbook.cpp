// The window's share of the logbook: what it hands the logbook part (its
// layout, popups, settings and the facts of the play position and the loaded
// data), the "Logbook" toggle, the panel reopened at start and the "+" key.

#include <QPushButton>

#include "app/player_text.h"
#include "app/widgets/logbook_window_part.h"
#include "app/widgets/main_window.h"
#include "platform/osapi_directories.h"
#include "stations/qth_container.h"

namespace brellix::app {

void MainWindow::install_logbook() {
    LogbookWindowFacts facts;
    facts.logbook_widget_space = layout_.logbook_widget_space;
    facts.editor_area = layout_.main_box_root;
    facts.button_logbook = layout_.button_logbook;
    facts.dialog_host = services_.dialog_host.get();
    facts.scheduler = services_.scheduler;
    facts.settings = &settings_;
    facts.qth_container = []() -> QthContainer& { return get_qth_container(); };
    facts.message_box = [this](MessageBoxRequest request) { message_box(std::move(request)); };
    facts.set_status_bar_info_text = [this](const std::string& text, bool show_long) {
        set_status_bar_info_text(text, show_long);
    };
    facts.player_position = [this]() -> std::optional<std::pair<double, UtcTime>> {
        const Coordinates& player = view_.player();
        if (!player.is_valid()) return std::nullopt;
        return std::pair{*player.frequency_khz(), *player.date()};
    };
    facts.data_span = [this] {
        const DataContainer* loaded = loaded_data();
        return loaded ? std::pair{loaded->date_begin, loaded->date_end}
                    : std::pair<std::optional<UtcTime>, std::optional<UtcTime>>{};
    };
    facts.restart_player = [this](double frequency_khz, UtcTime date) { restart_player(frequency_khz, date); };
    // The player panel's phasing controls take a log's phasing and pass it to the receiver.
    facts.set_player_phasing = [this](const nlohmann::ordered_json& phase, const nlohmann::ordered_json& balance) {
        seams_.player_panel.set_phasing(phase, balance);
    };
    facts.calibration_method = [this] {
        const DataContainer* loaded = loaded_data();
        return loaded ? loaded->calibration.calibration_method : std::nullopt;
    };
    facts.num_iq_channels = [this] {
        const DataContainer* loaded = loaded_data();
        return loaded ? std::optional<std::int64_t>(loaded->num_iq_channels) : std::nullopt;
    };
    facts.data_qth_name = [this] {
        const DataContainer* loaded = loaded_data();
        return loaded ? std::optional<std::string>(loaded->qth_name) : std::nullopt;
    };
    facts.set_data_qth_name = [this](const std::string& name) {
        if (view_.data_set()) view_.data_set()->qth_name = name;
    };
    facts.phasing_data = [this](double frequency_khz) {
        using Json = nlohmann::ordered_json;
        const InfoData* info = info_data();
        if (!info) return std::pair<Json, Json>(nullptr, nullptr);
        // Channels are keyed by their whole kHz ("999").
        return info->get_phasing_data(frequency_json(frequency_khz));
    };
    facts.snr_db = [this]() -> std::optional<double> {
        const Coordinates& player = view_.player();
        const auto* geometry = view_.analysis_geometry();
        if (!player.is_valid() || !geometry) return std::nullopt;
        return geometry->get_snr_for_date(*player.frequency_khz(), *player.date());
    };
    // The carrier offset set in the player panel, and the player's last clip.
    facts.carrier_offset_hz = [this] { return std::optional<double>(seams_.player_panel.get_carrier_offset_hz()); };
    facts.last_recording = [this] {
        const ClipRecorder& clips = player_->clips();
        return LastRecording{clips.recording_last_frequency_khz(), clips.recording_last_date(),
                             clips.recording_last_filename()};
    };
    facts.do_layout_database_logbook = [this](int width) { do_layout_database_logbook(width); };
    facts.window_width = [this] { return width(); };
    facts.now = [] { return std::chrono::time_point_cast<Microseconds>(std::chrono::system_clock::now()); };
    facts.clip_folder = [] { return std::filesystem::path(get_logbook_recordings_path()); };
    // Logs go to the MWLIST host the station list comes from; a development build
    // only prints them.
    facts.upload_options = MwlistUploadOptions{services_.mwlist_service, services_.release_build};
    logbook_ = std::make_unique<LogbookWindowPart>(std::move(facts));
    QObject::connect(layout_.button_logbook, &QPushButton::clicked, this,
                     [this] { logbook_->panel_hosting().on_show_logbook_widget(); });
}

void MainWindow::open_logbook_at_start() { logbook_->panel_hosting().on_show_logbook_widget(); }

bool MainWindow::logbook_panel_is_open() const { return logbook_->panel_hosting().is_open(); }

void MainWindow::ask_log_frequency(const std::string& proposal) { logbook_->panel_hosting().ask_log_frequency(proposal); }

}  // namespace brellix::app
