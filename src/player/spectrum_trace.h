#pragma once
// The live audio spectrum behind the pass band: each new spectrum is smoothed
// into the kept one (13 parts old, 1 part new) with peaks followed at once, a
// floor level follows the lowest value slowly and lies on the baseline, and the
// values become one point per pixel column (spread out at zoom 2 and 4). On the
// same beat the hint overlay fades in while the pointer is over the editor and
// out after it has left.

#include <span>
#include <vector>

namespace brellix::player {

struct TracePoint {
    double x = 0.0;
    double y = 0.0;  // upward from the editor's bottom edge
};

class SpectrumTrace {
public:
    static constexpr double kDisplayedDbMax = 96.0;

    struct Area {
        double width = 0.0;
        double height = 0.0;
        double border = 0.0;  // the empty margin below the baseline and above the top line
        int zoom = 1;
    };

    // One spectrum (levels in dB, the carrier in the middle).
    void take(std::span<const double> levels_db, const Area& area);
    // A new layout: the trace shrinks to one point at the bottom centre.
    void shrink(const Area& area);
    // Another recording: the trace shrinks and the old levels' smoothing goes.
    void clear(const Area& area);

    void set_show_hints(bool show) { show_hints_ = show; }
    bool show_hints() const { return show_hints_; }

    const std::vector<TracePoint>& points() const { return points_; }
    // Counts every change of the points.
    int generation() const { return generation_; }
    double hint_opacity() const { return hint_opacity_; }
    const std::vector<double>& smoothed() const { return average_; }
    double floor_db() const { return floor_db_; }

private:
    void fade_hints();

    std::vector<double> average_;
    double floor_db_ = 0.0;
    std::vector<TracePoint> points_;
    bool show_hints_ = false;
    double hint_opacity_ = 0.0;
    int generation_ = 0;
};

}  // namespace brellix::player
