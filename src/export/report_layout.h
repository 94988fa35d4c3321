#pragma once
// Page arithmetic of the exported images: the data area in the middle (seven
// pixels per channel, one row per drawn row plus the gap bands), 70-pixel time
// strips on both sides, 20-pixel bands above and below, the average columns at
// the right; the header's title placement and the legends' tick columns.

#include <cstddef>
#include <string>
#include <vector>

namespace brellix {

inline constexpr int kDataStartX = 70;
inline constexpr int kDataStartY = 40;
inline constexpr int kChannelWidth = 7;
inline constexpr int kChannelCentre = 3;
inline constexpr int kTimeStripWidth = 70;
inline constexpr int kBandHeight = 20;

struct PageGeometry {
    int analysis_width = 0;         // 7 per channel
    int analysis_height = 0;        // rows plus gap rows
    int averages_column_width = 0;  // 0, 12, 23 or 34
    int image_width = 0;
    int image_height = 0;

    // Top row of the footer band.
    int footer_top() const { return analysis_height + 60; }
    // First pixel column of the average columns.
    int averages_x() const { return analysis_width + 140; }
};

PageGeometry page_geometry(std::size_t num_channels, std::size_t num_rows, std::size_t num_gaps,
                           int averages_column_width);

// Left end of the centred header title: centred on 35 + aw/2 but at least 20
// columns right of the analysis line. Widths are whole pixels (rounded up).
double title_offset_x(int analysis_width, int title_width, int info_width);

// "Night 12 - 2024-05-02", or the date alone without a title.
std::string report_title(const std::string& title, const std::string& end_date);

// Columns (0 to 199) of the contrast legend's ramp that get a tick: one each time
// the ramp reaches the next multiple of 6 dB.
std::vector<int> contrast_legend_ticks(double db_min, double db_max);

// Columns (0 to 255) of the noise legend's ramp that get a tick, every 6 dB on the
// levels shifted by +130 dB.
std::vector<int> noise_legend_ticks(double noise_min, double noise_max);

}  // namespace brellix
