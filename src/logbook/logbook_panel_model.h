#pragma once
// What the logbook panel shows and does, without widgets: the logs of the tuned
// frequency as rows (newest first), the rows inside the loaded data file's date
// span highlighted, one selected row, the states of the buttons, and the
// commands the panel sends to the window.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "logbook/clip_files.h"
#include "logbook/log_entry.h"
#include "logbook/log_row_text.h"
#include "logbook/logbook_container.h"

namespace brellix {

// The window's side of the panel.
class LogbookPanelHost {
public:
    virtual ~LogbookPanelHost() = default;
    // Opens the log editor on a stored log.
    virtual void show_log_widget(const LogEntryPtr& log) = 0;
    virtual void show_logbook_dialog() = 0;
    // Asks for the frequency of a new log.
    virtual void on_add_log() = 0;
    // Restarts the player at the log's frequency and date, with its phasing.
    virtual void set_player(const LogEntryPtr& log) = 0;
};

struct LogbookPanelRow {
    LogEntryPtr log;
    std::string text;
    // The same row in the list's columns (columns()).
    std::vector<std::string> columns;
    bool recording_mark = false;  // the "[rec]" column
    bool highlighted = false;     // inside the date span
};

struct LogbookPanelButtons {
    bool view_edit = false;
    bool set_player = false;
    bool play = false;
    bool show_in_file_manager = false;
};

// What a touch on a row asks for: a single click, a double click, a double click
// on "[rec]".
enum class LogRowCommand { Select, Open, PlayRecording };

class LogbookPanelModel {
public:
    // `access` is the result of get_logbook_container() at the panel's creation.
    LogbookPanelModel(LogbookPanelHost& host, LogbookAccess access, ClipOpener& opener,
                      std::function<std::filesystem::path()> recordings_folder);

    // The panel must not be shown when the load failed.
    LogbookLoadState get_logbook_container_load_state() const { return {access_.success, access_.error_string}; }

    // Stores the date span; rebuilds the rows when the frequency changed (none
    // counts as -1). Answers whether it rebuilt.
    bool on_frequency_changed(std::optional<double> frequency_khz, std::optional<UtcTime> date_start,
                              std::optional<UtcTime> date_end);
    // Rebuilds the rows for the current frequency and span, clearing the selection.
    void update_list();

    double frequency_khz() const { return frequency_khz_; }
    const std::vector<LogbookPanelRow>& rows() const { return rows_; }
    // The columns of the rows, the station as wide as the longest of this rebuild.
    std::vector<LogRowColumn> columns() const { return logbook_panel_columns(station_width_); }
    std::optional<std::size_t> first_highlighted() const { return first_highlighted_; }
    std::optional<std::size_t> selected_index() const { return selected_index_; }
    const LogbookPanelButtons& buttons() const { return buttons_; }

    void on_list_clicked(std::size_t row, LogRowCommand command);
    void on_find();
    void on_add();
    void on_view_edit();
    void on_set_player();
    void on_play_recording();
    void on_show_recording();

private:
    bool in_span(const LogEntry& log) const;
    LogEntryPtr selected_log() const;

    LogbookPanelHost& host_;
    LogbookAccess access_;
    ClipOpener& opener_;
    std::function<std::filesystem::path()> recordings_folder_;
    double frequency_khz_ = -1;
    std::optional<UtcTime> date_start_, date_end_;
    std::vector<LogbookPanelRow> rows_;
    std::size_t station_width_ = 0;
    std::optional<std::size_t> first_highlighted_;
    std::optional<std::size_t> selected_index_;
    LogbookPanelButtons buttons_;
};

// Where a list scrolled to its top must scroll to show row `row` (all heights in
// pixels): unmoved while the row is wholly visible, else so that the row becomes
// the second visible one, as near as the end of the list allows.
int scroll_offset_to_show_row(std::size_t row, int row_height, int view_height, int content_height);

}  // namespace brellix
