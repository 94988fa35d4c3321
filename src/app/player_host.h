#pragma once
// What the player link's roles need of the window around them: the loaded data
// set and its viewing state, the play position and its marker, the geometry of
// the analysis for the level read-outs, the station-database panel while it is
// open, message boxes, the status line, the one-line name input and the
// emergency shut-down. The window implements it; tests give a fake.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/coordinates.h"
#include "app/progress_popup.h"
#include "model/data_container.h"
#include "model/info_data.h"
#include "platform/utc_time.h"

namespace brellix {
class ViewGeometry;
}

namespace brellix::app {

// The one-line text input: a title, the abort and commit captions, the proposal,
// and where the text cursor stands (column, row) when given. The callback gets
// the text without surrounding blanks, or none for abort.
struct StringInputRequest {
    std::string title;
    std::string abort_text;
    std::string commit_text;
    std::string input;
    bool select_all = false;
    std::optional<std::pair<int, int>> cursor_pos;
    std::function<void(std::optional<std::string>)> callback;
};

class PlayerHost {
public:
    virtual ~PlayerHost() = default;

    virtual const DataContainer* loaded_data() const = 0;
    // The sidecar's viewing state; none while no data file is loaded.
    virtual InfoData* info_data() = 0;
    virtual std::string active_analysis_name() const = 0;
    virtual Coordinates& coordinates_player() = 0;
    // The geometry of the analysis (not of a carrier view); none without one.
    virtual const ViewGeometry* analysis_geometry() const = 0;
    virtual void update_player_marker(bool scroll) = 0;

    // The station-database panel, when it is open; nothing otherwise.
    virtual void database_on_time_changed(UtcTime date) = 0;
    virtual void database_on_frequency_exact(double frequency_khz) = 0;

    virtual void message_box(const std::string& title, const std::string& text) = 0;
    virtual void set_status_bar_info_text(const std::string& text, bool show_long = false) = 0;
    virtual void clear_status_bar_info_text() = 0;
    virtual void show_string_input(StringInputRequest request) = 0;
    // The modal progress popup; the caller closes it.
    virtual std::unique_ptr<ProgressPopup> show_progress(const std::string& text) = 0;
    // Receiver down, application stopped, crash report; nothing is written.
    virtual void emergency_shutdown(const std::string& crash_report) = 0;
};

}  // namespace brellix::app
