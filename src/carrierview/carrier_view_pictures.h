#pragma once
// The pictures a stored carrier view is shown with: the master image stretched by
// the zoom factors with a bicubic kernel, laid by its alpha over a black ground
// that carries a blue line on the first pixel row of every line whose UTC hour
// differs from the line before it (from the third line on), and made opaque RGB.
//
// Only what is shown is made: the picture of one vertical zoom factor at the base
// frequency zoom; the window stretches it across for the higher horizontal
// factors, and makes another vertical factor when the user zooms to it.

#include <map>
#include <memory>
#include <span>
#include <vector>

#include "platform/utc_time.h"
#include "raster/image.h"
#include "view/image_maker.h"

namespace brellix::carrierview {

inline constexpr Color kHourLineColor{100, 100, 255, 255};

// Rows (0-based) that carry an hour line.
std::vector<int> hour_line_rows(std::span<const UtcTime> date_list);

// The picture of the zoom pair of an RGBA master image: width W × zoom_x, height
// H × zoom_y, RGB.
Image carrier_view_picture(const Image& master_image, std::span<const UtcTime> date_list, int zoom_x, int zoom_y);

// The pictures of one opened view, made on demand and kept.
class CarrierViewPictures {
public:
    CarrierViewPictures(Image master_image, std::vector<UtcTime> date_list, int base_frequency_zoom);

    int base_frequency_zoom() const { return base_frequency_zoom_; }
    // The picture at horizontal zoom 1 (the base zoom across) and vertical `zoom_y`.
    SharedImage level(int zoom_y);
    bool has_level(int zoom_y) const { return levels_.contains(zoom_y); }
    // Bytes of a picture of the vertical factor, before it is made.
    std::size_t level_bytes(int zoom_y) const;

private:
    Image master_;
    std::vector<UtcTime> date_list_;
    int base_frequency_zoom_;
    std::map<int, SharedImage> levels_;
};

}  // namespace brellix::carrierview
