/*
 * Rebuilds the rows for one frequency from the logbook store and turns clicks and button presses
 * into calls on the window and the clip opener. A new frequency leads to update_list, which drops
 * the selection and makes the rows; on_list_clicked then picks the row that the later commands act
 * on. Handlers that need a log do nothing while no row is selected.
 */
#include "logbook/logbook_panel_model.h"

#include <algorithm>

#include "logbook/log_row_text.h"
#include "logbook/text_rules.h"

namespace brellix {

LogbookPanelModel::LogbookPanelModel(LogbookPanelHost& host, LogbookAccess access, ClipOpener& opener,
                                     std::function<std::filesystem::path()> recordings_folder)
    : host_(host), access_(std::move(access)), opener_(opener), recordings_folder_(std::move(recordings_folder)) {}

bool LogbookPanelModel::on_frequency_changed(std::optional<double> frequency_khz, std::optional<UtcTime> date_start,
                                             std::optional<UtcTime> date_end) {
    // The span is stored even when the frequency is unchanged; the rows then keep their old
    // highlighting until update_list runs.
    date_start_ = date_start;
    date_end_ = date_end;
    const double khz = frequency_khz.value_or(-1);
    if (khz == frequency_khz_) return false;
    frequency_khz_ = khz;
    update_list();
    return true;
}

bool LogbookPanelModel::in_span(const LogEntry& log) const {
    // Both ends belong to the span; a missing start, end or log date counts as outside.
    return date_start_ && date_end_ && log.date && *date_start_ <= *log.date && *log.date <= *date_end_;
}

void LogbookPanelModel::update_list() {
    selected_index_.reset();
    buttons_.view_edit = false;
    rows_.clear();
    station_width_ = 0;
    first_highlighted_.reset();
    if (!access_.container || frequency_khz_ == -1) return;

    const std::vector<LogEntryPtr> logs = access_.container->get_log_entries_for_frequency(frequency_khz_);
    // Measured in a pass of its own, because each row's text is laid out with the final width.
    for (const auto& log : logs) station_width_ = std::max(station_width_, character_count(log->station.text()));
    for (const auto& log : logs) {
        LogbookPanelRow row;
        row.log = log;
        row.text = logbook_panel_row_text(*log, station_width_);
        row.columns = logbook_panel_row_columns(*log);
        row.recording_mark = has_clip(*log);
        row.highlighted = in_span(*log);
        // The row is not yet appended, so the size is its index.
        if (row.highlighted && !first_highlighted_) first_highlighted_ = rows_.size();
        rows_.push_back(std::move(row));
    }
}

LogEntryPtr LogbookPanelModel::selected_log() const {
    return selected_index_ ? rows_[*selected_index_].log : nullptr;
}

void LogbookPanelModel::on_list_clicked(std::size_t row, LogRowCommand command) {
    if (row >= rows_.size()) return;
    // Set before the command runs, since on_play_recording works on the selected log.
    selected_index_ = row;
    const LogEntry& log = *rows_[row].log;
    buttons_.view_edit = true;
    buttons_.play = buttons_.show_in_file_manager = has_clip(log);
    buttons_.set_player = in_span(log);
    if (command == LogRowCommand::Open) host_.show_log_widget(rows_[row].log);
    else if (command == LogRowCommand::PlayRecording) on_play_recording();
}

void LogbookPanelModel::on_find() { host_.show_logbook_dialog(); }

void LogbookPanelModel::on_add() { host_.on_add_log(); }

void LogbookPanelModel::on_view_edit() {
    if (const LogEntryPtr log = selected_log()) host_.show_log_widget(log);
}

void LogbookPanelModel::on_set_player() {
    if (const LogEntryPtr log = selected_log()) host_.set_player(log);
}

void LogbookPanelModel::on_play_recording() {
    const LogEntryPtr log = selected_log();
    if (!log) return;
    if (const auto clip = clip_path(recordings_folder_(), log->recording)) opener_.open(*clip);
}

void LogbookPanelModel::on_show_recording() {
    const LogEntryPtr log = selected_log();
    if (!log) return;
    if (const auto clip = clip_path(recordings_folder_(), log->recording)) opener_.show_in_file_manager(*clip);
}

int scroll_offset_to_show_row(std::size_t row, int row_height, int view_height, int content_height) {
    const int row_bottom = (static_cast<int>(row) + 1) * row_height;
    if (row_bottom <= view_height) return 0;
    // The top of the row before. With rows of 20, a view of 100 and a content of 400, row 9 ends
    // at 200 and gives 160, so row 8 is on top; row 19 gives 360, cut to 300. The inner max keeps
    // the upper bound from falling below 0 when the content is shorter than the view.
    const int wanted = row_bottom - 2 * row_height;
    return std::clamp(wanted, 0, std::max(0, content_height - view_height));
}

}  // namespace brellix
