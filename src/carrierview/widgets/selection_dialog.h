#pragma once
// The list of stored carrier views and pending generations of the active
// analysis (SelectionModel's rules): a popup of 640 dp that a click outside does
// not close, and the chooser of one channel's views. The popup closes before
// "OPEN", "REMOVETASK" and "SHOWANALYSIS" are answered; under a "MESSAGE" it stays.

#include <functional>

#include "carrierview/selection_model.h"
#include "view/widgets/dialog_popup.h"

namespace brellix::carrierview {

using SelectionCallback = std::function<void(const SelectionAnswer& answer)>;

inline constexpr const char* kSelectionDialogName = "carrier_view_selection";

// The "Stop Generation" action of a "MESSAGE" answer is filled in: it closes the
// list and answers "REMOVETASK".
void show_selection_dialog(DialogHost& host, SelectionInput input, SelectionCallback callback);

}  // namespace brellix::carrierview
