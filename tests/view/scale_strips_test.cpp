#include "view/scale_strips.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "support/fake_text_renderer.h"
#include "view/view_fixtures.h"

namespace brellix {
namespace {

using test::at;
using test::PixelCheck;
constexpr Color W = colors::white;
constexpr Color G = kScaleBackground;
constexpr Color R = colors::red;

const test::FakeTextRenderer kFont;

void expect_pixels(const Image& image, const std::vector<PixelCheck>& checks, const char* what) {
    for (const auto& c : checks)
        EXPECT_EQ(image.pixel(c.x, c.y), c.color) << what << " at (" << c.x << ", " << c.y << ")";
}

// Columns x .. x + n - 1 at rows y0 .. y1 in one colour.
std::vector<PixelCheck> column_run(int x, int n, int y0, int y1, Color color) {
    std::vector<PixelCheck> checks;
    for (int o = 0; o < n; ++o)
        for (int y = y0; y <= y1; ++y) checks.push_back({x + o, y, color});
    return checks;
}

Image f10k(StripSide side, int zoom, std::vector<double> bookmarks = {}, int height = 30) {
    return create_scale_tb(FrequencyRaster::f10k, side, height, zoom, 122, 500, 1710, bookmarks, kFont);
}

TEST(FrequencyStrip, TenKilohertzLabelsAndTicksFaceTheImage) {
    const Image top = f10k(StripSide::top, 1);
    EXPECT_EQ(top.width(), 132 * 7);
    EXPECT_EQ(top.height(), 30);
    auto checks = column_run(3, 1, 0, 29, W);          // 500 kHz label line
    for (const auto& c : column_run(10, 1, 25, 28, W)) checks.push_back(c);  // 510 short tick
    for (const auto& c : column_run(38, 1, 21, 29, W)) checks.push_back(c);  // 550 long tick
    checks.insert(checks.end(), {{5, 0, W}, {4, 0, G}, {10, 24, G}, {10, 29, G}, {38, 20, G}, {12, 25, G}});
    expect_pixels(top, checks, "top");

    const Image bottom = f10k(StripSide::bottom, 1);
    checks = column_run(3, 1, 0, 29, W);
    for (const auto& c : column_run(10, 1, 1, 4, W)) checks.push_back(c);
    for (const auto& c : column_run(38, 1, 0, 8, W)) checks.push_back(c);
    checks.insert(checks.end(), {{5, 18, W}, {5, 17, G}, {10, 0, G}, {10, 5, G}, {38, 9, G}});
    expect_pixels(bottom, checks, "bottom");

    const Image report = create_scale_tb(FrequencyRaster::f10k, StripSide::bottom, 20, 1, 122, 500, 1710, {}, kFont);
    EXPECT_EQ(report.pixel(5, 8), W);  // the exporter's 20-px strip: labels on row 8
    EXPECT_EQ(report.pixel(5, 7), G);
}

// A range at the top of the type's values, or wider than the strip: the loop
// ends, and the last channel of the largest frequency a data file may hold is
// labelled like any other.
TEST(FrequencyStrip, RangesAtTheTypesLimitEnd) {
    constexpr long long top = std::numeric_limits<long long>::max();
    for (const FrequencyRaster raster : {FrequencyRaster::f10k, FrequencyRaster::f9k, FrequencyRaster::f5k,
                                         FrequencyRaster::f1k, FrequencyRaster::ffm}) {
        // (The 9 kHz raster's label rule looks one hundred above a label.)
        if (raster != FrequencyRaster::f9k) {
            const Image strip = create_scale_tb(raster, StripSide::top, 30, 1, 161, top - 160, top, {}, kFont);
            EXPECT_EQ(strip.width(), 171 * 7);
        }
        const Image wide = create_scale_tb(raster, StripSide::top, 30, 1, 2, std::numeric_limits<long long>::min(), top, {}, kFont);
        EXPECT_EQ(wide.width(), 12 * 7);
    }
    const Image last = create_scale_tb(FrequencyRaster::f1k, StripSide::top, 30, 1, 1, 10'000'000, 10'000'000, {}, kFont);
    EXPECT_EQ(last.pixel(3, 0), W);  // 10000000 kHz: a label line
}

TEST(FrequencyStrip, ZoomWidensMarksAndShiftsLabels) {
    const Image zoom2 = f10k(StripSide::top, 2);
    EXPECT_EQ(zoom2.width(), 132 * 14);
    auto checks = column_run(6, 2, 0, 29, W);           // 500 label line in columns 6 and 7
    for (const auto& c : column_run(20, 2, 25, 28, W)) checks.push_back(c);  // 510: 14 + 6, 14 + 7
    checks.insert(checks.end(), {{9, 0, W}, {8, 0, G}, {5, 10, G}, {22, 26, G}});
    expect_pixels(zoom2, checks, "zoom 2");

    const Image zoom3 = f10k(StripSide::top, 3);
    checks = column_run(30, 3, 25, 28, W);              // 510: 21 + 9 .. 21 + 11
    checks.insert(checks.end(), {{29, 26, G}, {33, 26, G}});
    expect_pixels(zoom3, checks, "zoom 3");
}

TEST(FrequencyStrip, BookmarksAreRedBehindTheMarkTowardsTheImage) {
    // 510 kHz (x = 10) and 700 kHz (x = 143, a label); 2000 kHz lies off the raster.
    const Image top = f10k(StripSide::top, 1, {510, 700, 2000});
    auto checks = column_run(7, 3, 15, 29, R);
    for (const auto& c : column_run(11, 3, 15, 29, R)) checks.push_back(c);
    for (const auto& c : column_run(10, 1, 25, 28, W)) checks.push_back(c);  // the tick stays on the red
    checks.insert(checks.end(), {{10, 29, R}, {10, 15, R}, {10, 14, G}, {6, 20, G}, {14, 20, G}, {143, 20, W}, {140, 20, R}});
    expect_pixels(top, checks, "top bookmark");

    const Image bottom = f10k(StripSide::bottom, 1, {510});
    checks = column_run(7, 3, 0, 15, R);
    checks.insert(checks.end(), {{7, 16, G}, {10, 0, R}, {10, 1, W}});
    expect_pixels(bottom, checks, "bottom bookmark");

    const Image zoom2 = f10k(StripSide::top, 2, {510});  // x = 20: columns 16 .. 25
    expect_pixels(zoom2, {{16, 20, R}, {25, 20, R}, {15, 20, G}, {26, 20, G}}, "zoom 2 bookmark");

    int red = 0;
    const Image none = f10k(StripSide::top, 1, {2000});
    for (int y = 0; y < none.height(); ++y)
        for (int x = 0; x < none.width(); ++x) red += none.pixel(x, y) == R;
    EXPECT_EQ(red, 0);
}

// Slot columns of the strip that carry a label line (row 15 white), a long tick
// (row 29 white) or a short tick (row 28 only), for a "top" strip at zoom 1.
struct Marks {
    std::vector<long long> labels, long_ticks, short_ticks;
};
Marks marks_of(const Image& strip, long long khz_first, long long khz_last, long long step) {
    Marks m;
    for (long long khz = khz_first; khz <= khz_last; khz += step) {
        const int x = static_cast<int>((khz - khz_first) / step * 7 + 3);
        if (strip.pixel(x, 15) == W) m.labels.push_back(khz);
        else if (strip.pixel(x, 29) == W) m.long_ticks.push_back(khz);
        else if (strip.pixel(x, 28) == W) m.short_ticks.push_back(khz);
    }
    return m;
}

TEST(FrequencyStrip, EveryRasterPicksItsOwnLabelsAndTicks) {
    const Image f9k = create_scale_tb(FrequencyRaster::f9k, StripSide::top, 30, 1, 131, 531, 1701, {}, kFont);
    const Marks m9 = marks_of(f9k, 531, 1701, 9);
    EXPECT_EQ(m9.labels, (std::vector<long long>{531, 603, 702, 801, 900, 1008, 1107, 1206, 1305, 1404, 1503, 1602, 1701}));
    EXPECT_EQ(m9.long_ticks, (std::vector<long long>{558, 657, 756, 855, 954, 1053, 1152, 1251, 1350, 1458, 1557, 1656}));
    EXPECT_EQ(m9.short_ticks.size(), 131u - 13u - 12u);

    const Image f9k_594 = create_scale_tb(FrequencyRaster::f9k, StripSide::top, 30, 1, 10, 594, 675, {}, kFont);
    EXPECT_EQ(marks_of(f9k_594, 594, 675, 9).labels, (std::vector<long long>{594, 603}));

    const Image f5k = create_scale_tb(FrequencyRaster::f5k, StripSide::top, 30, 1, 21, 500, 600, {}, kFont);
    const Marks m5 = marks_of(f5k, 500, 600, 5);
    EXPECT_EQ(m5.labels, (std::vector<long long>{500, 600}));
    EXPECT_EQ(m5.long_ticks, (std::vector<long long>{550}));
    EXPECT_EQ(m5.short_ticks.size(), 8u);  // 510 .. 590 but 550; 505, 515, ... get nothing

    const Image f1k = create_scale_tb(FrequencyRaster::f1k, StripSide::top, 30, 1, 101, 5900, 6000, {}, kFont);
    const Marks m1 = marks_of(f1k, 5900, 6000, 1);
    EXPECT_EQ(m1.labels, (std::vector<long long>{5900, 5950, 6000}));  // 350 px apart
    EXPECT_EQ(m1.long_ticks, (std::vector<long long>{5910, 5920, 5930, 5940, 5960, 5970, 5980, 5990}));
    EXPECT_EQ(m1.short_ticks, (std::vector<long long>{5905, 5915, 5925, 5935, 5945, 5955, 5965, 5975, 5985, 5995}));

    const std::vector<double> off_grid = {88050.0};
    const Image ffm = create_scale_tb(FrequencyRaster::ffm, StripSide::top, 30, 1, 206, 87500, 108000, off_grid, kFont);
    const Marks mf = marks_of(ffm, 87500, 108000, 100);
    EXPECT_EQ(mf.labels.front(), 88000);
    EXPECT_EQ(mf.long_ticks.front(), 87500);
    EXPECT_EQ(mf.long_ticks[1], 88500);
    EXPECT_EQ(mf.short_ticks.front(), 87600);
    // "88 MHz": six characters from x + 2 (fake glyphs: five boxes and a blank).
    const int x88 = 5 * 7 + 3;
    expect_pixels(ffm, {{x88 + 2, 0, W}, {x88 + 2 + 12, 0, G}, {x88 + 2 + 18, 0, W}}, "88 MHz");
    int red = 0;
    for (int x = 0; x < ffm.width(); ++x) red += ffm.pixel(x, 29) == R;
    EXPECT_EQ(red, 0);  // a bookmark off the 100-kHz grid is not visited

    const Image empty = create_scale_tb(FrequencyRaster::f10k, StripSide::top, 30, 1, 5, 600, 500, {}, kFont);
    EXPECT_EQ(empty.width(), 15 * 7);
    EXPECT_EQ(test::full_rows(empty, G).size(), 30u);
}

// Dates `step` apart from `first`.
std::vector<UtcTime> dates(UtcTime first, int count, std::chrono::microseconds step) {
    std::vector<UtcTime> list;
    for (int k = 0; k < count; ++k) list.push_back(first + k * step);
    return list;
}

TEST(TimeStrip, TickRateFollowsTheLineDensity) {
    using std::chrono::seconds;
    // 301 rows over exactly ten hours: about 30 lines per hour gives hourly ticks
    // from the first new hour, 60 (zoom 2) half-hourly ticks from the first row.
    const auto ten_hours = dates(at(0, 0), 301, seconds(120));
    std::vector<int> hourly, half_hourly;
    for (int h = 1; h <= 10; ++h) hourly.push_back(30 * h);
    for (int k = 0; k <= 20; ++k) half_hourly.push_back(30 * k);
    EXPECT_EQ(test::full_rows(create_scale_lr(StripSide::left, 50, 1, ten_hours, {}, kFont), W), hourly);
    const Image zoomed = create_scale_lr(StripSide::left, 50, 2, ten_hours, {}, kFont);
    EXPECT_EQ(zoomed.height(), 602);
    EXPECT_EQ(test::full_rows(zoomed, W), half_hourly);

    // Under 30 lines per hour: every 120 minutes, anchored on an even hour.
    const auto sparse = dates(at(0, 30), 291, seconds(124));
    const auto ticks = test::full_rows(create_scale_lr(StripSide::left, 50, 1, sparse, {}, kFont), W);
    ASSERT_GE(ticks.size(), 2u);
    EXPECT_EQ(civil_from_utc(sparse[static_cast<std::size_t>(ticks[0])]).hour, 2);
    EXPECT_EQ(civil_from_utc(sparse[static_cast<std::size_t>(ticks[1])]).hour, 4);
}

TEST(TimeStrip, ShortStripsAndDegenerateListsStayPlain) {
    const TimeMarks marks{at(0, 0), at(23, 0)};
    EXPECT_EQ(create_scale_lr(StripSide::left, 50, 1, {}, marks, kFont).height(), 0);
    const auto short_list = dates(at(10, 0), 29, std::chrono::minutes(1));
    const Image plain = create_scale_lr(StripSide::left, 50, 1, short_list, marks, kFont);
    EXPECT_EQ(test::full_rows(plain, G).size(), 29u);
    EXPECT_FALSE(test::full_rows(create_scale_lr(StripSide::left, 50, 1, dates(at(10, 0), 30, std::chrono::minutes(1)), {}, kFont), W).empty());
    // Backwards dates: the slowest rate, no hang. Equal dates: one tick, at the first row.
    const auto backwards = dates(at(12, 0), 40, -std::chrono::minutes(1));
    EXPECT_EQ(create_scale_lr(StripSide::left, 50, 1, backwards, {}, kFont).height(), 40);
    const std::vector<UtcTime> same(40, at(9, 30, 5));
    EXPECT_EQ(test::full_rows(create_scale_lr(StripSide::left, 50, 1, same, {}, kFont), W), std::vector<int>{0});
}

TEST(TimeStrip, TicksKeepTheirGridAndLabelTheRowsOwnTime) {
    // Every 2 minutes from 10:00 at 12 lines per entry: 360 lines per hour, 5-minute ticks.
    const auto list = dates(at(10, 0), 30, std::chrono::minutes(2));
    const Image strip = create_scale_lr(StripSide::right, 40, 12, list, {}, kFont);
    const auto ticks = test::full_rows(strip, W);
    std::vector<int> expected;
    for (const int minute : {0, 6, 10, 16, 20, 26, 30, 36, 40, 46, 50, 56})
        expected.push_back(minute / 2 * 12);
    EXPECT_EQ(ticks, expected);
    // "right": labels 8 px from the image; "10:06" is five glyphs.
    expect_pixels(strip, {{8, 37, W}, {7, 37, G}, {8 + 24, 37, W}, {8 + 30, 37, G}}, "label at 10:06");

    // A left strip right-aligns its labels 8 px before the image.
    const Image left = create_scale_lr(StripSide::left, 40, 12, list, {}, kFont);
    expect_pixels(left, {{40 - 30 - 8, 1, W}, {40 - 30 - 9, 1, G}, {40 - 8 - 1 - 1, 1, W}, {40 - 8, 1, G}}, "left label");

    // Hourly ticks after a new hour; the label shows minute 00 of the row's hour.
    const auto hours = dates(at(3, 10, 40), 48, std::chrono::seconds(160));  // 3:10:40 .. 5:16:00
    const Image hourly = create_scale_lr(StripSide::right, 40, 2, hours, {}, kFont);
    // The first new hour is the row of 4:01:20, so the grid runs 4:01, 5:01: the
    // second tick is on 5:02:40, not on 5:00:00; both are labelled with minute 00.
    EXPECT_EQ(test::full_rows(hourly, W), (std::vector<int>{2 * 19, 2 * 42}));
}

TEST(TimeStrip, AGapGivesOneTickThenTheGridGoesOn) {
    // 5-minute ticks; a gap from 10:20 to 10:47 passes five tick times, then the
    // grid goes on at 10:50 (row of 10:51), 10:55, 11:00 (row of 11:01) ...
    auto list = dates(at(10, 0), 11, std::chrono::minutes(2));
    const auto after = dates(at(10, 47), 20, std::chrono::minutes(2));
    list.insert(list.end(), after.begin(), after.end());
    const Image strip = create_scale_lr(StripSide::left, 40, 17, list, {}, kFont);
    std::vector<int> expected;
    for (const int k : {0, 3, 5, 8, 10, 11, 13, 15, 18, 20, 23, 25, 28, 30}) expected.push_back(k * 17);
    EXPECT_EQ(test::full_rows(strip, W), expected);
}

TEST(TimeStrip, MarkedRowsGetARedBarOnTheOuterEdge) {
    const auto list = dates(at(10, 0, 30), 40, std::chrono::minutes(1));
    const TimeMarks marks{at(10, 5, 30), at(10, 7)};  // entries 5 and 6; the start bound is inclusive
    const Image left = create_scale_lr(StripSide::left, 50, 3, list, marks, kFont);
    expect_pixels(left, {{0, 15, R}, {3, 17, R}, {3, 20, R}, {4, 15, G}, {0, 14, G}, {0, 21, G}}, "left bar");
    const Image right = create_scale_lr(StripSide::right, 50, 3, list, marks, kFont);
    expect_pixels(right, {{46, 16, R}, {49, 16, R}, {45, 16, G}}, "right bar");
    const TimeMarks reversed{at(10, 7), at(10, 5)};
    const Image none = create_scale_lr(StripSide::left, 50, 3, list, reversed, kFont);
    EXPECT_EQ(none.pixel(0, 15), G);
}

TEST(CarrierStrip, OffsetLabelsTicksAndTheChannelLine) {
    const Image top = create_carrier_scale_tb(StripSide::top, 30, 2, 100, 1.0, kFont);
    EXPECT_EQ(top.width(), 200);
    std::vector<PixelCheck> checks;
    for (const int x : {20, 60, 99, 100, 101, 140, 180})
        for (const auto& c : column_run(x, 1, 0, 29, W)) checks.push_back(c);
    for (const auto& c : column_run(0, 1, 21, 29, W)) checks.push_back(c);   // -50 Hz: long tick
    for (const auto& c : column_run(10, 1, 25, 28, W)) checks.push_back(c);  // -45 Hz: short tick
    checks.insert(checks.end(), {{0, 20, G}, {10, 29, G}, {23, 0, W}, {22, 0, G}, {98, 15, G}, {103, 5, W}});
    expect_pixels(top, checks, "top offsets");

    const Image bottom = create_carrier_scale_tb(StripSide::bottom, 30, 4, 20, 0.1, kFont);
    EXPECT_EQ(bottom.width(), 800);
    checks = {};
    for (const int x : {0, 200, 400, 600})
        for (const auto& c : column_run(x, 1, 0, 29, W)) checks.push_back(c);
    for (const auto& c : column_run(40, 1, 1, 4, W)) checks.push_back(c);  // -9 Hz
    checks.insert(checks.end(), {{40, 0, G}, {40, 5, G}, {80, 8, G}, {205, 18, W}, {205, 17, G}});
    expect_pixels(bottom, checks, "bottom offsets");
}

TEST(CarrierStrip, TickStepsTakeTheFinerRowAtEachBound) {
    struct Case {
        double effective_resolution;
        long long small_tick, large_tick, main_tick;
    };
    for (const auto& c : std::vector<Case>{{0.025, 1, 0, 5}, {0.075, 1, 0, 5}, {0.0751, 1, 5, 10}, {0.2, 1, 5, 10},
                                           {0.5, 5, 10, 20}, {0.51, 5, 10, 50}, {2.5, 5, 10, 50}}) {
        const auto steps = carrier_tick_steps(c.effective_resolution);
        EXPECT_EQ(steps.small_tick, c.small_tick) << c.effective_resolution;
        EXPECT_EQ(steps.large_tick, c.large_tick) << c.effective_resolution;
        EXPECT_EQ(steps.main_tick, c.main_tick) << c.effective_resolution;
    }
}

TEST(CarrierStrip, TimeTicksAnchorOnMinutesOrTheFirstNewHour) {
    struct Case {
        double resolution_seconds;
        UtcTime first;
        int count;
        int zoom;
        std::vector<int> ticks;
    };
    const std::vector<Case> cases = {
        {60, at(11, 47, 30), 100, 1, {13, 43, 73}},
        {60, at(11, 47, 30), 50, 2, {26, 56, 86}},
        {60, at(11, 47, 30), 20, 3, {9, 39}},
        {300, at(9, 52), 60, 1, {2, 50}},
        {300, at(9, 52), 30, 3, {6, 42, 78}},
        {1, at(6, 59, 58), 130, 1, {0, 60, 120}},
        {7200, at(0, 0), 40, 1, {}},  // over an hour per line: no ticks, no hang
    };
    for (const auto& c : cases) {
        const auto list = dates(c.first, c.count, std::chrono::microseconds(static_cast<long long>(c.resolution_seconds * 1e6)));
        const Image strip = create_carrier_scale_lr(50, c.zoom, c.resolution_seconds, list, kFont);
        EXPECT_EQ(strip.height(), c.count * c.zoom);
        EXPECT_EQ(test::full_rows(strip, W), c.ticks) << c.resolution_seconds << " s, zoom " << c.zoom;
    }
    // The label of 6:59 starts with a blank: no glyph at x = 2, the "6" at x = 8.
    const auto list = dates(at(6, 59, 58), 130, std::chrono::seconds(1));
    const Image strip = create_carrier_scale_lr(50, 1, 1, list, kFont);
    expect_pixels(strip, {{2, 1, G}, {8, 1, W}}, "padded hour");
    EXPECT_EQ(carrier_time_label(at(7, 5)), " 7:05");
    EXPECT_EQ(carrier_time_label(at(13, 5, 59)), "13:05");
    EXPECT_EQ(time_label(at(4, 0, 40)), "4:00");
}

}  // namespace
}  // namespace brellix
