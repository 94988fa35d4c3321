/*
 * Opens and closes the single logbook panel and carries its commands to the window. While panel_
 * is set the panel counts as open; updates that arrive without one are dropped. A new log runs
 * through a loop of callbacks: ask_log_frequency passes the answer to on_new_log, which opens the
 * editor or, after a message, asks again. These callbacks hold this object, so it must outlive
 * open questions.
 */
#include "app/logbook_hosting.h"

#include "logbook/text_rules.h"
#include "platform/number_text.h"

namespace brellix::app {

LogbookHosting::LogbookHosting(LogbookHostingSeams seams) : seams_(std::move(seams)) {}

void LogbookHosting::on_show_logbook_widget() {
    if (panel_) {
        hide_logbook_widget();
        return;
    }
    seams_.do_layout_database_logbook(1);
    std::unique_ptr<LogbookPanelView> panel = seams_.create_panel(*this);
    const LogbookLoadState state = panel->load_state();
    if (!state.success) {
        // The panel is dropped unshown; the next press reads the logbook again.
        seams_.message_box(message_box_request("Failed to load logbook", state.error_string));
        seams_.set_toggle(false);
        return;
    }
    // Stored only after a successful load, so is_open stays false for a panel that was refused.
    panel_ = std::move(panel);
    seams_.place_panel(*panel_);
    // The panel was not there for earlier channel changes, so it is told the current channel and
    // the data span now.
    if (const auto position = seams_.player_position()) {
        const auto [begin, end] = seams_.data_span();
        panel_->on_frequency_changed(position->first, begin, end);
    }
    seams_.set_toggle(true);
    seams_.do_layout_database_logbook(seams_.window_width());
}

void LogbookHosting::hide_logbook_widget() {
    if (!panel_) return;
    seams_.do_layout_database_logbook(1);
    // The seam takes the panel by reference, so this has to come before the reset that destroys
    // it.
    seams_.remove_panel(*panel_);
    panel_.reset();
    seams_.set_toggle(false);
}

void LogbookHosting::update_logbook_widget(std::optional<double> frequency_khz) {
    if (!panel_) return;
    const auto [begin, end] = seams_.data_span();
    panel_->on_frequency_changed(frequency_khz, begin, end);
}

void LogbookHosting::refresh_list() {
    if (panel_) panel_->update_list();
}

void LogbookHosting::show_log_widget(const LogEntryPtr& log) {
    if (log) seams_.show_log_widget(*log, true, false);
}

void LogbookHosting::show_logbook_dialog() { seams_.show_logbook_dialog(); }

void LogbookHosting::on_add_log() {
    const auto position = seams_.player_position();
    ask_log_frequency(position ? plain_number_text(position->first) : std::string());
}

// A log without a date names no point to play, so nothing is changed for it, phasing included.
void LogbookHosting::set_player(const LogEntryPtr& log) {
    if (!log || !log->date) return;
    seams_.restart_player(log->frequency_khz, *log->date);
    // value() throws on JSON that is not an object, hence the test. A missing "phase" or "balance"
    // is passed on as null.
    if (log->phasing && log->phasing->is_object())
        seams_.set_player_phasing(log->phasing->value("phase", nlohmann::ordered_json()),
                                  log->phasing->value("balance", nlohmann::ordered_json()));
}

void LogbookHosting::ask_log_frequency(const std::string& text) {
    LogbookPickers::TextInput input;
    input.title = "Set frequency (in kHz) for new log entry:";
    input.abort_caption = "Abort";
    input.confirm_caption = "Add log";
    input.text = text;
    input.select_all = true;
    seams_.ask_text(input, [this](std::optional<std::string> answer) { on_new_log(answer); });
}

void LogbookHosting::on_new_log(const std::optional<std::string>& text) {
    // No answer means the question was aborted, which ends the loop without a message.
    if (!text) return;
    // Whole kHz only: "6070" can pass, while "6070.5" and "-6070" fail on the character that is no
    // digit.
    const std::optional<std::int64_t> khz = is_ascii_digits(*text) ? parse_digits(*text) : std::nullopt;
    // A frequency the logbook would refuse to read back is no frequency here.
    if (!khz || !is_log_frequency_khz(static_cast<double>(*khz))) {
        MessageBoxRequest request = message_box_request("Illegal Input", *text + " is not a valid number.");
        // Keeps its own copy of the text, because the parameter may be gone when the button is
        // pressed.
        request.callback1 = [this, typed = *text] { ask_log_frequency(typed); };
        seams_.message_box(std::move(request));
        return;
    }
    LogEntry log;
    log.set_frequency_khz_integer(*khz);
    log.station = "";
    log.itu_country = "";
    log.snr = "";
    log.language = "";
    log.qth = "";
    log.date = seams_.current_date();
    seams_.show_log_widget(log, false, true);
}

}  // namespace brellix::app
