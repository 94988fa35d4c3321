#pragma once
// The rules of the receiving-location manager without its widgets: the text of a
// location's button and the checks of an edited location before it is saved.

#include <string>
#include <string_view>

#include "platform/outcome.h"
#include "stations/qth_container.h"

namespace brellix::stations {

inline constexpr std::string_view kQthInvalidInputTitle = "Qth Manager: Invalid Input";
inline constexpr std::string_view kQthLocatorText =
    "QTH Locator mit be empty ot in the form \"LLNNLL\" (L=Letter, N=Number)";

// "Home, QTH Locator: JO31AB, MWLIST_ID: 123"; the parts after the name only when set.
std::string qth_button_text(const QthEntry& entry);

struct QthInput {
    std::string name;
    std::string locator;
    std::string mwlist_id;
};

// The typed texts checked in order (name, name in use, locator, MWLIST id) and
// cleaned (trimmed; the locator in capitals); the first refusal gives its text
// (shown under kQthInvalidInputTitle). `edited` is the location being edited,
// `new_entry` whether it is not stored yet.
Outcome<QthInput> checked_qth_input(const QthContainer& store, const QthEntry& edited, bool new_entry,
                                    const QthInput& typed);

}  // namespace brellix::stations
