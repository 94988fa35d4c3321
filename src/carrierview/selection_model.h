#pragma once
// The carrier-view list of the active analysis without its widgets: one button
// per channel with stored views, the pending background generations (a press
// asks whether to stop one), the way back from an open view, and the chooser of
// the views of one channel. Every effect is an answer for the window; the dialog
// only reads what it is given.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "carrierview/box_request.h"
#include "carrierview/carrier_view_storage.h"

namespace brellix::carrierview {

struct SelectionInput {
    const nlohmann::ordered_json* storage = nullptr;  // a missing storage counts as empty
    std::vector<double> task_frequencies;             // pending generations, the running one first
    bool carrierview_open = false;                    // a carrier view is on show
};

// "OPEN" (key), "REMOVETASK" (index), "SHOWANALYSIS", or "MESSAGE" (a box to show).
struct SelectionAnswer {
    std::string command;
    std::string key;
    long long index = -1;
    BoxRequest message;

    static SelectionAnswer open(std::string key) {
        SelectionAnswer answer;
        answer.command = "OPEN";
        answer.key = std::move(key);
        return answer;
    }
    static SelectionAnswer remove_task(std::size_t index) {
        SelectionAnswer answer;
        answer.command = "REMOVETASK";
        answer.index = static_cast<long long>(index);
        return answer;
    }
    static SelectionAnswer show_analysis() {
        SelectionAnswer answer;
        answer.command = "SHOWANALYSIS";
        return answer;
    }
    static SelectionAnswer box(BoxRequest message) {
        SelectionAnswer answer;
        answer.command = "MESSAGE";
        answer.message = std::move(message);
        return answer;
    }
};

struct SelectionCell {
    enum class Kind { frequency, pending, placeholder };
    Kind kind = Kind::placeholder;
    std::string text;
    double frequency_khz = 0.0;
    std::size_t position = 0;  // pending: place in the queue
};
using SelectionRow = std::vector<SelectionCell>;

struct SelectionLayout {
    std::vector<SelectionRow> frequency_rows;
    bool pending_label = false;  // "Generation pending (click to remove)"
    std::vector<SelectionRow> pending_rows;
    bool close_view_button = false;  // "Close carrier view and go back to analysis"
    double width_dp = 640.0;
    double height_dp = 0.0;
};

struct ViewChoice {
    std::string title;
    std::vector<ExistingView> views;  // description and key, storage order
    double width_dp = 600.0;
    double height_dp = 0.0;
};

class SelectionModel {
public:
    static constexpr std::size_t kMaxLines = 8;
    static constexpr const char* kPendingLabel = "Generation pending (click to remove)";
    static constexpr const char* kCloseViewText = "Close carrier view and go back to analysis";

    enum class Popup { none, selection, view_choice };

    explicit SelectionModel(SelectionInput input);

    // Opens the list, or (with nothing stored and nothing pending) answers the box
    // "No carrier views found" and opens nothing.
    std::optional<SelectionAnswer> show();
    Popup popup() const { return popup_; }
    const SelectionLayout& layout() const { return layout_; }
    const ViewChoice& view_choice() const { return view_choice_; }

    // A channel button, or "Close"/"Cancel" (none): closes the popup; one stored
    // view opens at once, several open the chooser.
    std::optional<SelectionAnswer> press_frequency(std::optional<double> frequency_khz);
    // A view of the chooser.
    std::optional<SelectionAnswer> press_view(const std::string& key);
    // A pending generation: the list stays open under the question; the box's
    // "Stop Generation" is to call stop_generation with the same position.
    std::optional<SelectionAnswer> press_pending(std::size_t position) const;
    std::optional<SelectionAnswer> stop_generation(std::size_t position);
    std::optional<SelectionAnswer> press_close_view();

private:
    void build_layout();

    std::vector<StoredView> views_;
    std::vector<double> task_frequencies_;
    bool carrierview_open_;
    Popup popup_ = Popup::none;
    SelectionLayout layout_;
    ViewChoice view_choice_;
};

}  // namespace brellix::carrierview
