#include "player/neighbour_channels.h"

#include <cmath>

namespace brellix::player {

namespace {

struct Neighbours {
    double below_hz = 0.0;
    double above_hz = 0.0;
    double width_hz = 0.0;
};

// The channels of the 9-kHz raster 531 + 9 n kHz around f: the first one not
// below f and the one before it; f on that raster has its two raster neighbours.
Neighbours nine_khz_raster_neighbours(double f_khz) {
    double above = 531.0;
    if (f_khz > 531.0) above = 531.0 + 9.0 * std::ceil((f_khz - 531.0) / 9.0);
    if (above == f_khz) return {-9000.0, 9000.0, 6000.0};
    return {(above - 9.0 - f_khz) * 1000.0, (above - f_khz) * 1000.0, 6000.0};
}

}  // namespace

std::vector<Eliminator> eliminator_list(const std::string& analysis_name, std::optional<double> channel_khz,
                                        bool left, bool right, double strength) {
    std::vector<Eliminator> list;
    if (!channel_khz || *channel_khz == 0.0) return list;
    Neighbours n;
    if (analysis_name == "analysis_9k")
        n = {-9000.0, 9000.0, 10000.0};
    else if (analysis_name == "analysis_5k")
        n = {-5000.0, 5000.0, 6000.0};
    else if (analysis_name == "analysis_10k" || analysis_name == "analysis_10k_lowres")
        n = nine_khz_raster_neighbours(*channel_khz);
    else
        return list;
    if (left) list.push_back({n.below_hz, n.width_hz, strength});
    if (right) list.push_back({n.above_hz, n.width_hz, strength});
    return list;
}

}  // namespace brellix::player
