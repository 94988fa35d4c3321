#pragma once
// The carrier-view configuration dialog of one channel: a popup of 680 × 530 dp
// (570 high when it offers stored views) that a click outside does not close.
// Its rules are ConfigurationModel's; the widgets only show its state and forward
// presses and typing. Every answer closes the popup before the callback runs.

#include <functional>

#include "carrierview/configuration_model.h"
#include "view/widgets/dialog_popup.h"

namespace brellix::carrierview {

using ConfigurationCallback = std::function<void(const ConfigurationAnswer& answer)>;

// Object names of the two popups' contents (one of each is open at a time).
inline constexpr const char* kConfigurationDialogName = "carrier_view_configuration";
inline constexpr const char* kViewChooserName = "carrier_view_chooser";

DialogPopup show_configuration_dialog(DialogHost& host, ConfigurationInput input, ConfigurationCallback callback);

}  // namespace brellix::carrierview
