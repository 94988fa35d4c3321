#pragma once
// The horizontal and vertical zoom factors of the overview image on show and the
// lists of factors images exist for, and the wheel zoom that steps them while
// keeping the point under the pointer in place.

#include <utility>
#include <vector>

namespace brellix::app {

class ZoomLevels {
public:
    // Lists are ascending and hold 1. A factor missing from a new list is brought
    // back to 1 by the next zoom.
    void set_levels(std::vector<int> levels_x, std::vector<int> levels_y);
    void set_factors(int zoom_factor_x, int zoom_factor_y);

    int zoom_factor_x() const { return zoom_factor_x_; }
    int zoom_factor_y() const { return zoom_factor_y_; }
    const std::vector<int>& levels_x() const { return levels_x_; }
    const std::vector<int>& levels_y() const { return levels_y_; }

    // Steps each axis by x and y levels (-1, 0 or +1); a step past either end of
    // a list leaves that axis alone. Zooming out of both axes while the
    // horizontal factor is at its largest and the vertical level is further in
    // reduces only the vertical factor, so the way out mirrors the way in.
    void zoom(int x, int y);

private:
    std::vector<int> levels_x_{1};
    std::vector<int> levels_y_{1};
    int zoom_factor_x_ = 1;
    int zoom_factor_y_ = 1;
};

// The zoom pairs one wheel step away (over the image, a time strip or a
// frequency strip), each once, without the pair on show.
std::vector<std::pair<int, int>> neighbour_pairs(const ZoomLevels& zoom);

// Where the wheel turned: over the image, a time strip (left or right) or a
// frequency strip (top or bottom).
enum class WheelTarget { image, time_scale, frequency_scale };
// Turning down zooms in, turning up zooms out; other wheel buttons only place
// the image again.
enum class WheelTurn { down, up, other };

struct ViewPoint {
    double x = 0.0;
    double y = 0.0;
};

// Steps the factors for a wheel turn and returns the new lower-left corner of the
// image, given the pointer and the image's corner in the view (y upward), so
// that the whole unzoomed image position under the pointer stays under it.
ViewPoint wheel_zoom(ZoomLevels& zoom, WheelTarget target, WheelTurn turn, ViewPoint pointer, ViewPoint image);

}  // namespace brellix::app
