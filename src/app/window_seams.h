#pragma once
// What the main window needs of the parts that sit beside it: the receiver, the
// receiving-location store, the player panel, the side panels that follow the
// player, the log editor, the dialogs and the carrier views. Each is an abstract interface: the program wires
// a real part into every one, tests wire fakes, and the window takes them all
// together as WindowSeams, so a seam left unwired does not build.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/analysis_options.h"
#include "app/message_box_queue.h"
#include "app/player_radio.h"
#include "app/player_widget_interface.h"
#include "model/data_container.h"
#include "platform/outcome.h"
#include "platform/store_file_problem.h"
#include "platform/utc_time.h"

namespace brellix {
class AnalysisInterface10kLowRes;
class ViewGeometry;
}  // namespace brellix

namespace brellix::app {

// What the carrier views need of the window (app/carrier_view_service.h).
class CarrierViewWindow;

// The receiver: what the window's start-up and close ask of it, and what its
// player link drives (PlayerRadio).
class RadioControl : public PlayerRadio {
public:
    virtual void radio_startup() = 0;
    // (true, "") at once when the receiver is not running.
    virtual std::pair<bool, std::string> radio_shutdown() = 0;
    virtual void set_carrier_view_resolution_hz(double resolution) = 0;
    virtual void set_sound_device(const std::string& name, const std::string& api) = 0;
    virtual std::vector<std::string> get_demodulator_list() const = 0;
    virtual void test(bool enable) = 0;
    // What the receiver has to tell the user (a sound device that cannot be
    // opened), each thing once; none most of the time. Asked by the window's poll.
    virtual std::optional<std::string> take_notice() = 0;
};

class LocationStore {
public:
    virtual ~LocationStore() = default;
    virtual bool empty() const = 0;
    // Adds a location and saves; the message when it could not be saved (the
    // location stays in memory).
    virtual Status add_qth_entry(const std::string& name, const std::string& mwlist_id) = 0;
    // What was wrong with the file when it was loaded; none by default.
    virtual std::optional<StoreFileProblem> file_problem() const { return std::nullopt; }
};

// The player panel: what the player link drives (PlayerWidgetInterface), and
// what loading and the pointer ask of it.
class PlayerPanel : public PlayerWidgetInterface {
public:
    // ---- loading a data file ----
    virtual void set_analysis_name(const std::string& analysis_name) = 0;
    // ---- pointer and hover over the analysis view ----
    // The band-pass editor under a window position (pixels, y downward).
    virtual bool bandpass_contains(int x, int y) const = 0;
    virtual void bandpass_on_mouse_pos(int x, int y) = 0;
    virtual void bandpass_on_mouse_pos_outside() = 0;
};

// ---- pointer and hover over the analysis view ----
// The floating log editor, while one is open.
class LogEditorLink {
public:
    virtual ~LogEditorLink() = default;
    virtual bool is_open() const = 0;
    // Its title bar is being dragged.
    virtual bool is_dragging() const = 0;
    // It lies under a window position (pixels, y downward).
    virtual bool contains(int x, int y) const = 0;
};

// ---- Loading a data file, the import and the analysis menus ----
// Each show_* answers false when there is no such dialog: the window then
// says "Feature not implemented".

// A validation error of a dialog, shown by the window; the dialog stays open.
using DialogErrorCallback = std::function<void(const std::string& title, const std::string& text)>;

// The program's file browser, picking one file.
struct FileBrowserRequest {
    std::string title;
    std::vector<std::string> action_names;
    std::string start_folder;
    std::vector<std::string> file_filters;
    bool sort_reversed = false;
};

class FileBrowser {
public:
    virtual ~FileBrowser() = default;
    // A picked file goes to callback(path, folder shown); cancelling calls nothing.
    virtual bool show_dialog(const FileBrowserRequest& request,
                             std::function<void(const std::string& path, const std::string& folder)> callback) = 0;
};

class ImportDialog {
public:
    virtual ~ImportDialog() = default;
    // Completes and edits `parameters` (method code -> parameter set) in place; a
    // confirmed import goes to callback("OK", configuration).
    virtual bool show_dialog(const nlohmann::ordered_json& import_path, const std::string& import_method,
                             nlohmann::ordered_json& parameters,
                             std::function<void(const std::string& command, nlohmann::ordered_json configuration)>
                                 callback,
                             DialogErrorCallback error_callback, const std::string& qth_uuid) = 0;
};

// The two offsets of the sampling-rate offset compensation: absolute (Hz) and
// linear (Hz per MHz of the tuned frequency).
using ClockOffsets = std::pair<double, double>;
// The compensation dialog's commands: (command, mode, manual offsets) -> the
// offsets the mode now applies, none when it has none (the built-in estimate
// failed or is still to come). The dialog's "Close" sends no command and no mode.
using CompensationCommand = std::function<std::optional<ClockOffsets>(
    const std::optional<std::string>& command, const std::optional<std::string>& mode,
    const std::optional<ClockOffsets>& values)>;
// Asks to hear the end of the built-in estimate under way (its offsets, none when
// it failed); false when none runs.
using CompensationWatch =
    std::function<bool(std::function<void(const std::optional<ClockOffsets>& offsets)> arrived)>;

class AnalysisDialogs {
public:
    using Callback = std::function<void(const std::string& command, const AnalysisOptionsData& data)>;
    virtual ~AnalysisDialogs() = default;
    virtual bool show_analysis_selection(const std::vector<std::string>& analysis_list,
                                         const std::string& active_analysis_name, Callback callback) = 0;
    // The "Analysis Options" menu.
    virtual bool show_more_options(Callback callback, bool all_channels_mode, bool have_calibration_data) = 0;
    // Stores a valid new contrast in the analysis, then calls success(true);
    // closing without saving calls success(false).
    virtual bool show_contrast_settings(AnalysisInterface10kLowRes& analysis_interface,
                                        std::function<void(bool save)> success, DialogErrorCallback error) = 0;
    virtual bool show_manual_tuning(Callback callback, DialogErrorCallback error, const ManualTuningRequest& request) = 0;
    // `current_mode` is a SdrSamplingRateOffsetCompensationMode text; `watch`
    // brings the built-in offsets that are still to come when the dialog asks.
    virtual bool show_sdr_compensation(CompensationCommand command_callback, DialogErrorCallback error,
                                       bool passive_possible, const std::optional<std::string>& file_compensation,
                                       std::string_view current_mode, CompensationWatch watch) = 0;
};

// The carrier-view generator of a loaded analysis.
class CarrierViewGenerator {
public:
    virtual ~CarrierViewGenerator() = default;
    virtual bool is_busy() const = 0;
    virtual void set_max_threads(int max_threads) = 0;
};

// An answer of the carrier-view selection dialog: "MESSAGE" (with the box),
// "OPEN" (with a storage key), "REMOVETASK" (with a position in the task list)
// or "SHOWANALYSIS".
struct CarrierViewChoice {
    std::string command;
    MessageBoxRequest message;
    std::string key;
    long long index = -1;
};

// Carrier views and their background generations, as loading, the close path
// and the carrier-view list reach them.
class CarrierViews {
public:
    virtual ~CarrierViews() = default;
    virtual std::unique_ptr<CarrierViewGenerator> create_generator(SharedDataContainer data,
                                                                   const ViewGeometry* analysis_interface,
                                                                   nlohmann::ordered_json& storage) = 0;
    // The selection dialog closes itself before it answers.
    virtual void show_selection_dialog(const nlohmann::ordered_json& storage, const std::vector<double>& task_frequencies,
                                       bool carrierview_open, std::function<void(const CarrierViewChoice&)> callback) = 0;
    // The queue of background generations, oldest first (channel frequencies in kHz).
    virtual std::vector<double> task_frequencies() const = 0;
    // The first queued generation is the one running now.
    virtual bool first_task_running() const = 0;
    virtual bool background_task_running() const = 0;
    virtual void remove_task(std::size_t index) = 0;
    // Aborts the running generation; the chain moves on to the next queued one.
    virtual void cancel_running() = 0;
    // The box "Background generation in progress".
    virtual void in_progress_message() = 0;
    virtual void open_carrier_view(const std::string& key) = 0;
    virtual void close_carrier_view() = 0;
    virtual void show_carrier_info_box(bool show) = 0;
    // The window lends what the carrier views show and ask, once it is built.
    virtual void attach_window(CarrierViewWindow& window) = 0;
    // The overview's context-menu entry for a channel: its configuration dialog.
    virtual void on_generate_carrier_view(double frequency_khz) = 0;
    // A generation runs or is about to start: the window's close cancels it first.
    virtual bool is_busy() const = 0;
    // The close while busy: the generation is cancelled, then the close asked for again.
    virtual void cancel_for_close() = 0;
    // The preference carrier_view_parameters to write at close; none leaves it as read.
    virtual std::optional<nlohmann::ordered_json> parameters_preference() const = 0;
};

// The side panels that follow the player (station database, logbook) and the
// carrier-view configuration the image's menu opens. Playback itself is the
// window's own player link (window_player_link.h).
class SidePanels {
public:
    virtual ~SidePanels() = default;
    virtual void update_database_widget(std::optional<double> frequency_khz) = 0;
    virtual void update_logbook_widget(std::optional<double> frequency_khz) = 0;
    // The open station-database panel's time, when the panel exists.
    virtual void database_time_changed(UtcTime date) = 0;
    // The exact frequency heard (channel plus carrier offset), when the panel exists.
    virtual void database_frequency_exact(double frequency_khz) = 0;
};

// Every seam the window needs, wired by whoever makes the window: the program or
// a test. References, so that a seam left out does not build.
struct WindowSeams {
    RadioControl& radio;
    LocationStore& locations;
    SidePanels& side_panels;
    PlayerPanel& player_panel;
    LogEditorLink& log_editor;
    FileBrowser& file_browser;
    ImportDialog& import_dialog;
    AnalysisDialogs& analysis_dialogs;
    CarrierViews& carrier_views;
};

}  // namespace brellix::app
