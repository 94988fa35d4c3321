#pragma once
// The program's stand-ins for the parts beside the window that are not built
// yet: each does what the program does without that part, and says so where a
// user asks for it. A dialog answers that it did not open (the window then shows
// "Feature not implemented"); the carrier-view configuration and a stored
// carrier view tell the user the same in a box; a panel that is not on
// screen has nothing to show. Each is replaced by the real part when it comes.

#include <functional>
#include <memory>
#include <string>

#include "app/window_seams.h"

namespace brellix::app {

// How a stand-in tells the user that what was asked for is not there yet.
using NotBuiltNotice = std::function<void()>;

class AnalysisDialogsNotBuilt final : public AnalysisDialogs {
public:
    bool show_analysis_selection(const std::vector<std::string>&, const std::string&, Callback) override { return false; }
    bool show_more_options(Callback, bool, bool) override { return false; }
    bool show_contrast_settings(AnalysisInterface10kLowRes&, std::function<void(bool)>, DialogErrorCallback) override {
        return false;
    }
    bool show_manual_tuning(Callback, DialogErrorCallback, const ManualTuningRequest&) override { return false; }
    bool show_sdr_compensation(std::function<void(const std::string&, const nlohmann::ordered_json&)>,
                               DialogErrorCallback, bool, const std::optional<std::string>&, std::string_view) override {
        return false;
    }
};

// No station database or logbook panel is there to follow the player; the
// carrier-view configuration is told as missing.
class SidePanelsNotBuilt final : public SidePanels {
public:
    explicit SidePanelsNotBuilt(NotBuiltNotice tell) : tell_(std::move(tell)) {}
    void update_database_widget(std::optional<double>) override {}
    void update_logbook_widget(std::optional<double>) override {}
    void database_time_changed(UtcTime) override {}
    void database_frequency_exact(double) override {}
    void on_generate_carrier_view(double) override { tell_(); }

private:
    NotBuiltNotice tell_;
};

// No player panel on screen: the stored volume reaches the receiver as the
// panel's slider would hand it on (level / (8 - 7 level), 0 while muted); the
// other settings stay as stored; nothing to show, nothing under the pointer.
class PlayerPanelNotBuilt final : public PlayerPanel {
public:
    explicit PlayerPanelNotBuilt(PlayerRadio& radio) : radio_(radio) {}
    void setup_player(PlayerWidgetCallback) override {}
    void set_frequency_resolution(const std::string&) override {}
    void set_bandpass_callbacks(BandpassCallbacks) override {}
    void start_widget(std::optional<UtcTime>) override {}
    void set_volume(double level, bool mute) override { radio_.set_volume(mute ? 0.0 : level / (8.0 - 7.0 * level)); }
    void set_spikefilter(double) override {}
    void set_highpass(double) override {}
    void set_demodulator(const std::string&) override {}
    void set_phasing(const nlohmann::ordered_json&, const nlohmann::ordered_json&) override {}
    void set_frequency(std::optional<double>, double, bool) override {}
    void set_player_parameters(FrequencyParameters) override {}
    void set_bandpass_parameters(FrequencyParameters) override {}
    void set_fsam_offset(double) override {}
    void enable_phasing(bool) override {}
    void set_phasing_balance_max(double) override {}
    void radio_fft_data(const std::vector<double>&) override {}
    void radio_carrier_data(double, const std::vector<double>&) override {}
    void radio_date_data(UtcTime) override {}
    void set_spike_counter_text(const std::string&) override {}
    double get_carrier_offset_hz() const override { return 0.0; }
    void set_analysis_name(const std::string&) override {}
    bool bandpass_contains(int, int) const override { return false; }
    void bandpass_on_mouse_pos(int, int) override {}
    void bandpass_on_mouse_pos_outside() override {}

private:
    PlayerRadio& radio_;
};

// No log editor: never open.
class LogEditorNotBuilt final : public LogEditorLink {
public:
    bool is_open() const override { return false; }
    bool is_dragging() const override { return false; }
    bool contains(int, int) const override { return false; }
};

class CarrierViewGeneratorNotBuilt final : public CarrierViewGenerator {
public:
    bool is_busy() const override { return false; }
    void set_max_threads(int) override {}
};

// No carrier views yet: none is generated or queued, so the list only says that
// there are none (or, for views stored by another program, that they cannot be
// shown yet); opening a stored one is told as missing.
class CarrierViewsNotBuilt final : public CarrierViews {
public:
    explicit CarrierViewsNotBuilt(NotBuiltNotice tell) : tell_(std::move(tell)) {}
    std::unique_ptr<CarrierViewGenerator> create_generator(SharedDataContainer, const ViewGeometry*,
                                                           nlohmann::ordered_json&) override {
        return std::make_unique<CarrierViewGeneratorNotBuilt>();
    }
    void show_selection_dialog(const nlohmann::ordered_json& storage, const std::vector<double>& task_frequencies,
                               bool carrierview_open, std::function<void(const CarrierViewChoice&)> callback) override;
    std::vector<double> task_frequencies() const override { return {}; }
    bool first_task_running() const override { return false; }
    bool background_task_running() const override { return false; }
    void remove_task(std::size_t) override {}
    void cancel_running() override {}
    void in_progress_message() override {}
    void open_carrier_view(const std::string&) override { tell_(); }
    void close_carrier_view() override {}
    void show_carrier_info_box(bool) override {}

private:
    NotBuiltNotice tell_;
};

}  // namespace brellix::app
