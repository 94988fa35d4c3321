#pragma once
// The logbook panel's rows fitted to its list: a long station column gives way
// so that the date stays whole, measured in the list's own font.

#include <QFont>
#include <functional>

#include "logbook/log_row_text.h"
#include "logbook/widgets/log_row_list.h"

namespace brellix {

// A fitter for a list in `font`; `parts_of` gives a row's parts, or none for a
// row that is gone.
LogRowList::Fitter panel_row_fitter(const QFont& font,
                                    std::function<const LogbookPanelRowParts*(std::size_t row)> parts_of);

}  // namespace brellix
