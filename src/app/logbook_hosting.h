#pragma once
// The window's side of the logbook panel and of new logs, without widgets: the
// menu's "Logbook" toggle (open, refused when the logbook cannot be read, close),
// the tuned channel passed to an open panel, the panel's commands (open a log,
// search, add a log, set the player), and the question for a new log's
// frequency. The window hands in what it has through the seams.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/message_box_queue.h"
#include "logbook/logbook_panel_model.h"
#include "logbook/pickers.h"
#include "platform/outcome.h"
#include "platform/utc_time.h"

namespace brellix::app {

// An open logbook panel as the hosting uses it.
class LogbookPanelView {
public:
    virtual ~LogbookPanelView() = default;
    virtual LogbookLoadState load_state() const = 0;
    virtual void on_frequency_changed(std::optional<double> frequency_khz, std::optional<UtcTime> date_start,
                                      std::optional<UtcTime> date_end) = 0;
    virtual void update_list() = 0;
};

struct LogbookHostingSeams {
    // The player position, only while it is valid (frequency and date).
    std::function<std::optional<std::pair<double, UtcTime>>()> player_position;
    // The loaded data file's first and last date.
    std::function<std::pair<std::optional<UtcTime>, std::optional<UtcTime>>()> data_span;
    std::function<void(double frequency_khz, UtcTime date)> restart_player;
    // The player panel's phasing controls (and the receiver) take these values.
    std::function<void(const nlohmann::ordered_json& phase, const nlohmann::ordered_json& balance)> set_player_phasing;
    std::function<void(MessageBoxRequest)> message_box;
    // The one-line text input.
    std::function<void(const LogbookPickers::TextInput&, std::function<void(std::optional<std::string>)>)> ask_text;
    std::function<void()> show_logbook_dialog;
    // Opens the log editor: (log, viewer mode, manual mode).
    std::function<void(const LogEntry&, bool, bool)> show_log_widget;
    // What the editor's "get_current_date" answers: the play date, else now.
    std::function<std::optional<UtcTime>()> current_date;

    // ---- the panel's place in the window
    // Builds a panel (it reads the logbook at once); the hosting owns it from here.
    std::function<std::unique_ptr<LogbookPanelView>(LogbookPanelHost&)> create_panel;
    // Puts the panel into its row (250 dp high), or takes it out (the row 0 high).
    std::function<void(LogbookPanelView&)> place_panel;
    std::function<void(LogbookPanelView&)> remove_panel;
    std::function<void(bool down)> set_toggle;
    // The window's arrangement of the database and logbook rows: 1 asks for the
    // stacked one; the window's width places the panels side by side when wide.
    std::function<void(int width)> do_layout_database_logbook;
    std::function<int()> window_width;
};

class LogbookHosting final : public LogbookPanelHost {
public:
    explicit LogbookHosting(LogbookHostingSeams seams);

    // The "Logbook" toggle (and the start-up, when the panel was open at the last close).
    void on_show_logbook_widget();
    void hide_logbook_widget();
    bool is_open() const { return panel_ != nullptr; }
    LogbookPanelView* panel() const { return panel_.get(); }
    // The player's channel changed (a click, a key, a load).
    void update_logbook_widget(std::optional<double> frequency_khz);
    // A log was saved or deleted.
    void refresh_list();

    // ---- the panel's commands
    void show_log_widget(const LogEntryPtr& log) override;
    void show_logbook_dialog() override;
    void on_add_log() override;
    void set_player(const LogEntryPtr& log) override;

    // ---- a new log by its typed frequency (also the "+" key)
    void ask_log_frequency(const std::string& text);
    void on_new_log(const std::optional<std::string>& text);

private:
    LogbookHostingSeams seams_;
    std::unique_ptr<LogbookPanelView> panel_;
};

}  // namespace brellix::app
