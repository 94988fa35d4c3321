/*
 * Gives tests a complete set of idle parts to build the window on. The classes override the app's
 * interfaces with empty bodies or fixed answers, and of these only FakeRadio keeps state that
 * changes. FakeWindowSeams owns one fake for each seam and reaches it through a pointer that a
 * test can redirect. Its seams() follows those pointers at the moment of the call, so a
 * replacement has to be in place first.
 */
#pragma once
// Stand-ins for what the window needs of the parts beside it, for tests: each
// answers like a part that is there but idle, and records nothing. Tests derive
// from them to record or answer what they look at.

#include <memory>

#include "app/window_seams.h"

namespace brellix::test {

using namespace brellix::app;

// A receiver that is up and idle: a start makes it play (nothing is heard), a
// halt stops it; its info queue stays empty unless a test fills it.
class FakeRadio : public RadioControl {
public:
    void radio_startup() override {}
    // Answers true with an empty text and changes nothing, so is_radio_running() still says true
    // afterwards and a playing receiver stays marked as playing.
    std::pair<bool, std::string> radio_shutdown() override { return {true, {}}; }
    void set_carrier_view_resolution_hz(double) override {}
    void set_sound_device(const std::string&, const std::string&) override {}
    // Holds the "AM" that get_demodulator() answers, so a lookup of the current name in this list
    // succeeds.
    std::vector<std::string> get_demodulator_list() const override { return {"AM", "SAM", "FSAM", "LSB", "USB", "FM"}; }
    void test(bool) override {}
    // Stays empty however often it is asked, so code that polls for notices finds nothing to show.
    std::optional<std::string> take_notice() override { return std::nullopt; }
    bool is_radio_running() const override { return true; }
    // The one status answer that follows the calls made: true between start_playback() and
    // stop_player(), or whatever a test writes into the member.
    bool is_radio_playing() const override { return playing; }
    std::string get_demodulator() const override { return "AM"; }
    // The flag is ignored, so a test that fills info serves callers of both kinds.
    InfoQueue get_radio_data_queue(bool) override { return info; }
    void start_playback(const PlaybackRequest&) override { playing = true; }
    // A default argument is taken from the static type of the call. The one written here applies
    // to calls made on a FakeRadio; a call through RadioControl uses what that interface declares.
    void stop_player(bool = false) override { playing = false; }
    void set_volume(double) override {}
    void set_balance(double, double) override {}
    void set_bandpass(double, double) override {}
    void set_bandstop(std::vector<Notch>) override {}
    void start_recording(const std::string&) override {}
    void stop_recording(bool) override {}

    // Public so that a test can preset or read it directly. Repeated starts or stops leave it as
    // it is.
    bool playing = false;
    // Made together with the object, so get_radio_data_queue() has a queue to hand out before any
    // playback has started.
    InfoQueue info = make_queue<InfoMessage>();
};

// Answers that it has entries although it holds none, which spares tests the case of an empty
// store. A test that needs that case overrides empty().
class FakeLocations : public LocationStore {
public:
    bool empty() const override { return false; }
    // Reports success but drops both texts, so a test cannot find an added entry here again.
    Status add_qth_entry(const std::string&, const std::string&) override { return succeeded(); }
};

// Drops every value and callback it is given, so nothing ever calls back from this panel. The
// getters therefore do not reflect earlier setters.
class FakePlayerPanel : public PlayerPanel {
public:
    void setup_player(PlayerWidgetCallback) override {}
    void set_frequency_resolution(const std::string&) override {}
    void set_bandpass_callbacks(BandpassCallbacks) override {}
    void start_widget(std::optional<UtcTime>) override {}
    void set_volume(double, bool) override {}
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
    void recorder_stopped() override {}
    void clear_for_new_file() override {}
    // Stays 0 even after set_frequency() or set_fsam_offset() was given another offset.
    double get_carrier_offset_hz() const override { return 0.0; }
    void set_analysis_name(const std::string&) override {}
    // Claims no point, so a pointer position is never taken to lie in this panel's bandpass area.
    bool bandpass_contains(int, int) const override { return false; }
    void bandpass_on_mouse_pos(int, int) override {}
    void bandpass_on_mouse_pos_outside() override {}
};

// The three answers fit together: an editor that is closed is not being dragged and covers no
// point. A derived fake that opens it should keep them consistent.
class FakeLogEditor : public LogEditorLink {
public:
    bool is_open() const override { return false; }
    bool is_dragging() const override { return false; }
    bool contains(int, int) const override { return false; }
};

class FakeSidePanels : public SidePanels {
public:
    void update_database_widget(std::optional<double>) override {}
    void update_logbook_widget(std::optional<double>) override {}
    void database_time_changed(UtcTime) override {}
    void database_frequency_exact(double) override {}
};

// Dialogs that are not there: every show answers that nothing opened.
class FakeFileBrowser : public FileBrowser {
public:
    // The callback is never called. False is all the caller learns, so it must not wait for a
    // choice.
    bool show_dialog(const FileBrowserRequest&, std::function<void(const std::string&, const std::string&)>) override {
        return false;
    }
};

class FakeImportDialog : public ImportDialog {
public:
    // Neither callback runs, and the JSON taken by non-const reference is left as the caller
    // passed it.
    bool show_dialog(const nlohmann::ordered_json&, const std::string&, nlohmann::ordered_json&,
                     std::function<void(const std::string&, nlohmann::ordered_json)>, DialogErrorCallback,
                     const std::string&) override {
        return false;
    }
};

class FakeAnalysisDialogs : public AnalysisDialogs {
public:
    bool show_analysis_selection(const std::vector<std::string>&, const std::string&, Callback) override { return false; }
    bool show_more_options(Callback, bool, bool) override { return false; }
    // The settings object arrives by non-const reference and is left untouched, so its values are
    // the same after the call.
    bool show_contrast_settings(AnalysisInterface10kLowRes&, std::function<void(bool)>, DialogErrorCallback) override {
        return false;
    }
    bool show_manual_tuning(Callback, DialogErrorCallback, const ManualTuningRequest&) override { return false; }
    bool show_sdr_compensation(CompensationCommand, DialogErrorCallback, bool, const std::optional<std::string>&,
                               std::string_view, CompensationWatch) override {
        return false;
    }
};

class FakeCarrierViewGenerator : public CarrierViewGenerator {
public:
    bool is_busy() const override { return false; }
    void set_max_threads(int) override {}
};

class FakeCarrierViews : public CarrierViews {
public:
    // Each call makes a new generator that belongs to the caller and is never null. The geometry
    // pointer and the JSON reference are not kept, so they need not outlive the call.
    std::unique_ptr<CarrierViewGenerator> create_generator(SharedDataContainer, const ViewGeometry*,
                                                           nlohmann::ordered_json&) override {
        return std::make_unique<FakeCarrierViewGenerator>();
    }
    // Returns nothing and never calls back, so a caller cannot tell from here that no choice will
    // come.
    void show_selection_dialog(const nlohmann::ordered_json&, const std::vector<double>&, bool,
                               std::function<void(const CarrierViewChoice&)>) override {}
    // No tasks, in line with the two running answers below, which are both false.
    std::vector<double> task_frequencies() const override { return {}; }
    bool first_task_running() const override { return false; }
    bool background_task_running() const override { return false; }
    void remove_task(std::size_t) override {}
    void cancel_running() override {}
    void in_progress_message() override {}
    void open_carrier_view(const std::string&) override {}
    void close_carrier_view() override {}
    void show_carrier_info_box(bool) override {}
    // The reference is not stored, so the fake puts no demand on how long the window lives.
    void attach_window(CarrierViewWindow&) override {}
    void on_generate_carrier_view(double) override {}
    bool is_busy() const override { return false; }
    void cancel_for_close() override {}
    // No stored preference, which leaves the choice of parameters to the caller.
    std::optional<nlohmann::ordered_json> parameters_preference() const override { return std::nullopt; }
};

// One of each, and the window's seams made of them; a test replaces any entry
// with its own fake before taking the seams.
struct FakeWindowSeams {
    // These live as long as the struct and stay in place when a test redirects a pointer, so a
    // test's own fake may derive from or forward to one of them.
    FakeRadio own_radio;
    FakeLocations own_locations;
    FakeSidePanels own_side_panels;
    FakePlayerPanel own_player_panel;
    FakeLogEditor own_log_editor;
    FakeFileBrowser own_file_browser;
    FakeImportDialog own_import_dialog;
    FakeAnalysisDialogs own_analysis_dialogs;
    FakeCarrierViews own_carrier_views;

    // Each pointer starts at this object's own fake. Copying the struct copies the pointers too,
    // so the copy would still refer to the fakes of the first object; use one instance and leave
    // it where it is.
    RadioControl* radio = &own_radio;
    LocationStore* locations = &own_locations;
    SidePanels* side_panels = &own_side_panels;
    PlayerPanel* player_panel = &own_player_panel;
    LogEditorLink* log_editor = &own_log_editor;
    FileBrowser* file_browser = &own_file_browser;
    ImportDialog* import_dialog = &own_import_dialog;
    AnalysisDialogs* analysis_dialogs = &own_analysis_dialogs;
    CarrierViews* carrier_views = &own_carrier_views;

    // Every pointer is dereferenced here, so none may be null. Redirecting one afterwards does not
    // alter a WindowSeams that was already built. The designated initializers must keep the order
    // in which WindowSeams declares its members, or this does not compile.
    WindowSeams seams() const {
        return WindowSeams{.radio = *radio,
                           .locations = *locations,
                           .side_panels = *side_panels,
                           .player_panel = *player_panel,
                           .log_editor = *log_editor,
                           .file_browser = *file_browser,
                           .import_dialog = *import_dialog,
                           .analysis_dialogs = *analysis_dialogs,
                           .carrier_views = *carrier_views};
    }
};

}  // namespace brellix::test
