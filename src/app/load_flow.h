#pragma once
// Loading a data file into the window and drawing its overview images anew,
// without the widgets: the access checks, the read 0.1 s after the progress popup
// opened, the sidecar's viewing state, the choice of the analysis, the image
// build polled until the zoom pair shown first is ready, the zoom and play
// position after a load, a change of analysis and a contrast rebuild. Each step
// runs on a scheduler's timer, so tests drive it on a fake clock.
//
// The session of the file on show belongs here too: its path and its
// carrier-view generator.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/analysis_view.h"
#include "app/frequency_history.h"
#include "app/load_choices.h"
#include "app/main_window_preferences.h"
#include "app/message_box_queue.h"
#include "app/overview_build_feed.h"
#include "app/overview_budget.h"
#include "app/progress_popup.h"
#include "app/window_seams.h"
#include "platform/scheduler.h"

namespace brellix::app {

// What the flow needs of the window.
class LoadFlowHost {
public:
    virtual ~LoadFlowHost() = default;
    virtual std::unique_ptr<ProgressPopup> load_popup(const std::string& text) = 0;
    virtual void message_box(MessageBoxRequest request) = 0;
    // Shows what the analysis view now holds: the image at its place, the strips
    // drawn anew when `strips`, the play marker (scrolled into view when `scroll`).
    virtual void show_view(bool strips, bool scroll) = 0;
    // Nothing of a file is shown: no image, no strips, no marks.
    virtual void clear_view() = 0;
    virtual void set_title(const std::string& title) = 0;
    virtual void set_data_buttons_enabled(bool enabled) = 0;
    // The view geometry was made anew: what was drawn for the old one is of no use.
    virtual void geometry_changed() = 0;
    virtual std::shared_ptr<const TextRenderer> scale_font() = 0;
    virtual OverviewJobPool& overview_pool() = 0;
    // A file has been loaded and shown.
    virtual void loaded() = 0;
    // ---- the player link ----
    // A new data set is in the view: the player starts over for it.
    virtual void player_data_loaded() = 0;
    // Hands the player panel the settings of a frequency; plays nothing.
    virtual void send_player_parameters(double frequency_khz) = 0;
};

// The parts of the window the flow works with.
struct LoadFlowParts {
    Scheduler& scheduler;
    AnalysisView& view;
    OverviewBuildFeed& build;
    WindowSettings& settings;
    FrequencyHistory& history;
    FileAccess& file_access;
    CarrierViews& carrier_views;
    SidePanels& side_panels;
    PlayerPanel& player_panel;
    bool release_build = true;
    // The most the overview images of an analysis may take.
    std::uint64_t overview_budget = kOverviewImageBudgetBytes;
};

class LoadFlow {
public:
    static constexpr std::chrono::milliseconds step_delay{100};

    LoadFlow(LoadFlowParts parts, LoadFlowHost& host);

    // Loads a data file after its access checks; failures are told in boxes.
    void load(const std::string& path);
    // Draws the overview images of the analysis on show anew (contrast, hidden
    // channels, another analysis) behind a progress popup.
    void rebuild(bool change_analysis);
    // Another analysis of the file on show: its geometry, then its images.
    void change_analysis(const std::string& analysis_name);
    // Stops every step of a load or rebuild (the emergency path).
    void stop();

    // ---- the steps a load is made of (tests and benchmarks drive them too) ----
    // The data set just read, its sidecar state and the analysis to show: the
    // view's geometry is made, the player panel told. No image yet.
    void set_loaded_data(std::shared_ptr<DataContainer> data_set, std::unique_ptr<InfoData> info,
                         std::string analysis_name);
    bool start_build();
    // Why the analysis on show is not drawn: its images would not fit the
    // window's memory budget. None when it may be.
    std::optional<std::string> build_refusal() const;

    // ---- the session ----
    const std::optional<std::string>& csv_path() const { return csv_path_; }
    CarrierViewGenerator* carrier_view_generator() const { return carrier_view_generator_.get(); }
    // Copies the shown analysis and the play position into the viewing state.
    void info_data_update();
    // Writes the viewing state; the failure's text, or nothing.
    std::optional<std::string> info_data_save();
    // The carrier-view generator of the analysis on show, with its stored views.
    void make_carrier_view_generator();

private:
    void read_step(const std::string& path, const std::shared_ptr<ProgressPopup>& popup);
    void finish_step(const std::shared_ptr<ProgressPopup>& popup, std::pair<int, int> first);
    void rebuild_step(const std::shared_ptr<ProgressPopup>& popup, bool change_analysis);
    // The viewing state of a file, or a fresh one when its sidecar is unreadable.
    std::unique_ptr<InfoData> read_sidecar(const std::string& path);
    void fail_load(const std::shared_ptr<ProgressPopup>& popup, const std::string& path, const std::string& text);
    void restore_player_position();
    void restore_stored_position_quietly();
    void tell_player_panel_analysis();
    std::optional<std::string> save_sidecar();

    LoadFlowParts parts_;
    LoadFlowHost& host_;
    ScheduledTimer load_timer_;
    ScheduledTimer rebuild_timer_;
    std::optional<std::string> csv_path_;
    std::unique_ptr<CarrierViewGenerator> carrier_view_generator_;
};

}  // namespace brellix::app
