#pragma once
// A stored carrier view shown in place of the overview, and the way back: the
// view opens at its lowest zoom pair, its pictures made one vertical level at a
// time; the overview's zoom pair, zoom lists and image place are kept when a view
// opens from the overview (not when one view replaces another) and come back
// when it closes.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/analysis_view.h"
#include "carrierview/carrier_view_pictures.h"
#include "carrierview/carrier_view_storage.h"

namespace brellix::app {

// The fields of a stored view that the view geometry reads.
CarrierViewEntry carrier_view_entry_of(const carrierview::StoredView& view);

class CarrierViewDisplay {
public:
    void open(AnalysisView& view, const carrierview::StoredView& stored,
              std::shared_ptr<carrierview::CarrierViewPictures> pictures, std::shared_ptr<const TextRenderer> font);
    // Back to the overview at its kept zoom; returns the place to show its image at.
    ImagePosition close(AnalysisView& view, std::shared_ptr<const TextRenderer> font);

    std::pair<int, int> zoom_overview() const { return zoom_overview_; }
    ImagePosition pos_overview() const { return pos_overview_; }

private:
    std::pair<int, int> zoom_overview_{1, 1};
    std::optional<std::pair<std::vector<int>, std::vector<int>>> zoom_levels_overview_;
    ImagePosition pos_overview_{};
};

}  // namespace brellix::app
