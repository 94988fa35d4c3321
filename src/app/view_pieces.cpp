/*
 * Packs image rows into screen words for the piece cache and clips rectangles to each other.
 */
#include "app/view_pieces.h"

#include <algorithm>

namespace brellix::app {

SharedPixels screen_pixels(const Image& image) {
    auto pixels = std::make_shared<ScreenPixels>();
    pixels->width = image.width();
    pixels->height = image.height();
    pixels->words.resize(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
    const int n = image.channels();
    std::uint32_t* to = pixels->words.data();
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* from = image.row(y).data();
        // Stepping by the channel count passes over the alpha byte of an RGBA pixel.
        for (int x = 0; x < image.width(); ++x, from += n)
            *to++ = 0xff000000u | (std::uint32_t{from[0]} << 16) | (std::uint32_t{from[1]} << 8) | from[2];
    }
    return pixels;
}

PixelRect PixelRect::intersected(const PixelRect& other) const {
    const int left = std::max(x, other.x);
    const int top = std::max(y, other.y);
    const int r = std::min(right(), other.right());
    const int b = std::min(bottom(), other.bottom());
    // Without the clamp at 0, rectangles that do not meet would get a negative size: columns 0 to
    // 10 and 20 to 30 give left 20 and width 0, not -10.
    return {left, top, std::max(0, r - left), std::max(0, b - top)};
}

}  // namespace brellix::app
