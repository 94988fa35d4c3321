#pragma once
// Drawing of the overview images: frequency across (channel i owns the columns 7i
// to 7i + 6, its bar 7i + 1 .. 7i + 5 around the centre 7i + 3), time down. Each
// call draws one vertical zoom level and its two horizontally stretched copies
// (x2 and x3, bicubic); it keeps nothing and may run on any thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "model/data_container.h"
#include "raster/image.h"
#include "view/overview_colors.h"
#include "view/overview_tables.h"

namespace brellix {

// Pixel columns of one channel at horizontal zoom 1.
inline constexpr int kOverviewChannelWidth = 7;
inline constexpr Color kGapBandColor{60, 60, 60};
inline constexpr Color kHourLineColor{100, 100, 255};
inline constexpr Color kMissingRecordingColor{50, 50, 50};

// The images of one vertical zoom level, for horizontal zoom 1, 2 and 3 (or 1
// alone when the copies are left out).
struct OverviewImages {
    int zoom_y = 0;
    std::vector<Image> images;
};

// Whether the x2 and x3 copies are drawn too, or left to whoever shows the
// images (resize_width_bicubic of the x1 image gives them exactly).
enum class StretchedCopies { drawn, left_out };

// One pixel row per value row; a value row that begins a recording block is
// preceded by a (60, 60, 60) gap band of image_gap_height * zoom_y rows; a change
// of the UTC hour puts a (100, 100, 255) line into the row's own pixel row, seen
// in the separator columns. `visible`: per channel, false draws it as hidden;
// empty means every channel is shown normally. A source without rows gives
// images of no rows.
OverviewImages draw_overview_hires(std::size_t num_channels, const ValueRowSource& rows, const ColorTable& colors,
                                   int zoom_y, const std::vector<bool>& visible,
                                   StretchedCopies copies = StretchedCopies::drawn);

// The same drawing in bands, so several threads can draw one level, each into
// an image of its own: the level image's height; the pixel row where value row k
// begins (its gap band first, when it starts a block; k = the row count gives
// the height); the value rows [first, end) as the pixel rows of the level image
// from row first's top to row end's top, in an image with room for `room_rows`
// rows; and the bands stacked, top first, into the image. The top band drawn
// with room for the whole level becomes the level image: the bands below are
// copied under it, and nothing else is allocated or moved.
int hires_image_height(const ValueRowSource& rows, int zoom_y);
int hires_row_top(const ValueRowSource& rows, int zoom_y, std::size_t k);
Image draw_hires_band(const ValueRowSource& rows, const ColorTable& colors, int zoom_y, const std::vector<bool>& visible,
                      std::size_t first, std::size_t end, int width, int room_rows = 0);
Image stack_bands(std::vector<Image> bands);

// The legacy analysis: `zoom_y` pixel rows per analysis row, no gap bands; a
// change of the UTC hour gets two lines (the last pixel row of the previous row
// and the first of this one); a row whose recording file is missing gets one
// (50, 50, 50) line.
OverviewImages draw_overview_lowres(const AnalysisInfo10K& analysis, const DataContainer& data_container,
                                    ValueScale scale, const ColorTable& colors, int zoom_y,
                                    const std::vector<bool>& visible,
                                    StretchedCopies copies = StretchedCopies::drawn);

// Hour of the day (0..23) of a UTC time.
int utc_hour_of_day(UtcTime t);

}  // namespace brellix
