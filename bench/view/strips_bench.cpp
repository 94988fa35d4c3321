// The scale strips of the widest zoom of a 12-hour, 119-channel analysis (one row
// per 7.5 s, two recording gaps), drawn with the program font, beside the time to
// allocate and clear an image of the same size. The strips should cost a small
// multiple of that.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "raster/image.h"
#include "view/analysis_interface.h"

namespace {

using namespace brellix;
using Clock = std::chrono::steady_clock;

// Median seconds of `runs` calls.
double median_seconds(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    // Sorting makes the middle element the median, so a few slow runs don't shift the result. With
    // 51 runs that is index 25. `runs` must be at least 1, as an empty list has no middle element.
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::shared_ptr<DataContainer> twelve_hours() {
    auto dc = std::make_shared<DataContainer>();
    AnalysisInfo10K& a = dc->analysis_10k;
    a.khz_first = 530;
    // Both ends count: 530 to 1710 kHz in steps of 10 gives 119 channels, the length of the
    // vectors appended per row.
    a.khz_last = 530 + 118 * 10;
    a.num_channels = 119;
    const UtcTime begin = utc_time(2024, 1, 12, 18, 0, 3);
    // Doubling first keeps 7.5 s in whole numbers: 86400 / 15 = 5760 rows.
    const int rows = 12 * 3600 * 2 / 15;
    // The gaps add up: row 4000 starts 30000 s + 600 s + 900 s = 31500 s after `begin`. The flag
    // is set on just the two rows where the time jumps.
    for (int k = 0; k < rows; ++k)
        a.append_data(begin + std::chrono::milliseconds(7500LL * k + (k >= 2000 ? 600000 : 0) + (k >= 4000 ? 900000 : 0)),
                      k == 2000 || k == 4000, std::vector<float>(119, -80.0f), std::vector<float>(119, -100.0f));
    dc->append_file("a.wav", begin, 1);
    // The last row lies about 12 h 25 min after `begin`, so 13 hours is past all data.
    dc->append_file(std::nullopt, begin + std::chrono::hours(13), 0);
    return dc;
}

void report(const char* what, int width, int height, double strip_seconds) {
    const double clear_seconds = median_seconds(51, [&] {
        // Constructed inside the timed call, so allocation and release both count. Reading a pixel
        // back gives the cleared memory a use.
        Image image(width, height, kScaleBackground);
        if (image.pixel(0, 0) != kScaleBackground) std::printf("?");
    });
    std::printf("%-34s %5d x %-5d  %8.1f us   allocate+clear %7.1f us   ratio %5.1f\n", what, width, height,
                strip_seconds * 1e6, clear_seconds * 1e6, strip_seconds / clear_seconds);
}

}  // namespace

int main() {
    const ScaleFont font = open_scale_font();
    // A missing font doesn't stop the run, but the times then leave out label drawing.
    if (!font.error.empty()) std::printf("no font, drawing without labels: %s\n", font.error.c_str());
    const auto geometry = create_interface("analysis_10k", twelve_hours(), font.renderer);
    const std::vector<double> bookmarks = {990, 1200, 1500};
    const TimeMarks marks{geometry->date_list()[100], geometry->date_list()[900]};

    // Declared outside the timed calls so the last image drawn can still give its size to
    // `report`.
    Image top, left;
    const double top_seconds = median_seconds(51, [&] { top = geometry->get_scale_top_bottom(StripSide::top, 30, 3, bookmarks); });
    report("frequency strip, zoom x 3", top.width(), top.height(), top_seconds);
    const double left_seconds = median_seconds(21, [&] { left = geometry->get_scale_left_right(StripSide::left, 50, 8, marks); });
    report("time strip, level 8 (every row)", left.width(), left.height(), left_seconds);
    return 0;
}
