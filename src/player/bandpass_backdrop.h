#pragma once
// What stands still behind the live spectrum of the pass-band editor: the two
// fills (pass-band area below three quarters of the height, notch strip above),
// the 1-kHz grid on the fixed base scale, seven level lines, the baseline and the
// centre line, and six frequency labels along the bottom edge whose texts follow
// the zoom and the demodulator while their places stay. Coordinates in pixels,
// upward from the bottom edge.

#include <string>
#include <vector>

namespace brellix::player {

struct ScaleLabel {
    double center_x = 0.0;  // the label is centred on this x and stands on the bottom edge
    std::string text;
};

struct BandpassBackdrop {
    double width = 0.0;
    double height = 0.0;
    double notch_strip_y = 0.0;       // the boundary between pass-band area and notch strip
    std::vector<double> grid_x;       // vertical 1-kHz lines, in pairs around the centre
    std::vector<double> level_y;      // horizontal level lines
    double baseline_y = 0.0;          // the trace's floor level
    double center_x = 0.0;            // carrier offset 0
    std::vector<ScaleLabel> labels;   // -3 … 3 steps without 0
};

// `hz_per_pixel`: the fixed base scale; `border`: the empty margin above and
// below the trace area.
BandpassBackdrop bandpass_backdrop(double width, double height, double notch_strip_y, double hz_per_pixel,
                                   double border, double displayed_db_max = 96.0);

// The six label texts at a zoom: "2.0", "-0.5", ... (every 2 kHz divided by the
// zoom); in FM every 25 kHz divided by the zoom, without trailing zeros ("6.25").
std::vector<ScaleLabel> scale_labels(double width, double hz_per_pixel, const std::string& demodulator, int zoom);

}  // namespace brellix::player
