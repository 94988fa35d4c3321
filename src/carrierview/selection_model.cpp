/*
 * Decides what the carrier-view list shows and what a press in it leads to. The constructor takes
 * over the stored views and pending frequencies, show lays them out and opens the list, and the
 * press methods turn a choice into an answer for the caller. They share popup_: while it is none
 * they answer nothing, so a repeated press after closing has no effect. An answer only names the
 * action; nothing is opened or removed here.
 */
#include "carrierview/selection_model.h"

#include <algorithm>

#include "carrierview/carrier_view_texts.h"

namespace brellix::carrierview {

namespace {

// Two lines are added to those given: 3 lines make 80 + 35 * 5 = 255.
double popup_height_dp(std::size_t lines) { return 80.0 + 35.0 * static_cast<double>(lines + 2); }

// Cells in rows of `per_row`, the last row filled up with placeholders.
std::vector<SelectionRow> in_rows(const std::vector<SelectionCell>& cells, std::size_t per_row) {
    std::vector<SelectionRow> rows;
    for (const SelectionCell& cell : cells) {
        // A full last row starts the next one: 5 cells at 4 per row make a row of four and a row
        // of one, which gets three placeholders below.
        if (rows.empty() || rows.back().size() == per_row) rows.emplace_back();
        rows.back().push_back(cell);
    }
    // No cells give no rows at all, and back() must not be called then.
    if (!rows.empty())
        while (rows.back().size() < per_row) rows.back().push_back(SelectionCell{});
    return rows;
}

}  // namespace

SelectionModel::SelectionModel(SelectionInput input)
    : views_(input.storage ? stored_views(*input.storage) : std::vector<StoredView>{}),
      task_frequencies_(std::move(input.task_frequencies)),
      carrierview_open_(input.carrierview_open) {}

std::optional<SelectionAnswer> SelectionModel::show() {
    if (views_.empty() && task_frequencies_.empty()) {
        return SelectionAnswer::box(
            box_request("No carrier views found", "Right-click on frequency to generate a carrier view", "Dismiss"));
    }
    build_layout();
    popup_ = Popup::selection;
    return std::nullopt;
}

void SelectionModel::build_layout() {
    // Several views of one frequency share one button. The values are compared exactly, as
    // press_frequency does when it looks the views up again.
    std::vector<double> frequencies;
    for (const StoredView& view : views_)
        if (std::find(frequencies.begin(), frequencies.end(), view.norm_frequency_khz) == frequencies.end())
            frequencies.push_back(view.norm_frequency_khz);
    std::sort(frequencies.begin(), frequencies.end());
    // Rounded up so that the frequencies need at most kMaxLines rows: 32 fit at 4 per row, while
    // 33 give (33 + 7) / 8 = 5 per row. Pending entries do not count here but use the same row
    // length.
    const std::size_t per_row = std::max<std::size_t>(4, (frequencies.size() + kMaxLines - 1) / kMaxLines);

    std::vector<SelectionCell> cells;
    for (const double f : frequencies) cells.push_back(SelectionCell{SelectionCell::Kind::frequency, number_text(f), f, 0});
    layout_.frequency_rows = in_rows(cells, per_row);
    std::size_t lines = layout_.frequency_rows.size();

    cells.clear();
    for (std::size_t position = 0; position < task_frequencies_.size(); ++position) {
        // Rows of more than four cells get the short form: a star for the first task and nothing
        // for the others.
        std::string suffix;
        if (per_row > 4)
            suffix = position == 0 ? " *" : "";
        else
            suffix = position == 0 ? " (in progress)" : " (in queue)";
        const double f = task_frequencies_[position];
        // The position goes with the cell because equal frequencies are not merged here, so the
        // frequency alone might not tell two tasks apart.
        cells.push_back({SelectionCell::Kind::pending, number_text(f) + suffix, f, position});
    }
    layout_.pending_label = !cells.empty();
    layout_.pending_rows = in_rows(cells, per_row);
    // The label takes a line of its own: 2 frequency rows and 1 pending row make 4 lines, a height
    // of 290, or 325 with the close button.
    if (layout_.pending_label) lines += 1 + layout_.pending_rows.size();

    layout_.close_view_button = carrierview_open_;
    layout_.height_dp = popup_height_dp(lines) + (carrierview_open_ ? 35.0 : 0.0);
}

std::optional<SelectionAnswer> SelectionModel::press_frequency(std::optional<double> frequency_khz) {
    if (popup_ == Popup::none) return std::nullopt;
    popup_ = Popup::none;
    if (!frequency_khz) return std::nullopt;
    // Clears the views of an earlier press, which would otherwise be listed again.
    view_choice_ = ViewChoice{};
    for (const StoredView& view : views_)
        if (view.norm_frequency_khz == *frequency_khz)
            view_choice_.views.push_back({view.key, get_friendly_description(described(view))});
    // The list is closed by now, so a frequency without views ends with no popup and no answer.
    if (view_choice_.views.empty()) return std::nullopt;
    if (view_choice_.views.size() == 1) return SelectionAnswer::open(view_choice_.views.front().key);
    view_choice_.title = "Select existing carrier view for " + number_text(*frequency_khz) + " kHz";
    view_choice_.height_dp = popup_height_dp(view_choice_.views.size());
    popup_ = Popup::view_choice;
    return std::nullopt;
}

std::optional<SelectionAnswer> SelectionModel::press_view(const std::string& key) {
    if (popup_ == Popup::none) return std::nullopt;
    popup_ = Popup::none;
    return SelectionAnswer::open(key);
}

std::optional<SelectionAnswer> SelectionModel::press_pending(std::size_t position) const {
    // Changes no state, so the list stays open and stop_generation still finds a popup to close.
    if (popup_ == Popup::none || position >= task_frequencies_.size()) return std::nullopt;
    BoxRequest box = box_request("Remove pending generation?",
                                 "Stop carrier view generation for " + number_text(task_frequencies_[position]) + " kHz?",
                                 "Continue Generation");
    box.button2_text = "Stop Generation";
    return SelectionAnswer::box(std::move(box));
}

std::optional<SelectionAnswer> SelectionModel::stop_generation(std::size_t position) {
    if (popup_ == Popup::none) return std::nullopt;
    popup_ = Popup::none;
    return SelectionAnswer::remove_task(position);
}

std::optional<SelectionAnswer> SelectionModel::press_close_view() {
    if (popup_ == Popup::none) return std::nullopt;
    popup_ = Popup::none;
    return SelectionAnswer::show_analysis();
}

}  // namespace brellix::carrierview
