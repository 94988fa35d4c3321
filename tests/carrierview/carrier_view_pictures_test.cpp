#include "carrierview/carrier_view_pictures.h"

#include <gtest/gtest.h>

namespace brellix::carrierview {
namespace {

std::vector<UtcTime> at_hours(std::initializer_list<int> hours) {
    std::vector<UtcTime> dates;
    int minute = 0;
    for (const int hour : hours) dates.push_back(utc_time(2024, 1, 15, 0, 0) + std::chrono::hours(hour) + std::chrono::minutes(minute++));
    return dates;
}

TEST(CarrierViewPictures, HourLinesFromTheThirdRowOn) {
    EXPECT_EQ(hour_line_rows(at_hours({17, 17, 18, 19})), (std::vector<int>{2, 3}));
    EXPECT_TRUE(hour_line_rows(at_hours({17, 18, 18})).empty());
    EXPECT_TRUE(hour_line_rows(at_hours({17})).empty());
    EXPECT_TRUE(hour_line_rows(at_hours({17, 18})).empty());
    // Only the hour field counts: 24 hours apart is no change, 25 hours is.
    const UtcTime t = utc_time(2024, 1, 15, 17, 0);
    using std::chrono::hours;
    EXPECT_TRUE(hour_line_rows(std::vector<UtcTime>{t, t + std::chrono::minutes(1), t + hours(24)}).empty());
    EXPECT_EQ(hour_line_rows(std::vector<UtcTime>{t, t + std::chrono::minutes(1), t + hours(25)}), (std::vector<int>{2}));
}

TEST(CarrierViewPictures, SpectrumOverBlackWithBlueHourLines) {
    // Four rows of eight bins as the colour rule makes them: opaque orange on the
    // left half, orange of alpha 0 on the right.
    Image master(8, 4, Color{255, 144, 63, 0}, PixelFormat::rgba);
    master.fill_rect(0, 0, 3, 3, Color{255, 144, 63, 255});
    const auto dates = at_hours({17, 17, 18, 19});
    for (const int zoom_y : {1, 3}) {
        const Image picture = carrier_view_picture(master, dates, 2, zoom_y);
        ASSERT_EQ(picture.format(), PixelFormat::rgb);
        ASSERT_EQ(picture.width(), 16);
        ASSERT_EQ(picture.height(), 4 * zoom_y);
        for (int y = 0; y < picture.height(); ++y) {
            const bool line = y == 2 * zoom_y || y == 3 * zoom_y;
            // The opaque spectrum hides the line; where it is transparent the line or black shows.
            EXPECT_EQ(picture.pixel(2, y), (Color{255, 144, 63})) << zoom_y << " " << y;
            EXPECT_EQ(picture.pixel(13, y), (line ? Color{100, 100, 255} : Color{0, 0, 0})) << zoom_y << " " << y;
        }
    }
}

TEST(CarrierViewPictures, OnlyTheLevelAskedForIsMadeAndTheTopRowIsTheEarliest) {
    Image master(3, 2, colors::transparent, PixelFormat::rgba);
    for (int x = 0; x < 3; ++x) master.set_pixel(x, 0, Color{255, 255, 255, 255});
    CarrierViewPictures pictures(std::move(master), at_hours({18, 18}), 2);
    EXPECT_FALSE(pictures.has_level(2));
    EXPECT_EQ(pictures.level_bytes(2), 6u * 4u * 3u);
    const SharedImage level = pictures.level(2);
    EXPECT_TRUE(pictures.has_level(2));
    EXPECT_FALSE(pictures.has_level(1));
    EXPECT_EQ(pictures.level(2), level);
    ASSERT_EQ(level->width(), 6);
    ASSERT_EQ(level->height(), 4);
    EXPECT_EQ(level->pixel(2, 0), colors::white);
    EXPECT_EQ(level->pixel(2, 3), colors::black);
}

}  // namespace
}  // namespace brellix::carrierview
