#pragma once
// What a popup holds, as far as the help pages tell popups apart.

namespace brellix {

enum class PopupContent { None, Untitled, Import, Setup, QthManager, AnalysisSelection, Other };

}  // namespace brellix
