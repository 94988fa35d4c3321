/*
 * Carries out what hosting_ decides about the station database panel. The constructor gives
 * hosting_ a set of callbacks; through them it opens the wait popup, starts the download on a
 * worker, and creates or deletes the panel. Outcomes travel back the other way: the worker's
 * wake-up leads to collect_download, the popup's cancel to cancel_download, and both report to
 * hosting_. Channel, time and carrier reports bypass hosting_ and are dropped while no panel
 * exists.
 */
#include "app/widgets/database_panel_host.h"

#include <QBoxLayout>
#include <QWidget>

#include "stations/turtle_download.h"
#include "stations/widgets/database_widget.h"
#include "view/display_density.h"

namespace brellix::app {

// seams() reads window_, so window_ must stay declared before hosting_. The callbacks capture this
// and use members constructed later, so they may run only after construction.
DatabasePanelHost::DatabasePanelHost(DatabasePanelWindow window, QObject* parent)
    : QObject(parent), window_(std::move(window)), hosting_(seams()) {}

// Members go in reverse order of declaration, so download_ is destroyed before wake_up_, whose
// hook it was given.
DatabasePanelHost::~DatabasePanelHost() {
    if (wake_up_) wake_up_->detach();
}

DatabaseHostingSeams DatabasePanelHost::seams() {
    DatabaseHostingSeams seams;
    seams.turtle_path = window_.turtle_path;
    seams.now = window_.now;
    seams.mwlist_email = window_.mwlist_email;
    seams.mwlist_omid = window_.mwlist_omid;
    seams.service = window_.service;
    seams.message_box = window_.message_box;
    seams.open_wait_popup = [this] {
        wait_popup_ = window_.load_popup("Updating MWLIST database...", [this] { cancel_download(); });
    };
    seams.close_wait_popup = [this] {
        if (wait_popup_) wait_popup_->close();
        wait_popup_.reset();
    };
    seams.start_download = [this](const std::string& url, const std::filesystem::path& dest) {
        wake_up_ = std::make_unique<QueuedWakeUp>(this, [this] { collect_download(); });
        // The worker's lambda copies url, dest and options, because it can still be running after
        // this callback has returned.
        stations::DownloadOptions options;
        options.connect_timeout = window_.service.connect_timeout;
        options.read_timeout = window_.service.read_timeout;
        options.total_timeout = window_.service.total_timeout;
        download_ = std::make_unique<BackgroundCall<bool>>(
            "turtle_download", [url, dest, options] { return stations::download(url, dest, options); },
            wake_up_->hook());
    };
    seams.open_panel = [this](const std::filesystem::path& path) { open_panel(path); };
    seams.close_panel = [this] { close_panel(); };
    return seams;
}

void DatabasePanelHost::collect_download() {
    if (!download_) return;
    auto result = download_->take_result();
    if (!result) return;
    // Cleared before reporting, so that a new download started in response would not be dropped
    // here.
    download_.reset();
    // A crash of the download is a failed download.
    hosting_.on_download_finished(*result && result->value());
}

// A wake-up already queued when the call is dropped finds download_ empty in collect_download and
// does nothing.
void DatabasePanelHost::cancel_download() {
    // Dropping the call asks its worker to stop, which ends the request at once;
    // whatever it would have answered is not collected.
    download_.reset();
    hosting_.on_download_cancelled();
}

void DatabasePanelHost::open_panel(const std::filesystem::path& turtle_path) {
    if (window_.do_layout_database_logbook) window_.do_layout_database_logbook(1);
    stations::DatabaseWidgetCallbacks callbacks;
    callbacks.read_active_locations = window_.read_active_locations;
    callbacks.write_active_locations = window_.write_active_locations;
    callbacks.add_log = window_.show_log_editor;
    callbacks.message = window_.message_box;
    // The press comes from a button of the panel that the download closes: it is
    // handled once the press is over.
    callbacks.download_station_list = [this] {
        // With this as context, Qt discards the queued call if the host is destroyed first.
        QMetaObject::invokeMethod(this, [this] { hosting_.on_download_requested(); }, Qt::QueuedConnection);
    };
    panel_ = new stations::DatabaseWidget(std::move(callbacks), turtle_path, window_.database_widget_space);
    // First in its row; a logbook panel beside it shares the width equally.
    static_cast<QBoxLayout*>(window_.database_widget_space->layout())->insertWidget(0, panel_, 1);
    window_.database_widget_space->setFixedHeight(dp_int(250));
    panel_->show();
    // A new panel has missed earlier channel reports, so it gets the current channel now; without
    // one it is told nothing.
    if (window_.player_frequency_khz)
        if (const auto channel = window_.player_frequency_khz()) panel_->on_frequency_changed(*channel);
    if (window_.set_toggle) window_.set_toggle(true);
    if (window_.do_layout_database_logbook) window_.do_layout_database_logbook(window_.window_width ? window_.window_width() : 1);
}

void DatabasePanelHost::close_panel() {
    if (window_.do_layout_database_logbook) window_.do_layout_database_logbook(1);
    // Deletes at once, not through the event loop. The QPointer then reads null, and deleting null
    // does nothing.
    delete panel_.data();
    window_.database_widget_space->setFixedHeight(0);
    if (window_.set_toggle) window_.set_toggle(false);
}

stations::DatabaseWidget* DatabasePanelHost::panel() const { return panel_.data(); }

void DatabasePanelHost::update_database_widget(std::optional<int> frequency_khz) {
    if (panel_) panel_->on_frequency_changed(frequency_khz);
}

void DatabasePanelHost::on_time_changed(UtcTime time) {
    if (panel_) panel_->on_time_changed(time);
}

void DatabasePanelHost::on_frequency_exact(double frequency_exact_khz) {
    if (panel_) panel_->on_frequency_exact(frequency_exact_khz);
}

}  // namespace brellix::app
