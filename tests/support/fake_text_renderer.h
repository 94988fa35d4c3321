#pragma once
// A text renderer with fixed metrics, so drawn images can be compared pixel by
// pixel: every character advances 6 px; every character but the blank is a solid
// 5 px wide box as tall as the line (the pixel size), from the top-left corner.
// Link brellix_raster to use it.

#include <string_view>

#include "raster/text_renderer.h"

namespace brellix::test {

class FakeTextRenderer final : public TextRenderer {
public:
    static constexpr int kAdvance = 6;
    static constexpr int kBoxWidth = 5;

    explicit FakeTextRenderer(int size = kFontSizeData) : size_(size) {}

    int pixel_size() const override { return size_; }
    int line_height() const override { return size_; }
    // Counts bytes: test texts are ASCII.
    double text_width(std::string_view text) const override { return static_cast<double>(text.size()) * kAdvance; }
    void draw_text(Image& image, int x, int y, std::string_view text, Color color) const override {
        for (const char c : text) {
            if (c != ' ') image.fill_rect(x, y, x + kBoxWidth - 1, y + size_ - 1, color);
            x += kAdvance;
        }
    }

private:
    int size_;
};

}  // namespace brellix::test
