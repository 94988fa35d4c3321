/*
 * Lets a test steer the link's surroundings through public fields and read back what the link did.
 * Queries are answered from fields that may be changed in mid-test, while commands end up in
 * vectors, as short texts or as the arguments themselves, so a whole sequence can be compared at
 * once. The panel also hands part of its calls to the headless widget below it, which keeps that
 * widget's state and callback usable. Order is kept within one vector; nothing relates a call on
 * the window to one on the receiver.
 */
#pragma once
// Stand-ins for the window, the receiver and the player panel, for the tests of
// the player link's roles: each records what it was asked in order.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/headless_player_widget.h"
#include "app/player_host.h"
#include "app/player_radio.h"
#include "platform/number_text.h"
#include "view/analysis_interface.h"

namespace brellix::app::test {

class FakeHost : public PlayerHost {
public:
    std::shared_ptr<DataContainer> dc;
    std::unique_ptr<InfoData> info;
    std::string analysis_name = "analysis_10k";
    // The link gets a reference to this, so it reads what a test sets here and its own moves show
    // up here.
    Coordinates position;
    // Not owned; null means that no analysis geometry is there.
    const ViewGeometry* geometry = nullptr;
    std::vector<std::string> calls;  // marker, database and status calls in order
    std::vector<std::pair<std::string, std::string>> boxes;
    std::vector<StringInputRequest> inputs;
    std::vector<std::string> crashes;
    std::string status_text;
    bool status_long = false;
    int progress_open = 0;

    // Answers from the current dc, so a test that replaces it has loaded another file, and null
    // stands for no data.
    const DataContainer* loaded_data() const override { return dc.get(); }
    InfoData* info_data() override { return info.get(); }
    std::string active_analysis_name() const override { return analysis_name; }
    Coordinates& coordinates_player() override { return position; }
    const ViewGeometry* analysis_geometry() const override { return geometry; }
    void update_player_marker(bool scroll) override { calls.push_back(scroll ? "marker scroll" : "marker"); }
    void database_on_time_changed(UtcTime) override { calls.push_back("database time"); }
    void database_on_frequency_exact(double khz) override { calls.push_back("database exact " + real_text(khz)); }
    void message_box(const std::string& title, const std::string& text) override { boxes.emplace_back(title, text); }
    // The long flag is kept beside the text and does not appear in calls. Clearing the text leaves
    // the flag as it was, so it tells something only after a text was set.
    void set_status_bar_info_text(const std::string& text, bool show_long) override {
        status_text = text;
        status_long = show_long;
        calls.push_back("status " + text);
    }
    void clear_status_bar_info_text() override {
        status_text.clear();
        calls.push_back("clear status");
    }
    void show_string_input(StringInputRequest request) override { inputs.push_back(std::move(request)); }
    std::unique_ptr<ProgressPopup> show_progress(const std::string& text) override {
        // Refers to the host's counter, so the host must outlive its popups. The counter goes up
        // on creation and down on close(), not on destruction: a popup dropped without close()
        // stays counted.
        struct Popup : ProgressPopup {
            int& open;
            std::string shown;
            bool closed = false;
            Popup(int& o, std::string t) : open(o), shown(std::move(t)) { ++open; }
            void set_text(const std::string& t) override { shown = t; }
            std::string text() const override { return shown; }
            void close() override {
                // A second close() must not count again, or one popup closed twice would hide
                // another that is still open.
                if (!closed) --open;
                closed = true;
            }
            bool is_open() const override { return !closed; }
        };
        return std::make_unique<Popup>(progress_open, text);
    }
    // Writes the text down and returns, so the test goes on after what would end the program.
    void emergency_shutdown(const std::string& text) override { crashes.push_back(text); }
};

class FakeRadio : public PlayerRadio {
public:
    bool running = true;
    // Follows starts and stops as a receiver would, because play/pause chooses between the two by
    // this flag.
    bool playing = false;
    std::string demodulator = "AM";
    // A real queue, so a test can put in reports as the receiver would and let the link poll them.
    InfoQueue queue = make_queue<InfoMessage>();
    std::vector<PlaybackRequest> starts;
    std::vector<std::string> calls;
    std::vector<std::pair<double, double>> balances;
    std::vector<double> volumes;
    std::vector<bool> recording_stops;  // the force flag of each stop
    std::vector<std::string> recording_starts;

    bool is_radio_running() const override { return running; }
    bool is_radio_playing() const override { return playing; }
    std::string get_demodulator() const override { return demodulator; }
    // Hands out the same queue for on and off; the switch itself is visible only in calls.
    InfoQueue get_radio_data_queue(bool enable) override {
        calls.push_back(enable ? "data queue on" : "data queue off");
        return queue;
    }
    // Keeps the whole request, one per start. Starts are not written to calls, so their order
    // against a stop cannot be read from there.
    void start_playback(const PlaybackRequest& request) override {
        starts.push_back(request);
        playing = true;
    }
    void stop_player(bool) override {
        calls.push_back("stop");
        playing = false;
    }
    void set_volume(double volume) override { volumes.push_back(volume); }
    void set_balance(double left, double right) override { balances.emplace_back(left, right); }
    void set_bandpass(double c, double w) override { calls.push_back("bandpass " + real_text(c) + " " + real_text(w)); }
    void set_bandstop(std::vector<Notch>) override { calls.push_back("bandstop"); }
    void start_recording(const std::string& path) override { recording_starts.push_back(path); }
    void stop_recording(bool force) override { recording_stops.push_back(force); }
};

// The headless panel with every call written down in order.
class RecordingPanel : public HeadlessPlayerWidget {
public:
    std::vector<std::string> calls;
    std::vector<UtcTime> dates;
    std::vector<std::vector<double>> spectra;
    std::vector<std::string> spike_texts;
    // Two levels of optional: the outer one is empty until start_widget() was called, the inner
    // one is empty when it was called without a date.
    std::optional<std::optional<UtcTime>> start_date;
    // A handle to a mapping shared with the link: writing through it is how a test plays the
    // user's edits.
    FrequencyParameters parameters;

    void setup_player(PlayerWidgetCallback callback) override {
        calls.push_back("setup_player");
        HeadlessPlayerWidget::setup_player(std::move(callback));
    }
    void set_frequency_resolution(const std::string& r) override { calls.push_back("set_frequency_resolution " + r); }
    void set_bandpass_callbacks(BandpassCallbacks c) override {
        calls.push_back("set_bandpass_callbacks");
        bandpass = std::move(c);
    }
    void start_widget(std::optional<UtcTime> date) override {
        calls.push_back("start_widget");
        start_date = date;
        HeadlessPlayerWidget::start_widget(date);
    }
    void set_volume(double level, bool mute) override {
        calls.push_back("volume " + real_text(level) + (mute ? " muted" : ""));
        HeadlessPlayerWidget::set_volume(level, mute);
    }
    void set_spikefilter(double v) override { calls.push_back("spikefilter " + real_text(v)); }
    void set_highpass(double v) override { calls.push_back("highpass " + real_text(v)); }
    void set_demodulator(const std::string& name) override {
        calls.push_back("demodulator " + name);
        HeadlessPlayerWidget::set_demodulator(name);
    }
    // Dumped as JSON, so the text shows the type as well: a string balance keeps its quotes, and
    // 47 differs from 47.0.
    void set_phasing(const nlohmann::ordered_json& phase, const nlohmann::ordered_json& balance) override {
        calls.push_back("phasing " + phase.dump() + " " + balance.dump());
    }
    void set_frequency(std::optional<double> khz, double offset, bool locked) override {
        calls.push_back("frequency " + (khz ? real_text(*khz) : std::string("none")) + " " + real_text(offset) +
                        (locked ? " locked" : ""));
        HeadlessPlayerWidget::set_frequency(khz, offset, locked);
    }
    void set_player_parameters(FrequencyParameters p) override {
        calls.push_back("player_parameters");
        parameters = p;
    }
    void set_bandpass_parameters(FrequencyParameters p) override {
        // Compares the handles, not the contents: "same" means that the band-pass editor and the
        // panel edit one mapping. It needs set_player_parameters() to come first.
        calls.push_back(p == parameters ? "bandpass_parameters same" : "bandpass_parameters other");
    }
    void set_fsam_offset(double v) override {
        calls.push_back("fsam_offset " + real_text(v));
        HeadlessPlayerWidget::set_fsam_offset(v);
    }
    void enable_phasing(bool e) override { calls.push_back(e ? "enable_phasing on" : "enable_phasing off"); }
    void set_phasing_balance_max(double v) override { calls.push_back("balance_max " + real_text(v)); }
    // Spectra, dates and spike texts have lists of their own, which keeps calls short enough to
    // compare exactly.
    void radio_fft_data(const std::vector<double>& levels) override { spectra.push_back(levels); }
    void radio_carrier_data(double pph, const std::vector<double>&) override {
        calls.push_back("carrier_data " + real_text(pph));
    }
    void radio_date_data(UtcTime date) override {
        dates.push_back(date);
        HeadlessPlayerWidget::radio_date_data(date);
    }
    void set_spike_counter_text(const std::string& text) override { spike_texts.push_back(text); }

    // Filled when the link wires the panel; a test calls these to act as the band-pass editor.
    BandpassCallbacks bandpass;
};

}  // namespace brellix::app::test
