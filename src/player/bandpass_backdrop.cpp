/*
 * Computes the still geometry behind the spectrum as plain numbers. bandpass_backdrop leaves
 * `labels` empty; the caller fills it from scale_labels, which can run again alone when zoom or
 * demodulator changes.
 */
#include "player/bandpass_backdrop.h"

#include <cmath>

#include "platform/number_text.h"

namespace brellix::player {

namespace {

std::string label_text(double value, bool fm) {
    if (!fm) return fixed_text(value, 1);
    std::string text = fixed_text(value, 2);
    while (!text.empty() && text.back() == '0') text.pop_back();
    // "25.00" has become "25." by now, so the point goes too.
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

}  // namespace

std::vector<ScaleLabel> scale_labels(double width, double hz_per_pixel, const std::string& demodulator, int zoom) {
    const bool fm = demodulator == "FM";
    const double step_khz = fm ? 25.0 : 2.0;
    std::vector<ScaleLabel> labels;
    for (int i : {-3, -2, -1, 1, 2, 3})
        labels.push_back({width / 2 + i * 2 * 1000 / hz_per_pixel, label_text(i * step_khz / zoom, fm)});
    return labels;
}

BandpassBackdrop bandpass_backdrop(double width, double height, double notch_strip_y, double hz_per_pixel,
                                   double border, double displayed_db_max) {
    BandpassBackdrop b;
    b.width = width;
    b.height = height;
    b.notch_strip_y = notch_strip_y;
    b.center_x = width / 2;
    const double step = 1000 / hz_per_pixel;
    // The first pair is drawn whatever the width; one exactly at the edge too.
    for (double d = step;; d += step) {
        b.grid_x.push_back(b.center_x - d);
        b.grid_x.push_back(b.center_x + d);
        // With 50 pixels per kHz and a width of 300, d runs 50, 100, 150; the last pair lies on x
        // = 0 and 300.
        if (d + step > b.center_x) break;
    }
    const double n = displayed_db_max / 12;
    const double spacing = (height - 2 * border) / (n - 1);
    for (int i = 1; i <= static_cast<int>(n) - 1; ++i) b.level_y.push_back(border + i * spacing);
    b.baseline_y = border;
    return b;
}

}  // namespace brellix::player
