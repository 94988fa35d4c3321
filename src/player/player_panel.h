#pragma once
// The player panel's logic: the column beside the overview where the user steers
// what is heard. It keeps the values of the panel's controls and what its labels
// and button rows show, turns presses and slider moves into calls of the
// receiver's setters and reports to the window, and takes the window's settings
// and the receiver's reports. The widget shows this state and forwards input; the
// pass-band editor and the carrier waterfall are reached through their
// interfaces.

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/osapi_localtime.h"
#include "player/panel_controls.h"
#include "player/panel_interfaces.h"
#include "player/play_loop.h"

namespace brellix::player {

enum class PanelSlider { volume, highpass, spikefilter, phase, balance };
enum class PanelSwitch { nce_left, nce_right, recorder };

// What the labels and button rows show.
struct PanelDisplay {
    std::string frequency;      // label_frequency
    std::string lock_mark;      // label_lock_mark: "PLL lock" or nothing
    std::string time;           // label_time
    std::string recorder;       // label_recorder
    std::string highpass;       // label_highpass_value
    std::string spike_counter;  // spike_counter
    std::vector<std::string> demodulator_names;
    std::vector<std::string> binaural_names;
    std::vector<bool> demodulator_down;
    std::vector<bool> binaural_down;
    std::array<bool, 3> zoom_down{};
    std::array<std::string, 4> preset_texts{"[2.0]", "[3.5]", "[4.5]", "[6.0]"};
    std::array<bool, 4> preset_down{};
    bool phase_invert_enabled = false;
};

class PlayerPanel {
public:
    static constexpr std::array<int, 4> kPresetsAm{2000, 3500, 4500, 6000};
    static constexpr std::array<int, 4> kPresetsFm{25000, 50000, 75000, 90000};
    static constexpr std::array<int, 3> kZoomFactors{1, 2, 4};
    static constexpr double kPanelWidthDp = 350.0;
    // Spectrum spacing in Hz per dp, the editor's scale.
    static constexpr double kSpectrumHzPerDp = 46.875;
    static constexpr double kSpectrumHzPerDpFm = 571.43;

    using LocalClock = std::function<LocalTime()>;

    // `density`: pixels per dp; `local_now`: the wall clock of the recording time.
    PlayerPanel(PassBandEditor& editor, CarrierDisplay& carrier, double density, LocalClock local_now = {});
    PlayerPanel(const PlayerPanel&) = delete;
    PlayerPanel& operator=(const PlayerPanel&) = delete;

    // Called after every change of what the panel shows.
    void set_on_changed(std::function<void()> on_changed) { on_changed_ = std::move(on_changed); }

    // ---- set-up: links the window's callback and the receiver; sends nothing.
    void setup_player(PanelCallback callback, PanelRadio& radio);
    void set_frequency_resolution(const std::string& resolution) { frequency_resolution_ = resolution; }
    void set_analysis_name(const std::string& analysis_name) { analysis_name_ = analysis_name; }
    void start_widget(std::optional<UtcTime> date);

    // ---- stored values the window hands over; each also reaches the receiver.
    void set_volume(double level, bool mute);
    void set_spikefilter(double strength);
    void set_highpass(double cutoff_hz);
    void set_demodulator(const std::string& demodulator);
    void set_phasing(const nlohmann::ordered_json& phase, const nlohmann::ordered_json& balance);

    // ---- the tuned frequency and its settings
    // A new channel ends the loop and resets the offset; none keeps the channel,
    // an offset of none keeps the offset.
    void set_frequency(std::optional<double> channel_khz, std::optional<double> carrier_offset_hz = std::nullopt,
                       bool pll_locked = false);
    void set_player_parameters(FrequencyParameters parameters);
    void set_fsam_offset(double offset_hz);
    void enable_phasing(bool enable);
    void set_phasing_balance_max(double percent);

    // ---- the receiver's reports
    void radio_fft_data(std::span<const double> levels_db);
    void radio_carrier_data(double points_per_hz, std::span<const double> levels_db);
    void radio_date_data(UtcTime date);
    void set_spike_counter_text(const std::string& text);
    // The receiver ended the clip: the switch shows off and its time goes,
    // without a report to the window.
    void recorder_stopped();
    double get_carrier_offset_hz() const { return carrier_offset_hz_; }
    // Another data file: the read-outs, the spectrum, the carrier lines, the
    // channel, the play date and the loop of the old one go; the settings stay.
    // Nothing reaches the receiver or the window.
    void clear_for_new_file();

    // ---- user input, forwarded by the widget
    void press_demodulator(int index);
    void press_binaural(int index);
    void press_zoom(int index);
    void press_preset(int index);
    void press_time_skip(int index, bool left_button);
    void press_play_pause();
    void press_phase_invert();
    void user_moves(PanelSlider slider, double value);
    void user_switches(PanelSwitch which, bool on);

    // ---- what the widget shows
    const PanelDisplay& display() const { return display_; }
    const SliderControl& slider(PanelSlider which) const;
    bool switch_on(PanelSwitch which) const;
    std::optional<int> loop_marked_button() const { return loop_.marked_button(); }
    bool is_set_up() const { return radio_ != nullptr; }

    // ---- state read by the window and by tests
    const std::string& demodulator() const { return demodulator_; }
    const std::string& binaural_mode() const { return binaural_mode_; }
    std::optional<double> channel_khz() const { return channel_khz_; }
    const std::optional<UtcTime>& date() const { return loop_.date(); }
    const PlayLoop& loop() const { return loop_; }
    int phase_degrees() const { return ph_phase_; }
    double balance() const { return ph_balance_; }
    double balance_max() const { return phasing_balance_max_; }
    bool muted() const { return muted_; }
    const std::array<int, 4>& presets() const { return *presets_; }

private:
    // Tells the widget once, when the outermost entry into the panel returns.
    class ChangeScope {
    public:
        explicit ChangeScope(PlayerPanel& panel) : panel_(panel) { ++panel_.change_depth_; }
        ~ChangeScope() {
            if (--panel_.change_depth_ == 0 && panel_.on_changed_) panel_.on_changed_();
        }
        ChangeScope(const ChangeScope&) = delete;
        ChangeScope& operator=(const ChangeScope&) = delete;

    private:
        PlayerPanel& panel_;
    };

    static std::vector<bool> down_where(const std::vector<std::string>& names, const std::string& chosen);

    void bind_controls();
    void build_button_rows();
    PanelAnswer report(const std::string& command, const PanelValue& value);
    void on_volume_change(double value);
    void apply_volume(double value);
    void on_highpass_change(double value);
    void on_spikefilter_change(double value);
    void apply_spikefilter();
    void on_phase_change(double value);
    void on_balance_change(double value);
    void apply_phasing();
    void report_phasing();
    void on_switch_nce(PanelSwitch which, bool on);
    void set_eliminator();
    void on_switch_recorder(bool on);
    void apply_demodulator(const std::string& demodulator);
    void request_spectrum();
    void apply_fsam_offset(double offset_hz);
    void update_carrier_view(double offset_hz);
    void on_bandpass(int center_hz, int bandwidth_hz);
    void mark_presets();
    void change_date(UtcTime date);
    void show_date(UtcTime date);
    SliderControl& slider_control(PanelSlider which);
    WatchedValue<bool>& switch_control(PanelSwitch which);

    PassBandEditor& editor_;
    CarrierDisplay& carrier_;
    double density_;
    LocalClock local_now_;
    std::function<void()> on_changed_;
    int change_depth_ = 0;

    PanelCallback callback_;
    PanelRadio* radio_ = nullptr;
    PlayLoop loop_;

    SliderControl volume_, highpass_, spikefilter_, phase_, balance_;
    WatchedValue<bool> nce_left_, nce_right_, recorder_;
    PanelDisplay display_;

    std::string analysis_name_;
    std::string frequency_resolution_ = "1.0";
    std::string demodulator_;
    std::string binaural_mode_;
    std::optional<double> channel_khz_;
    double carrier_offset_hz_ = 0.0;
    double output_highpass_ = 100.0;
    bool muted_ = false;
    int ph_phase_ = 0;
    double ph_balance_ = 0.0;
    double phasing_balance_max_ = 2.0;
    bool eliminator_on_l_ = false;
    bool eliminator_on_r_ = false;
    FrequencyParameters parameters_;
    std::optional<LocalTime> recorder_start_;
    std::optional<std::pair<int, int>> last_pass_band_;
    const std::array<int, 4>* presets_ = &kPresetsAm;
    std::vector<std::string> demodulator_names_;
    std::vector<std::string> binaural_names_;
};

}  // namespace brellix::player
