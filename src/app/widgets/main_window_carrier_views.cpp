// The window's side of the carrier views: what the carrier-view service asks of
// the window, and a stored view shown in place of the overview and closed again.

#include <QLayout>

#include "app/carrier_view_display.h"
#include "app/carrier_view_service.h"
#include "app/widgets/carrier_info_box.h"
#include "app/widgets/image_overlay.h"
#include "app/widgets/main_window.h"
#include "carrierview/widgets/configuration_dialog.h"
#include "carrierview/widgets/selection_dialog.h"
#include "platform/constants.h"

namespace brellix::app {

// Lets the carrier-view service act on the main window through an interface, with the overrides
// forwarding to the window's own members. Opening a view runs from the service through the host
// into MainWindow::show_carrier_view(), which hands the stored view to carrier_view_display_ and
// then reloads the screen and scales. Closing reverses this and puts the overview back at the
// position the display returns. The info box appears and goes with the view, and its callback
// closes the view by the same path. The host must be attached by install_carrier_views() before
// the service can reach the window.
class MainWindow::CarrierViewHost final : public CarrierViewWindow {
public:
    explicit CarrierViewHost(MainWindow& window) : w_(window) {}

    nlohmann::ordered_json parameters_preference() override { return w_.settings_.carrier_view_last_parameters; }
    Scheduler& scheduler() override { return *w_.services_.scheduler; }
    void message_box(MessageBoxRequest request) override { w_.message_box(std::move(request)); }
    std::unique_ptr<ProgressPopup> load_popup(const std::string& text, std::function<void()> cancel_callback,
                                              const std::string& title) override {
        return w_.load_popup(text, std::move(cancel_callback), title);
    }
    void set_status_bar_task_text(const std::string& text) override { w_.set_status_bar_task_text(text); }
    void stop_player() override { w_.seams_.radio.stop_player(); }
    void save_sidecar() override {
        // A returned value means the save failed and holds the text to show. The service itself is
        // not told, as the override returns nothing.
        if (const auto failure = w_.load_flow_->info_data_save()) w_.message_box("Error", *failure);
    }
    // The sampling-clock compensation in force for the player (the file's
    // calibration, the passive estimate or the manual values).
    double frequency_offset_hz(double frequency_khz, UtcTime date) override {
        return w_.player_->clock().get_frequency_offset_hz(frequency_khz, date);
    }
    std::pair<std::optional<UtcTime>, std::optional<UtcTime>> time_marks() override {
        const TimeMarks marks = w_.view_.time_marks().marks();
        return {marks.start, marks.end};
    }
    std::shared_ptr<AnalysisInterface10kLowRes> overview_geometry() override {
        // Handed out as shared ownership, so a holder keeps this geometry alive even after the
        // view has let go of it.
        return w_.view_.shared_analysis_geometry();
    }
    void show_configuration_dialog(carrierview::ConfigurationInput input,
                                   std::function<void(const carrierview::ConfigurationAnswer&)> callback) override {
        carrierview::show_configuration_dialog(w_.dialog_host(), std::move(input), std::move(callback));
    }
    void show_selection_dialog(carrierview::SelectionInput input,
                               std::function<void(const carrierview::SelectionAnswer&)> callback) override {
        carrierview::show_selection_dialog(w_.dialog_host(), std::move(input), std::move(callback));
    }
    void show_carrier_view(const std::string&, std::shared_ptr<carrierview::CarrierViewPictures> pictures,
                           const carrierview::StoredView& view) override {
        w_.show_carrier_view(std::move(pictures), view);
    }
    void close_carrier_view() override { w_.close_carrier_view(); }
    void show_carrier_info_box(bool show) override { w_.show_carrier_info_box(show); }
    void request_close() override { w_.on_request_close(); }

private:
    MainWindow& w_;
};

void MainWindow::install_carrier_views() {
    // The service gets only a reference in the next step, so the window keeps the host in a
    // member.
    carrier_view_host_ = std::make_unique<CarrierViewHost>(*this);
    seams_.carrier_views.attach_window(*carrier_view_host_);
}

void MainWindow::show_carrier_view(std::shared_ptr<carrierview::CarrierViewPictures> pictures,
                                   const carrierview::StoredView& view) {
    update_player_marker(false);
    // Another channel than the one playing: the player stops and forgets its place.
    Coordinates& player = view_.player();
    // The comparison is exact. With the player on 999, a view for 999 lets it play on, while a
    // view for 1008 stops it and clears both positions. An invalid player position skips the
    // block.
    if (player.is_valid() && player.frequency_khz() != view.norm_frequency_khz) {
        seams_.radio.stop_player();
        coordinates_mouse_.reset();
        player.reset();
    }
    // The view is switched before the reloads, which would otherwise still work from the state of
    // the overview.
    carrier_view_display_.open(view_, view, std::move(pictures), scale_font());
    reload_screen();
    reload_scales();
    align_content();
    layout_.image_overlay->hide_player_marker();
    show_carrier_info_box(true);
}

void MainWindow::close_carrier_view() {
    // Makes a second close harmless, since both the service and the info box can ask for it.
    if (!view_.carrier_view_open()) return;
    const ImagePosition overview_position = carrier_view_display_.close(view_, scale_font());
    reload_screen(false, overview_position);
    reload_scales();
    align_content();
    layout_.image_overlay->hide_player_marker();
    show_carrier_info_box(false);
}

void MainWindow::show_carrier_info_box(bool show) {
    QWidget* floater = layout_.carrierview_floater;
    // Old boxes are cleared on each call, so showing twice still leaves one visible box. A box
    // that still awaits deletion can be found again here, which does no harm.
    for (auto* box : floater->findChildren<CarrierInfoBox*>(Qt::FindDirectChildrenOnly)) {
        floater->layout()->removeWidget(box);
        box->hide();
        // Deletion waits for the event loop because the call can come from the box's own callback,
        // and deleting it at once would destroy the object whose handler is still running. The box
        // is hidden first so that it does not linger on screen until then.
        box->deleteLater();
    }
    if (!show) return;
    auto* box = new CarrierInfoBox([this] { close_carrier_view(); }, floater);
    floater->layout()->addWidget(box);
    box->show();
}

}  // namespace brellix::app
