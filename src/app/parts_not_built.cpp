/*
 * Answers a request for the carrier view dialog with a message instead of a view; the callback
 * runs before the call returns.
 */
#include "app/parts_not_built.h"

namespace brellix::app {

void CarrierViewsNotBuilt::show_selection_dialog(const nlohmann::ordered_json& storage,
                                                 const std::vector<double>& task_frequencies, bool,
                                                 std::function<void(const CarrierViewChoice&)> callback) {
    CarrierViewChoice choice;
    choice.command = "MESSAGE";
    // Null and empty storage count alike, but a single task frequency is enough for the second
    // message.
    if ((storage.is_null() || storage.empty()) && task_frequencies.empty())
        choice.message =
            message_box_request("No carrier views found", "Right-click on frequency to generate a carrier view", "Dismiss");
    else
        choice.message = message_box_request("Sorry", "Feature not implemented");
    callback(choice);
}

}  // namespace brellix::app
