/*
 * Writes small images to a temporary folder and reads them back, comparing size, format and bytes.
 * The failure test first stores a good file, then makes writes and reads fail and checks that they
 * report through their result and leave that file readable.
 */
#include "raster/png_io.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace brellix {
namespace {

// The sizes and formats must be compared first: std::equal reads as many bytes of `b` as `a` has.
bool same_pixels(const Image& a, const Image& b) {
    return a.width() == b.width() && a.height() == b.height() && a.format() == b.format() &&
           std::equal(a.bytes().begin(), a.bytes().end(), b.bytes().begin());
}

TEST(Png, RoundTripKeepsEveryPixelAndTheFormat) {
    test::TempDir dir;
    Image rgb(7, 3, Color{60, 60, 60});
    // The last pixel is the marked one, so swapped axes or a lost final row would show.
    rgb.set_pixel(6, 2, Color{1, 2, 3});
    Image rgba(2, 2, colors::transparent, PixelFormat::rgba);
    rgba.set_pixel(1, 0, Color{255, 0, 0, 77});
    for (const Image* image : {&rgb, &rgba}) {
        const auto path = dir / "image.png";
        ASSERT_TRUE(write_png(path, *image).ok());
        const auto back = read_png(path);
        ASSERT_TRUE(back.ok()) << back.message();
        EXPECT_TRUE(same_pixels(back.value(), *image));
    }
}

TEST(Png, FailuresAreOutcomesAndKeepTheOldFile) {
    test::TempDir dir;
    const auto path = dir / "report.png";
    ASSERT_TRUE(write_png(path, Image(1, 1, colors::white)).ok());

    EXPECT_FALSE(write_png(dir / "missing-folder" / "x.png", Image(1, 1)).ok());
    EXPECT_FALSE(write_png(path, Image(0, 4)).ok());  // nothing to write: the old file stays
    const auto kept = read_png(path);
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(kept.value().pixel(0, 0), colors::white);

    // The PNG signature is intact, so the failure has to be found in what follows it.
    test::write_file(dir / "broken.png", "\x89PNG\r\n\x1a\n not really");
    const auto broken = read_png(dir / "broken.png");
    EXPECT_FALSE(broken.ok());
    EXPECT_NE(broken.message().find("broken.png"), std::string::npos);
    EXPECT_FALSE(read_png(dir / "absent.png").ok());
}

}  // namespace
}  // namespace brellix
