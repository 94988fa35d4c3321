/*
 * Swaps the overview for a stored carrier view and restores it later. open() first saves the
 * overview's zoom and image place, then works out the view's own zoom levels from the stored
 * fields and hands over a table holding one picture. close() reads the saved state back, or zoom
 * 1, 1 if none was saved.
 */
#include "app/carrier_view_display.h"

#include "view/carrier_view_interface.h"

namespace brellix::app {

CarrierViewEntry carrier_view_entry_of(const carrierview::StoredView& view) {
    CarrierViewEntry entry;
    entry.norm_frequency_khz = view.norm_frequency_khz;
    entry.bandwidth_hz = static_cast<long long>(view.bandwidth_hz);
    entry.resolution_hz = view.resolution_hz;
    entry.resolution_seconds = view.resolution_seconds;
    entry.date_list = view.date_list;
    return entry;
}

void CarrierViewDisplay::open(AnalysisView& view, const carrierview::StoredView& stored,
                              std::shared_ptr<carrierview::CarrierViewPictures> pictures,
                              std::shared_ptr<const TextRenderer> font) {
    if (view.mode() == OverviewMode::CHANNELS_ALL) {
        zoom_overview_ = {view.zoom().zoom_factor_x(), view.zoom().zoom_factor_y()};
        zoom_levels_overview_ = {view.zoom().levels_x(), view.zoom().levels_y()};
        pos_overview_ = view.image_position();
    }
    CarrierViewEntry entry = carrier_view_entry_of(stored);
    // Uses entry before it is moved away below; both level lists must be non-empty, since front()
    // is taken of each.
    const auto [levels_x, levels_y] = CarrierViewInterface(view.data_set(), entry, font).get_zoom_levels();
    // The lowest pair now; the other vertical levels when the user zooms to them.
    OverviewTable table({{{1, levels_y.front()}, pictures->level(levels_y.front())}}, levels_x, levels_y);
    // The lambda holds its own shared_ptr, so the pictures last as long as the callback is kept.
    view.open_carrier_view(std::move(entry), std::move(table), std::move(font),
                           [pictures](int zoom_factor_y) { return pictures->level(zoom_factor_y); });
    view.zoom().set_factors(levels_x.front(), levels_y.front());
}

ImagePosition CarrierViewDisplay::close(AnalysisView& view, std::shared_ptr<const TextRenderer> font) {
    view.close_carrier_view(std::move(font));
    view.zoom().set_factors(zoom_overview_.first, zoom_overview_.second);
    // Empty until an overview was saved; the levels are then left alone.
    if (zoom_levels_overview_) view.zoom().set_levels(zoom_levels_overview_->first, zoom_levels_overview_->second);
    return pos_overview_;
}

}  // namespace brellix::app
