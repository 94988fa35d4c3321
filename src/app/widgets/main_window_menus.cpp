// The main window's "Analysis" and "More" menu buttons with the command handler
// of their dialogs, the contrast dialog's answer and the "Carrier Views" list.

#include <QPushButton>

#include "app/carrier_view_list.h"
#include "app/widgets/main_window.h"

namespace brellix::app {

// The window as the command handler sees it.
class MainWindow::OptionsTarget final : public AnalysisOptionsWindow {
public:
    explicit OptionsTarget(MainWindow& window) : w_(window) {}

    // Null while no data set is loaded. The pointer carries no ownership, so it must not be kept
    // beyond the life of the data set.
    const DataContainer* data() const override { return w_.view_.data_set().get(); }
    std::string active_analysis_name() const override { return w_.view_.analysis_name(); }
    const Coordinates& coordinates_player() const override { return w_.view_.player(); }
    std::optional<double> manual_tuning_frequency_khz() const override {
        const auto& remembered = w_.settings_.manual_tuning_frequency_khz;
        // The setting is a JSON value, and one that is not a number counts as no remembered
        // frequency.
        if (!remembered.is_number()) return std::nullopt;
        return remembered.get<double>();
    }
    void set_manual_tuning_frequency_khz(double frequency_khz) override {
        w_.settings_.manual_tuning_frequency_khz = frequency_khz;
    }
    std::optional<long long> minimum_slot_khz() const override {
        const auto* geometry = w_.view_.analysis_geometry();
        // A missing geometry and a geometry without such a slot look the same to the caller: both
        // give no value.
        return geometry != nullptr ? geometry->get_minimum_slot_khz() : std::nullopt;
    }
    std::optional<long long> maximum_slot_khz() const override {
        const auto* geometry = w_.view_.analysis_geometry();
        return geometry != nullptr ? geometry->get_maximum_slot_khz() : std::nullopt;
    }

    void change_analysis(const std::string& analysis_name) override {
        // Goes through the load flow, as loading a file does, instead of changing the view
        // directly.
        w_.load_flow_->change_analysis(analysis_name);
    }
    void show_contrast_settings() override {
        AnalysisInterface10kLowRes* geometry = w_.view_.analysis_geometry();
        // The dialog works on the geometry by reference, so without one there is nothing to adjust
        // and no message appears.
        if (geometry == nullptr) return;
        const bool shown = w_.seams_.analysis_dialogs.show_contrast_settings(
            *geometry, [this](bool save) { w_.on_contrast_settings(save); }, w_.error_callback());
        if (!shown) w_.feature_not_implemented();
    }
    void show_manual_tuning(const ManualTuningRequest& request) override {
        if (!w_.seams_.analysis_dialogs.show_manual_tuning(w_.options_callback(), w_.error_callback(), request))
            w_.feature_not_implemented();
    }
    void show_sdr_compensation(bool passive_possible) override {
        const auto& data_set = w_.view_.data_set();
        // The dialog needs the calibration method of the loaded data, so the request is dropped
        // when no data is loaded.
        if (!data_set) return;
        const bool shown = w_.seams_.analysis_dialogs.show_sdr_compensation(
            [this](const std::optional<std::string>& command, const std::optional<std::string>& mode,
                   const std::optional<ClockOffsets>& values) -> std::optional<ClockOffsets> {
                // Runs for each answer of the dialog, and its result tells the dialog which
                // offsets are now in force.
                ClockCompensation& clock = w_.player_->clock();
                std::optional<ClockOffsetPair> manual;
                // The dialog's pair and the clock's struct hold the same two numbers: {12, 0.5}
                // becomes an absolute offset of 12 Hz and a linear one of 0.5 Hz per MHz, and the
                // return below converts back the same way. Without values the clock gets no manual
                // pair.
                if (values) manual = ClockOffsetPair{values->first, values->second};
                // An answer without a mode keeps the one the clock is already in.
                const auto in_force =
                    clock.on_sdr_sampling_rate_offset_compensation_execute(command, mode.value_or(clock.mode()), manual);
                if (!in_force) return std::nullopt;
                return ClockOffsets{in_force->absolute_hz, in_force->linear_hz_per_mhz};
            },
            w_.error_callback(), passive_possible, data_set->calibration.calibration_method,
            w_.player_->clock().mode(),
            [this](std::function<void(const std::optional<ClockOffsets>&)> arrived) {
                // Lets the dialog learn of an estimate that arrives later. The callback is moved
                // into the inner lambda so that it outlives this call, and a missing estimate is
                // passed on as no value. What when_estimated() returns goes back to the dialog.
                return w_.player_->clock().when_estimated(
                    [arrived = std::move(arrived)](const std::optional<ClockOffsetPair>& pair) {
                        arrived(pair ? std::optional<ClockOffsets>({pair->absolute_hz, pair->linear_hz_per_mhz})
                                     : std::nullopt);
                    });
            });
        if (!shown) w_.feature_not_implemented();
    }
    void restart_player(double frequency_khz, UtcTime date) override {
        w_.restart_player(frequency_khz, date);
    }
    void update_database_widget(double frequency_khz) override {
        w_.seams_.side_panels.update_database_widget(frequency_khz);
    }
    Outcome<std::string> export_clock_compensation() override {
        // Reported as a failed outcome instead of a message box, so the command handler treats a
        // missing exporter like an export that failed.
        if (!w_.services_.export_clock_compensation) return Outcome<std::string>::failure("Feature not implemented");
        // Without a loaded path the exporter receives an empty string.
        return w_.services_.export_clock_compensation(w_.csv_path().value_or(""));
    }
    Outcome<std::string> export_noise_map() override {
        if (!w_.services_.export_noise_map) return Outcome<std::string>::failure("Feature not implemented");
        return w_.services_.export_noise_map(w_.csv_path().value_or(""), w_.view_.analysis_name());
    }
    bool open_file_browser(const std::string& path) override {
        // False stands both for a missing hook and for one that could not open the path; the hook
        // is tested first because calling an empty function would throw.
        return w_.services_.open_file_browser && w_.services_.open_file_browser(path);
    }
    bool open_generic(const std::string& path) override {
        return w_.services_.open_generic && w_.services_.open_generic(path);
    }
    void message_box(const std::string& title, const std::string& text) override { w_.message_box(title, text); }

private:
    MainWindow& w_;
};

void MainWindow::install_menus() {
    // Has to exist before a dialog can answer, because analysis_options_callback() dereferences it
    // without a check.
    options_target_ = std::make_unique<OptionsTarget>(*this);
    QObject::connect(layout_.button_analysis, &QPushButton::pressed, this, [this] { on_button_analysis(); });
    QObject::connect(layout_.button_more, &QPushButton::pressed, this, [this] { on_button_more(); });
    QObject::connect(layout_.button_carrier_views, &QPushButton::pressed, this, [this] { on_button_carrier_views(); });
}

AnalysisDialogs::Callback MainWindow::options_callback() {
    // The callback captures the window itself, so a dialog that holds it must not call it after
    // the window is gone.
    return [this](const std::string& command, const AnalysisOptionsData& answer) {
        analysis_options_callback(command, answer);
    };
}

DialogErrorCallback MainWindow::error_callback() {
    return [this](const std::string& title, const std::string& text) { message_box(title, text); };
}

void MainWindow::feature_not_implemented() { message_box("Sorry", "Feature not implemented"); }

void MainWindow::on_button_analysis() {
    const auto& data_set = view_.data_set();
    // Without data there is no list of analyses to offer, and the press has no effect.
    if (!data_set) return;
    if (!seams_.analysis_dialogs.show_analysis_selection(data_set->analysis_list, view_.analysis_name(),
                                                            options_callback()))
        feature_not_implemented();
}

void MainWindow::on_button_more() {
    const auto& data_set = view_.data_set();
    if (!data_set) return;
    // The dialog is told whether the view shows all channels and whether the data has a
    // calibration.
    if (!seams_.analysis_dialogs.show_more_options(options_callback(), view_.mode() == OverviewMode::CHANNELS_ALL,
                                                       data_set->have_calibration))
        feature_not_implemented();
}

void MainWindow::analysis_options_callback(const std::string& command, const AnalysisOptionsData& answer) {
    // The namespace is needed: inside the class the bare name finds this member function and hides
    // the free function that carries out the commands.
    app::analysis_options_callback(*options_target_, command, answer);
}

void MainWindow::open_manual_tuning_for_digit(const std::string& digit) {
    const auto& data_set = view_.data_set();
    if (!data_set) return;
    // The typed digit and the player's present position both go into the request, so the dialog
    // can open with the digit already taken up.
    const ManualTuningRequest request = manual_tuning_request_for_digit(*data_set, view_.player(), digit);
    if (!seams_.analysis_dialogs.show_manual_tuning(options_callback(), error_callback(), request))
        feature_not_implemented();
}

void MainWindow::on_contrast_settings(bool save) {
    // A cancelled contrast dialog leaves the overview image as it is.
    if (save) on_reload_overview_image(false);
}

void MainWindow::on_button_carrier_views() {
    CarrierViews& carrier_views = seams_.carrier_views;
    // Static, so that the reference below has something lasting to bind to when no info is loaded.
    // The storage is then JSON null.
    static const nlohmann::ordered_json no_storage;
    const nlohmann::ordered_json& storage =
        view_.info() != nullptr ? view_.info()->get_carrierview_datastorage(view_.analysis_name()) : no_storage;
    carrier_views.show_selection_dialog(storage, carrier_views.task_frequencies(),
                                        view_.mode() == OverviewMode::CHANNELS_ONE,
                                        [this](const CarrierViewChoice& choice) { button_carrier_views_callback(choice); });
}

// Acts on the command chosen in the list and ignores one it does not know. Just the removal of a
// task brings the list up again afterwards.
void MainWindow::button_carrier_views_callback(const CarrierViewChoice& choice) {
    CarrierViews& carrier_views = seams_.carrier_views;
    if (choice.command == "MESSAGE") {
        message_box(choice.message);
    } else if (choice.command == "OPEN") {
        carrier_views.open_carrier_view(choice.key);
    } else if (choice.command == "SHOWANALYSIS") {
        carrier_views.close_carrier_view();
    } else if (choice.command == "REMOVETASK") {
        // Fetched anew, because the queue may have moved on while the dialog was open. The choice
        // is then judged against the present number of tasks and whether the first one is running.
        const auto tasks = carrier_views.task_frequencies();
        switch (carrier_view_task_removal(choice.index, tasks.size(), carrier_views.first_task_running())) {
            // A waiting task is taken out of the queue by its index, whereas one that is already
            // running has to be cancelled.
            case TaskRemoval::RemoveQueued: carrier_views.remove_task(static_cast<std::size_t>(choice.index)); break;
            case TaskRemoval::CancelRunning: carrier_views.cancel_running(); break;
            // Differs from the case below: here the list still reopens, while Ignore returns
            // before the timer is set.
            case TaskRemoval::Nothing: break;
            case TaskRemoval::Ignore: return;
        }
        // The list reopens after a short delay and reads the tasks again, so it shows the queue
        // after the removal. The timer is kept in a member, and a further removal replaces it.
        carrier_views_timer_ = services_.scheduler->one_shot(std::chrono::milliseconds(carrier_view_list_reopen_ms),
                                                             [this] { on_button_carrier_views(); });
    }
}

}  // namespace brellix::app
