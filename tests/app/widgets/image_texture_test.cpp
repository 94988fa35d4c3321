/*
 * Takes small hand-written byte buffers through a QImage, a pixmap and a widget, and reads pixels
 * back at the far end. Swapped rows, swapped channels or a wrong row length would show as a wrong
 * colour there.
 */
#include "app/widgets/image_texture.h"

#include <gtest/gtest.h>

#include <QColor>
#include <stdexcept>
#include <vector>

namespace brellix {
namespace {

TEST(ImageTexture, RowsKeepTheirOrderAndTheWidgetSitsAtTheOrigin) {
    // Top row red, bottom row blue, as the drawing code hands it over.
    const std::vector<std::uint8_t> pixels = {255, 0, 0, 255, 0, 0, 255, 0, 0,   //
                                              0, 0, 255, 0, 0, 255, 0, 0, 255};
    // A row here is 3 * 3 = 9 bytes, no multiple of four, so a reader that assumed QImage's usual
    // 32-bit row alignment would shift the second row.
    const QImage image = image_from_rgb_bytes(3, 2, pixels);
    const QPixmap texture = image_to_texture(image);
    ASSERT_EQ(texture.size(), QSize(3, 2));
    const QImage back = texture.toImage();
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(back.pixelColor(x, 0), QColor(255, 0, 0)) << x;
        EXPECT_EQ(back.pixelColor(x, 1), QColor(0, 0, 255)) << x;
    }
    const auto widget = image_to_texture_widget(image);
    EXPECT_EQ(widget->pos(), QPoint(0, 0));
    EXPECT_EQ(widget->size(), QSize(3, 2));
    EXPECT_EQ(widget->grab().toImage().pixelColor(1, 1), QColor(0, 0, 255));
}

TEST(ImageTexture, SinglePixelAndRgbaBuffers) {
    const QImage one = image_from_rgb_bytes(1, 1, std::vector<std::uint8_t>{10, 20, 30});
    EXPECT_EQ(image_to_texture(one).toImage().pixelColor(0, 0), QColor(10, 20, 30));
    // With four channels the second pixel starts at byte 4, and its alpha of 128 must survive.
    const QImage rgba = image_from_rgb_bytes(1, 2, std::vector<std::uint8_t>{1, 2, 3, 255, 4, 5, 6, 128}, 4);
    EXPECT_EQ(rgba.pixelColor(0, 1), QColor(4, 5, 6, 128));
}

TEST(ImageTexture, BufferMustMatchTheSize) {
    // 2 * 2 * 3 = 12 bytes are needed; 11 are refused.
    EXPECT_THROW(image_from_rgb_bytes(2, 2, std::vector<std::uint8_t>(11)), std::invalid_argument);
    // Two bytes do fit one pixel of two channels, so here the channel count itself is refused.
    EXPECT_THROW(image_from_rgb_bytes(1, 1, std::vector<std::uint8_t>(2), 2), std::invalid_argument);
}

}  // namespace
}  // namespace brellix
