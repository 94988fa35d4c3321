#pragma once
// What the main window needs of the subsystems that sit beside it: the receiver
// controller, the receiving-location store and the player panel. Each is an
// interface with a do-nothing implementation, so the window runs whole before
// those subsystems are wired in.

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
#include "model/data_container.h"
#include "platform/outcome.h"
#include "platform/store_file_problem.h"
#include "platform/utc_time.h"

namespace brellix {
class AnalysisInterface10kLowRes;
class ViewGeometry;
}  // namespace brellix

namespace brellix::app {

class RadioControl {
public:
    virtual ~RadioControl() = default;
    virtual void radio_startup() {}
    // (true, "") at once when the receiver is not running.
    virtual std::pair<bool, std::string> radio_shutdown() { return {true, {}}; }
    virtual void set_carrier_view_resolution_hz(double /*resolution*/) {}
    virtual void set_sound_device(const std::string& /*name*/, const std::string& /*api*/) {}
    // The player link turns the balance (-1 to 1) into the two channel gains.
    virtual void apply_balance(double /*balance*/) {}
    virtual std::vector<std::string> get_demodulator_list() const {
        return {"AM", "SAM", "FSAM", "LSB", "USB", "FM"};
    }
    virtual bool is_radio_playing() const { return false; }
    virtual void stop_player(bool /*close_file*/ = false) {}
    virtual void test(bool /*enable*/) {}
};

class LocationStore {
public:
    virtual ~LocationStore() = default;
    virtual bool empty() const { return false; }
    // Adds a location and saves; the message when it could not be saved (the
    // location stays in memory).
    virtual Status add_qth_entry(const std::string& /*name*/, const std::string& /*mwlist_id*/) { return succeeded(); }
    // What was wrong with the file when it was loaded; none by default.
    virtual std::optional<StoreFileProblem> file_problem() const { return std::nullopt; }
};

class PlayerPanel {
public:
    virtual ~PlayerPanel() = default;
    virtual void set_frequency_resolution(const std::string& /*resolution*/) {}
    virtual void set_phasing_balance_max(double /*value*/) {}
    virtual void set_demodulator(const std::string& /*name*/) {}
    virtual void set_volume(double /*level*/, bool /*mute*/) {}
    // ---- loading a data file ----
    // The play date, shown as the player's current time.
    virtual void radio_date_data(UtcTime /*date*/) {}
    virtual void set_analysis_name(const std::string& /*analysis_name*/) {}
    virtual void enable_phasing(bool /*enable*/) {}
    // ---- pointer and hover over the analysis view ----
    // The carrier offset of the last click in a carrier view, in Hz.
    virtual void set_fsam_offset(double /*offset_hz*/) {}
    // The band-pass editor under a window position (pixels, y downward).
    virtual bool bandpass_contains(int /*x*/, int /*y*/) const { return false; }
    virtual void bandpass_on_mouse_pos(int /*x*/, int /*y*/) {}
    virtual void bandpass_on_mouse_pos_outside() {}
};

// ---- pointer and hover over the analysis view ----
// The floating log editor, while one is open.
class LogEditorLink {
public:
    virtual ~LogEditorLink() = default;
    virtual bool is_open() const { return false; }
    // Its title bar is being dragged.
    virtual bool is_dragging() const { return false; }
    // It lies under a window position (pixels, y downward).
    virtual bool contains(int /*x*/, int /*y*/) const { return false; }
};

// ---- Loading a data file, the import and the analysis menus ----
// The dialogs these open belong to later parts of the program. Each show_* answers
// false when there is no such dialog yet; the window then says so.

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
    virtual bool show_dialog(const FileBrowserRequest& /*request*/,
                             std::function<void(const std::string& path, const std::string& folder)> /*callback*/) {
        return false;
    }
};

class ImportDialog {
public:
    virtual ~ImportDialog() = default;
    // Completes and edits `parameters` (method code -> parameter set) in place; a
    // confirmed import goes to callback("OK", configuration).
    virtual bool show_dialog(const nlohmann::ordered_json& /*import_path*/, const std::string& /*import_method*/,
                             nlohmann::ordered_json& /*parameters*/,
                             std::function<void(const std::string& command, nlohmann::ordered_json configuration)>
                             /*callback*/,
                             DialogErrorCallback /*error_callback*/, const std::string& /*qth_uuid*/) {
        return false;
    }
};

class AnalysisDialogs {
public:
    using Callback = std::function<void(const std::string& command, const AnalysisOptionsData& data)>;
    virtual ~AnalysisDialogs() = default;
    virtual bool show_analysis_selection(const std::vector<std::string>& /*analysis_list*/,
                                         const std::string& /*active_analysis_name*/, Callback /*callback*/) {
        return false;
    }
    // The "Analysis Options" menu.
    virtual bool show_more_options(Callback /*callback*/, bool /*all_channels_mode*/, bool /*have_calibration_data*/) {
        return false;
    }
    // Stores a valid new contrast in the analysis, then calls success(true);
    // closing without saving calls success(false).
    virtual bool show_contrast_settings(AnalysisInterface10kLowRes& /*analysis_interface*/,
                                        std::function<void(bool save)> /*success*/, DialogErrorCallback /*error*/) {
        return false;
    }
    virtual bool show_manual_tuning(Callback /*callback*/, DialogErrorCallback /*error*/,
                                    const ManualTuningRequest& /*request*/) {
        return false;
    }
    // `current_mode` is a SdrSamplingRateOffsetCompensationMode text.
    virtual bool show_sdr_compensation(
        std::function<void(const std::string& command, const nlohmann::ordered_json& data)> /*command_callback*/,
        DialogErrorCallback /*error*/, bool /*passive_possible*/,
        const std::optional<std::string>& /*file_compensation*/, std::string_view /*current_mode*/) {
        return false;
    }
};

// The carrier-view generator of a loaded analysis.
class CarrierViewGenerator {
public:
    virtual ~CarrierViewGenerator() = default;
    virtual bool is_busy() const { return false; }
    virtual void set_max_threads(int /*max_threads*/) {}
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
    virtual std::unique_ptr<CarrierViewGenerator> create_generator(SharedDataContainer /*data*/,
                                                                   const ViewGeometry* /*analysis_interface*/,
                                                                   nlohmann::ordered_json& /*storage*/) {
        return std::make_unique<CarrierViewGenerator>();
    }
    // The selection dialog closes itself before it answers. Without one there is
    // only the notice that nothing is stored or queued.
    virtual void show_selection_dialog(const nlohmann::ordered_json& storage, const std::vector<double>& task_frequencies,
                                       bool /*carrierview_open*/, std::function<void(const CarrierViewChoice&)> callback) {
        CarrierViewChoice choice;
        choice.command = "MESSAGE";
        if ((storage.is_null() || storage.empty()) && task_frequencies.empty())
            choice.message = message_box_request("No carrier views found",
                                                 "Right-click on frequency to generate a carrier view", "Dismiss");
        else
            choice.message = message_box_request("Sorry", "Feature not implemented");
        callback(choice);
    }
    // The queue of background generations, oldest first (channel frequencies in kHz).
    virtual std::vector<double> task_frequencies() const { return {}; }
    // The first queued generation is the one running now.
    virtual bool first_task_running() const { return false; }
    virtual bool background_task_running() const { return false; }
    virtual void remove_task(std::size_t /*index*/) {}
    // Aborts the running generation; the chain moves on to the next queued one.
    virtual void cancel_running() {}
    // The box "Background generation in progress".
    virtual void in_progress_message() {}
    virtual void open_carrier_view(const std::string& /*key*/) {}
    virtual void close_carrier_view() {}
    virtual void show_carrier_info_box(bool /*show*/) {}
};

// What loading and the menus ask of the player link and the side panels.
class PlayerLink {
public:
    virtual ~PlayerLink() = default;
    // Hands the player panel the settings of a frequency; plays nothing.
    virtual void send_player_parameters(double /*frequency_khz*/) {}
    virtual void restart_player(std::optional<double> /*frequency_khz*/, std::optional<UtcTime> /*date*/) {}
    virtual void update_database_widget(std::optional<double> /*frequency_khz*/) {}
    virtual void update_logbook_widget(std::optional<double> /*frequency_khz*/) {}
    // The open station-database panel's time, when the panel exists.
    virtual void database_time_changed(UtcTime /*date*/) {}
    virtual void on_sdr_sampling_rate_offset_compensation_execute(const std::string& /*command*/,
                                                                  const nlohmann::ordered_json& /*data*/) {}
    // Opens the carrier-view configuration for the channel (the image's menu).
    virtual void on_generate_carrier_view(double /*frequency_khz*/) {}
};

}  // namespace brellix::app
