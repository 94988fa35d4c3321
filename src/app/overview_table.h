#pragma once
// The images the analysis view shows, by zoom pair, and where the image sits in
// the view. An entry is an image of its own or the x1 image of its vertical
// level, stretched across by a whole factor when it is shown: the stretched
// levels are never drawn in full, only the part on screen is made from x1.

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "app/window_constants.h"
#include "app/zoom_levels.h"
#include "view/image_maker.h"

namespace brellix::app {

// What one zoom pair shows: `image` stretched across `stretch` times.
struct OverviewSource {
    SharedImage image;
    int stretch = 1;

    int width() const { return image ? image->width() * stretch : 0; }
    int height() const { return image ? image->height() : 0; }
    friend bool operator==(const OverviewSource&, const OverviewSource&) = default;
};

class OverviewTable {
public:
    OverviewTable() = default;
    OverviewTable(OverviewImageTable images, std::vector<int> levels_x, std::vector<int> levels_y);

    // Adds images that have arrived (an entry already held is kept).
    void add(const OverviewImageTable& images);
    // The pair's own image, else its level's x1 image stretched by the pair's
    // horizontal factor; none when the level has not arrived.
    std::optional<OverviewSource> at(int zoom_factor_x, int zoom_factor_y) const;
    // Every pair of the listed levels can be shown.
    bool complete() const;

    const std::vector<int>& levels_x() const { return levels_x_; }
    const std::vector<int>& levels_y() const { return levels_y_; }

private:
    OverviewImageTable images_;
    std::vector<int> levels_x_;
    std::vector<int> levels_y_;
};

// The vertical factor taken after a load: the first level (ascending list) whose
// image has at least half the window's minimum height in lines, else the last.
template <typename LineCount>
int zoom_factor_y_after_load(const std::vector<int>& levels_y, LineCount&& num_lines) {
    int chosen = levels_y.empty() ? 1 : levels_y.back();
    for (const int level : levels_y) {
        if (num_lines(level) >= minimum_height / 2) return level;
    }
    return chosen;
}

// Image and view sizes in pixels.
struct PixelSize {
    int width = 0;
    int height = 0;
};

// Positions of the image's lower-left corner in the view, y upward.
struct ImagePosition {
    int x = 0;
    int y = 0;
    friend bool operator==(const ImagePosition&, const ImagePosition&) = default;
};

// The image's first place: its top edge (earliest line) at the top of the view,
// its left edge at the left (overview) or centred across (carrier view, halves
// truncated toward zero).
ImagePosition home_position(OverviewMode mode, PixelSize view, PixelSize image);

// Keeps at least `border` pixels of the image inside the view on each axis; when
// the two limits of an axis conflict (a small view), the far one wins.
inline constexpr int kImageBorder = 100;
ImagePosition clamp_image_position(ImagePosition position, PixelSize view, PixelSize image);

}  // namespace brellix::app
