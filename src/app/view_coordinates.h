#pragma once
// Converts between positions in the image view of the main window and what the
// overview image shows there: frequency across and UTC date down, or the offset
// from the carrier in a carrier view. The view's origin is its lower-left
// corner with y growing upward, while image lines count down from the image's
// top edge. Everything that depends on the kind of analysis is asked of the
// view geometry; nothing is cached, so a converter is made for each use.

#include <optional>

#include "view/analysis_interface.h"
#include "view/carrier_view_interface.h"

namespace brellix::app {

// The image on show: its lower-left corner and its height, in view pixels.
struct ImagePlacement {
    double x = 0.0;
    double y = 0.0;
    double height = 0.0;
};

class ViewCoordinates {
public:
    ViewCoordinates(const ViewGeometry& geometry, ImagePlacement image, int zoom_factor_x, int zoom_factor_y)
        : geometry_(geometry), image_(image), zoom_factor_x_(zoom_factor_x), zoom_factor_y_(zoom_factor_y) {}

    // Frequency of the slot column under x; none off the image.
    std::optional<double> x_to_frequency(double x) const;
    // Centre of the frequency's slot column (no range test); none for a geometry
    // without a channel raster.
    std::optional<double> frequency_to_x(double frequency_khz) const;
    // Date of the image line at y; none off the image.
    std::optional<UtcTime> y_to_date(double y) const;
    // y of the date's line; an analysis clamps to its first and last lines, a
    // carrier view gives none outside its lines.
    std::optional<double> date_to_y(UtcTime date) const;

private:
    const ViewGeometry& geometry_;
    ImagePlacement image_;
    int zoom_factor_x_;
    int zoom_factor_y_;
};

// Carrier view: left edge of the column of an offset from the carrier in Hz.
// Offsets within one bin of the carrier fall into the centre column.
double frequency_offset_to_x(double offset_hz, const CarrierViewEntry& view, int zoom_factor_x, double image_x);
// Carrier view: offset from the carrier in Hz under x, with its fraction.
double x_to_frequency_offset(double x, const CarrierViewEntry& view, int zoom_factor_x, double image_x);

}  // namespace brellix::app
