/*
 * Computes page sizes, the header title's text and place, and the legend columns that get a tick.
 * The functions share no state, and each result depends on the arguments alone.
 */
#include "export/report_layout.h"

#include <cmath>

#include "platform/constants.h"
#include "platform/number_text.h"

namespace brellix {

PageGeometry page_geometry(std::size_t num_channels, std::size_t num_rows, std::size_t num_gaps,
                           int averages_column_width) {
    PageGeometry page;
    page.analysis_width = static_cast<int>(num_channels) * kChannelWidth;
    page.analysis_height = static_cast<int>(num_rows + image_gap_height * num_gaps);
    page.averages_column_width = averages_column_width;
    page.image_width = page.analysis_width + 2 * kTimeStripWidth + averages_column_width;
    page.image_height = page.analysis_height + 4 * kBandHeight;
    return page;
}

double title_offset_x(int analysis_width, int title_width, int info_width) {
    // With aw = 700 and a title of 200 this gives 285, so the title's middle is at 385; an info
    // line of 300 pushes the start to 320.
    const double centred = (analysis_width - 70 - title_width) / 2.0 + 70;
    const double beside_info = info_width + 20;
    return centred < beside_info ? beside_info : centred;
}

std::string report_title(const std::string& title, const std::string& end_date) {
    return title.empty() ? end_date : title + " - " + end_date;
}

std::vector<int> contrast_legend_ticks(double db_min, double db_max) {
    std::vector<int> ticks;
    // A range of 4 to 24 starts at 4 - 4 + 6 = 6, and the ramp gets there at column 20. A db_min
    // that is itself a multiple of 6 gets no tick.
    double next_db = db_min - floor_mod(db_min, 6.0) + 6.0;
    for (int col = 0; col < 200; ++col) {
        if (db_min + (db_max - db_min) * col / 200.0 >= next_db) {
            ticks.push_back(col);
            next_db += 6.0;
        }
    }
    return ticks;
}

std::vector<int> noise_legend_ticks(double noise_min, double noise_max) {
    std::vector<int> ticks;
    const double shifted = std::trunc(noise_min + 136.0);
    // Casting NaN or an infinity to an integer is undefined, so such a level ends here without
    // ticks.
    if (!std::isfinite(shifted)) return ticks;
    const auto first = static_cast<std::int64_t>(shifted);
    double next_db = static_cast<double>(first - floor_mod(first, std::int64_t{6}));
    for (int col = 0; col < 256; ++col) {
        const double db = noise_min + 130.0 + (noise_max - noise_min) / 256.0 * col;
        if (db >= next_db) {
            ticks.push_back(col);
            next_db += 6.0;
        }
    }
    return ticks;
}

}  // namespace brellix
