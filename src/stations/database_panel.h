#pragma once
// The station database panel without its widgets: the region buttons, the rows
// listed for the tuned channel with their dimming, markers and selection, the two
// detail lines and the "Add Log for Station" button. The widget shows this state
// after every call and forwards presses, clicks and scrolls to it.
//
// The panel reaches the window only through its callbacks: the stored active
// regions (preference "flist_active_locations") are read once and written at every
// rebuild of the list; "Add Log for Station" hands the window a proposal for a new
// log.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/utc_time.h"
#include "stations/station_regions.h"
#include "stations/turtle_container.h"

namespace brellix::stations {

// What a new log takes from the selected station.
struct StationLogProposal {
    int frequency_khz = -1;
    std::string station;
    std::string itu_country;
    std::string fmlist_id;
};

struct DatabasePanelCallbacks {
    std::function<std::vector<std::string>()> read_active_locations;  // the window's default: {"All"}
    std::function<void(const std::vector<std::string>&)> write_active_locations;
    std::function<void(const StationLogProposal&)> add_log;
};

struct StationRow {
    std::string text;
    bool enabled = true;   // on air (white) or dimmed (grey)
    bool marker = false;   // the green triangle
    bool selected = false;
};

// How the list should scroll after a call.
struct ScrollRequest {
    enum class Kind { Top, IntoView } kind = Kind::Top;
    std::size_t row = 0;  // IntoView: the row to show with 50 dp around it
};

// What the panel says in place of the list when the station list could not be
// loaded, from the loader's reason ("line 3: channel is no integer").
std::string station_list_problem_text(const std::string& reason);
inline constexpr std::string_view kDownloadStationListCaption = "Download Station List";

class DatabasePanel {
public:
    // `store` is the station list (null when it could not be loaded, and then
    // `store_problem` says why); `countries` gives the regions.
    DatabasePanel(std::shared_ptr<const TurtleContainer> store, const std::vector<CountryInfo>& countries,
                  DatabasePanelCallbacks callbacks, std::string store_problem = {});

    // The window's reports.
    void on_frequency_changed(std::optional<int> frequency_khz);
    void on_time_changed(UtcTime time);
    void on_frequency_exact(std::optional<double> frequency_exact_khz = std::nullopt);

    // Presses of the region buttons (index into region_names()) and of "All".
    void on_location_button(std::size_t region);
    void on_all_button();
    // A touch or scroll began in the list: markers no longer move the list.
    void on_scroll() { auto_scroll_ = false; }
    // A click on a row; `open` for the second tap of a double tap.
    void on_list_clicked(std::size_t row, bool open);
    void on_add_log();

    const RegionSelection& regions() const { return selection_; }
    const std::vector<StationRow>& rows() const { return rows_; }
    const std::vector<const TurtleDataset*>& stations() const { return station_list_; }
    const std::string& description1() const { return description1_; }
    const std::string& description2() const { return description2_; }
    bool add_log_enabled() const { return selected_index_.has_value(); }
    std::optional<std::size_t> selected_index() const { return selected_index_; }
    bool auto_scroll() const { return auto_scroll_; }
    int frequency_khz() const { return frequency_khz_; }
    // Without a station list: the text shown in place of the list (the panel then
    // offers the download); empty while a list is loaded.
    const std::string& list_problem() const { return list_problem_; }
    // The scroll the list owes since the last call, taken once.
    std::optional<ScrollRequest> take_scroll_request();
    // A change of the rows themselves (a rebuild) since the last call, taken once.
    bool take_rows_rebuilt();

private:
    void update_list();
    void update_labels();
    void after_region_press();

    std::shared_ptr<const TurtleContainer> store_;
    std::string list_problem_;
    DatabasePanelCallbacks callbacks_;
    RegionTable regions_by_name_;
    RegionSelection selection_;
    int frequency_khz_ = -1;
    std::optional<double> frequency_exact_khz_;
    std::optional<UtcTime> current_time_;
    std::vector<const TurtleDataset*> station_list_;
    std::vector<StationRow> rows_;
    std::optional<std::size_t> selected_index_;
    bool auto_scroll_ = true;
    std::string description1_;
    std::string description2_;
    std::optional<ScrollRequest> scroll_request_;
    bool rows_rebuilt_ = false;
};

// The station list of the program run: parsed by the first panel that asks, reused
// by every later one (a list downloaded meanwhile is read at the next start). A
// failed load keeps nothing, so the next panel tries again.
struct RunStationList {
    std::shared_ptr<const TurtleContainer> store;  // null when the file cannot be used
    std::string problem;                           // then why: the loader's reason
};
RunStationList station_list_of_the_run(const std::filesystem::path& turtle_path);
void forget_station_list_of_the_run_for_testing();

}  // namespace brellix::stations
