/*
 * Each conversion takes the image's corner off or adds it back around a call to the geometry; the
 * two carrier functions do the bin arithmetic themselves.
 */
#include "app/view_coordinates.h"

#include <cmath>

namespace brellix::app {

std::optional<double> ViewCoordinates::x_to_frequency(double x) const {
    return geometry_.get_frequency_khz(x - image_.x, zoom_factor_x_);
}

std::optional<double> ViewCoordinates::frequency_to_x(double frequency_khz) const {
    const auto* analysis = dynamic_cast<const AnalysisInterface10kLowRes*>(&geometry_);
    if (!analysis) return std::nullopt;
    return image_.x + analysis->get_image_pos_x(frequency_khz, zoom_factor_x_);
}

std::optional<UtcTime> ViewCoordinates::y_to_date(double y) const {
    const double line_from_top = image_.y + image_.height - y - 1;
    return geometry_.get_date(line_from_top, zoom_factor_y_);
}

std::optional<double> ViewCoordinates::date_to_y(UtcTime date) const {
    const auto line_from_top = geometry_.get_image_pos_y(date, zoom_factor_y_);
    if (!line_from_top) return std::nullopt;
    return image_.y + image_.height - static_cast<double>(*line_from_top) - 1;
}

double frequency_offset_to_x(double offset_hz, const CarrierViewEntry& view, int zoom_factor_x, double image_x) {
    const double columns = static_cast<double>(view.bandwidth_hz) / view.resolution_hz;
    // Truncation rounds toward the carrier: at 100 Hz bandwidth and 10 Hz resolution the centre is
    // column 5, so offsets -9 and 9 both give 5 and 25 gives 7.
    const double column = std::trunc(offset_hz / view.resolution_hz) + std::floor(columns / 2);
    return column * zoom_factor_x * CarrierViewInterface::base_zoom + image_x;
}

double x_to_frequency_offset(double x, const CarrierViewEntry& view, int zoom_factor_x, double image_x) {
    double column = (x - image_x) / (zoom_factor_x * CarrierViewInterface::base_zoom);
    // Takes off the same whole centre column as frequency_offset_to_x, so an odd column count does
    // not shift the result by half a bin.
    column -= std::trunc(static_cast<double>(view.bandwidth_hz) / view.resolution_hz / 2);
    return column * view.resolution_hz;
}

}  // namespace brellix::app
