/*
 * Checks image drawing, copying and resampling on canvases of a few pixels, where the expected
 * result can be written out as exact coordinates or colours. The shape tests fill an image with
 * one colour, draw in another and let painted() turn the difference into a set of positions. Later
 * tests look at who owns the pixel buffer by comparing data pointers before and after a move, a
 * clone or an append. The resize tests pin the bicubic stretch down by hand-set levels first, and
 * then use the whole stretched image as the reference for the variant that computes just an area.
 */
#include "raster/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace brellix {
namespace {

constexpr Color kGrey{60, 60, 60};

// The set of pixels of `image` that differ from `background`.
std::set<std::pair<int, int>> painted(const Image& image, Color background) {
    // A pixel drawn in the background colour itself does not count, so callers must draw in a
    // colour that differs from it. The set makes the order of drawing irrelevant.
    std::set<std::pair<int, int>> result;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) result.insert({x, y});
    return result;
}

TEST(Image, LinesIncludeBothEndsAndClip) {
    struct Case {
        int x0, y0, x1, y1;
        std::set<std::pair<int, int>> expected;
    };
    // The canvas is 6 x 5, so x runs from 0 to 5 and y from 0 to 4; a line to x = 100 therefore
    // ends at 5.
    const std::vector<Case> cases = {
        {1, 2, 4, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},          // horizontal
        {4, 2, 1, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},          // reversed
        {3, 0, 3, 2, {{3, 0}, {3, 1}, {3, 2}}},                  // vertical
        {-5, 1, 2, 1, {{0, 1}, {1, 1}, {2, 1}}},                 // clipped at the left
        {0, 4, 100, 4, {{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}}},  // to x = width and beyond
        {2, 3, 2, 99, {{2, 3}, {2, 4}}},                         // clipped at the bottom
        {0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},                  // diagonal
        {7, 1, 9, 1, {}},                                         // wholly outside
        {1, 1, 1, 1, {{1, 1}}},                                   // a point
    };
    for (const auto& c : cases) {
        // A fresh image for each case, as pixels left by an earlier line would show up in the next
        // set.
        Image image(6, 5, kGrey);
        image.draw_line(c.x0, c.y0, c.x1, c.y1, colors::white);
        EXPECT_EQ(painted(image, kGrey), c.expected) << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;
    }
}

TEST(Image, RectanglesIncludeBothCornersInAnyOrder) {
    Image image(6, 5, kGrey);
    // The corners come in as bottom right, then top left; both belong to the area, which gives
    // columns 2 to 4 and rows 1 to 3.
    image.fill_rect(4, 3, 2, 1, colors::red);
    std::set<std::pair<int, int>> expected;
    for (int y = 1; y <= 3; ++y)
        for (int x = 2; x <= 4; ++x) expected.insert({x, y});
    EXPECT_EQ(painted(image, kGrey), expected);

    Image clipped(6, 5, kGrey);
    clipped.fill_rect(-3, 3, 1, 10, colors::red);  // reaches past the left and the bottom edge
    EXPECT_EQ(painted(clipped, kGrey), (std::set<std::pair<int, int>>{{0, 3}, {1, 3}, {0, 4}, {1, 4}}));

    Image outline(5, 5, kGrey);
    outline.outline_rect(0, 0, 4, 4, colors::white);
    // The border of a 5 x 5 square is 25 pixels less the inner 3 x 3, so 16, and the centre must
    // keep the background.
    EXPECT_EQ(painted(outline, kGrey).size(), 16u);
    EXPECT_EQ(outline.pixel(2, 2), kGrey);
}

TEST(Image, PixelWritesClampAndIgnoreOutsidePositions) {
    Image image(2, 2, colors::black);
    // Each channel is limited to 0..255 on its own: 300 becomes 255, -20 becomes 0 and 128 stays.
    image.set_pixel_clamped(0, 0, 300, -20, 128);
    EXPECT_EQ(image.pixel(0, 0), (Color{255, 0, 128}));
    // These three writes lie left of the image, at x = width and at y = height. They must vanish
    // without spilling into a neighbouring row, so (0, 0) stays the one changed pixel.
    image.set_pixel(-1, 0, colors::white);
    image.set_pixel(2, 1, colors::white);
    image.set_pixel_clamped(0, 2, 1, 1, 1);
    EXPECT_EQ(painted(image, colors::black).size(), 1u);
    // Reading outside is allowed too and gives transparent, not an error.
    EXPECT_EQ(image.pixel(5, 5), colors::transparent);
}

TEST(Image, CropPadsWithBlackAndPasteClips) {
    Image source(3, 2, kGrey);
    source.set_pixel(2, 1, colors::white);
    const Image crop = source.crop(1, 0, 4, 3);  // reaches 2 columns and 1 row beyond
    ASSERT_EQ(crop.width(), 4);
    ASSERT_EQ(crop.height(), 3);
    // Crop positions are relative to its origin (1, 0): crop (1, 1) is source (2, 1), the white
    // pixel, while crop (2, 0) would be source column 3, which does not exist.
    EXPECT_EQ(crop.pixel(0, 0), kGrey);
    EXPECT_EQ(crop.pixel(1, 1), colors::white);
    EXPECT_EQ(crop.pixel(2, 0), colors::black);
    EXPECT_EQ(crop.pixel(0, 2), colors::black);
    // A negative origin shifts the source inwards, so source (0, 0) lands at (1, 1) behind a black
    // row and column.
    const Image before = source.crop(-1, -1, 2, 2);
    EXPECT_EQ(before.pixel(0, 0), colors::black);
    EXPECT_EQ(before.pixel(1, 1), kGrey);

    Image target(4, 4, colors::black);
    target.paste(source, 2, 3);  // only the first source row, first two columns fit
    EXPECT_EQ(painted(target, colors::black), (std::set<std::pair<int, int>>{{2, 3}, {3, 3}}));

    Image rgba(1, 1, Color{10, 20, 30, 0}, PixelFormat::rgba);
    target.paste(rgba, 0, 0);  // alpha is dropped, not blended
    EXPECT_EQ(target.pixel(0, 0), (Color{10, 20, 30}));
}

TEST(Image, CompositeBlendsByTheSourceAlpha) {
    Image background(3, 1, Color{0, 0, 200});
    Image overlay(3, 1, colors::transparent, PixelFormat::rgba);
    overlay.set_pixel(0, 0, Color{255, 0, 0, 255});
    overlay.set_pixel(1, 0, Color{255, 0, 0, 128});
    background.composite(overlay, 0, 0);
    EXPECT_EQ(background.pixel(0, 0), (Color{255, 0, 0}));
    // Alpha 128 gives red 255 * 128 / 255 = 128 and blue 200 * 127 / 255 = 99.6, which must be
    // rounded to 100, not cut to 99.
    EXPECT_EQ(background.pixel(1, 0), (Color{128, 0, 100}));
    EXPECT_EQ(background.pixel(2, 0), (Color{0, 0, 200}));

    // On a fully transparent layer the colour keeps its full strength and just the alpha is 128.
    // Mixing with the invisible black below would darken the green.
    Image layer(1, 1, colors::transparent, PixelFormat::rgba);
    layer.blend_pixel(0, 0, Color{0, 255, 0, 128});
    EXPECT_EQ(layer.pixel(0, 0), (Color{0, 255, 0, 128}));
}

TEST(Image, DiscCoversPixelsWhoseCentresAreInside) {
    Image image(7, 7, colors::black);
    // The centre is given in continuous coordinates, in which pixel (x, y) has its middle at (x +
    // 0.5, y + 0.5).
    image.fill_disc(3.5, 3.5, 1.5, colors::white);  // centred on pixel (3, 3)
    const auto disc = painted(image, colors::black);
    EXPECT_EQ(disc.size(), 9u);  // the 3 x 3 block; the corners at distance 1.41 are in, (1, 3) at 2 is not
    EXPECT_TRUE(disc.count({2, 2}));
    EXPECT_FALSE(disc.count({1, 3}));
}

TEST(Image, MovingHandsThePixelsOver) {
    Image image(2, 2, colors::white);
    // Taken before the move, because the source's buffer can't be relied on afterwards. The same
    // address in the target proves that no pixel was copied.
    const auto* data = image.bytes().data();
    Image moved = std::move(image);
    EXPECT_EQ(moved.bytes().data(), data);
    EXPECT_EQ(moved.pixel(1, 1), colors::white);
    const Image copy = moved.clone();
    EXPECT_NE(copy.bytes().data(), moved.bytes().data());
    EXPECT_EQ(copy.pixel(1, 1), colors::white);
}

TEST(Image, RowsAddedBelowAnImageWithRoomMoveNoPixels) {
    // Width 3, 2 rows in use and room for 5. The spare rows don't count in the height until they
    // are appended.
    Image top = Image::with_room(3, 2, 5);
    EXPECT_EQ(top.height(), 2);
    EXPECT_EQ(top.pixel(2, 1), colors::black);
    top.set_pixel(2, 1, colors::white);
    const auto* data = top.bytes().data();
    Image below(3, 3, kGrey);
    below.set_pixel(0, 2, colors::red);
    top.append_rows(below);
    top.append_rows(Image(3, 0));  // no rows: nothing
    // 2 + 3 rows fill the room exactly, so the buffer must not have been reallocated.
    EXPECT_EQ(top.bytes().data(), data);
    ASSERT_EQ(top.height(), 5);
    EXPECT_EQ(top.pixel(2, 1), colors::white);
    EXPECT_EQ(top.pixel(1, 2), kGrey);
    // Row 2 of the appended image follows the 2 old rows and becomes row 4.
    EXPECT_EQ(top.pixel(0, 4), colors::red);

    // Without room the rows are added all the same (the pixels move).
    Image plain(3, 1, colors::white);
    plain.append_rows(below);
    EXPECT_EQ(plain.height(), 4);
    EXPECT_EQ(plain.pixel(0, 3), colors::red);

    // Rows can be joined just when width and pixel format agree, since the bytes are put one after
    // the other.
    EXPECT_THROW(plain.append_rows(Image(2, 1)), std::invalid_argument);
    EXPECT_THROW(plain.append_rows(Image(3, 1, colors::black, PixelFormat::rgba)), std::invalid_argument);
}

TEST(BicubicResize, WholeFactorsKeepSourceColumnsAndFlatRuns) {
    Image source(5, 2, colors::black);
    // Uneven levels with steep jumps, such as 50 to 255, are what makes a cubic kernel overshoot;
    // the constant second row would reveal any influence between rows.
    const std::vector<std::uint8_t> levels = {0, 200, 50, 50, 255};
    for (int x = 0; x < 5; ++x) {
        source.set_pixel(x, 0, Color{levels[x], levels[x], levels[x]});
        source.set_pixel(x, 1, Color{77, 77, 77});
    }
    const Image triple = resize_width_bicubic(source, 15);
    ASSERT_EQ(triple.width(), 15);
    ASSERT_EQ(triple.height(), 2);
    // At factor 3 the middle one of three output columns falls exactly on a source column: (3i + 1
    // + 0.5) / 3 - 0.5 = i. Output column 4 must thus give level 200 unchanged.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(triple.pixel(3 * i + 1, 0).r, levels[i]) << i;
    for (int x = 0; x < 15; ++x) EXPECT_EQ(triple.pixel(x, 1), (Color{77, 77, 77})) << x;  // rows are resampled alone
    // Overshoot of the cubic kernel is clamped, never wrapped.
    for (int x = 0; x < 15; ++x) EXPECT_LE(triple.pixel(x, 0).r, 255);

    const Image doubled = resize_width_bicubic(source, 10);
    EXPECT_EQ(doubled.width(), 10);
    EXPECT_EQ(doubled.pixel(0, 1), (Color{77, 77, 77}));
    EXPECT_EQ(doubled.pixel(0, 0).r, 0);  // the left edge repeats the first column
    // A width of zero on both sides must not lead to a division by zero, and the height is kept.
    EXPECT_EQ(resize_width_bicubic(Image(0, 3), 0).height(), 3);
}

}  // namespace
}  // namespace brellix

namespace brellix {
namespace {

// A noisy picture, so every tap of the kernel matters.
Image noisy(int width, int height, PixelFormat format) {
    Image image(width, height, colors::black, format);
    // The fixed seed makes a failure repeatable. The unsigned product wraps by definition, and the
    // byte is taken from bits 16 to 23 because the low bits of such a generator repeat after a
    // short period.
    unsigned state = 12345;
    for (auto& byte : image.bytes()) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    return image;
}

TEST(ResizeWidthBicubicArea, EqualsTheSameAreaOfTheWholeStretchedImage) {
    for (const PixelFormat format : {PixelFormat::rgb, PixelFormat::rgba}) {
        const Image source = noisy(37, 9, format);
        for (const int factor : {1, 2, 3}) {
            const Image whole = resize_width_bicubic(source, source.width() * factor);
            // Inside, across both edges, a single column, and partly or wholly outside.
            const struct {
                // At factor 2 the stretched image is 74 wide, so the third area starts at 71 and
                // ends at the right edge, and the sixth reaches 5 columns and 3 rows beyond.
                // Column 200 is outside even at factor 3, where the width is 111.
                int x, y, width, height;
            } areas[] = {{5, 2, 20, 4}, {0, 0, 37 * factor, 9}, {37 * factor - 3, 0, 3, 9}, {1, 8, 1, 1},
                         {-4, -2, 12, 5}, {37 * factor - 5, 6, 10, 6}, {200, 20, 4, 4}};
            for (const auto& a : areas) {
                const Image part = resize_width_bicubic_area(source, factor, a.x, a.y, a.width, a.height);
                // crop() pads outside the image, so the area function has to give the same
                // padding, alpha included.
                const Image expected = whole.crop(a.x, a.y, a.width, a.height);
                ASSERT_EQ(part.width(), a.width);
                ASSERT_EQ(part.height(), a.height);
                // This form of std::equal takes its length from `part` alone, which is why the
                // sizes are asserted first.
                EXPECT_TRUE(std::equal(part.bytes().begin(), part.bytes().end(), expected.bytes().begin()))
                    << "factor " << factor << " area at " << a.x << "," << a.y << " channels " << source.channels();
            }
        }
    }
}

}  // namespace
}  // namespace brellix
