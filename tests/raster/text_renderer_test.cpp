/*
 * Draws and measures text with the real program font at its two sizes, then checks the error for a
 * font file that does not exist and the fixed cells of the fake renderer. Bounds are used for the
 * real font, exact pixels for the fake one.
 */
#include "raster/text_renderer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/osapi_fontname.h"
#include "support/fake_text_renderer.h"

namespace brellix {
namespace {

// The program's font, found by the font lookup; the setup script installs it.
std::shared_ptr<const TextRenderer> program_font(int size) {
    auto font = open_program_font(size);
    EXPECT_TRUE(font.ok()) << font.message();
    // A function that returns a value can't use ASSERT, so it hands back null and the caller's
    // ASSERT_TRUE ends the test.
    return font.ok() ? font.value() : nullptr;
}

TEST(TextRenderer, RealGlyphsLieInsideTheirAdvanceBox) {
    for (const int size : {kFontSizeData, kFontSizeHead}) {
        const auto font = program_font(size);
        ASSERT_TRUE(font);
        const std::string text = "1500 kHz";
        const double advance = font->text_width(text);
        EXPECT_GT(advance, 3.0 * size);  // real widths, not a fixed cell
        EXPECT_LT(advance, 8.0 * size);
        EXPECT_LT(font->text_width("1"), font->text_width("M"));
        EXPECT_GE(font->line_height(), size);

        const Color background{60, 60, 60};
        Image image(200, 40, background);
        const int x = 10, y = 5;
        font->draw_text(image, x, y, text, colors::white);
        int inside = 0, outside = 0;
        for (int py = 0; py < image.height(); ++py) {
            for (int px = 0; px < image.width(); ++px) {
                if (image.pixel(px, py) == background) continue;
                // The advance is fractional, so the box is rounded up by at most one column. Any
                // pixel that differs from the background counts, including faint edge pixels.
                const bool in_box = px >= x && px <= x + std::ceil(advance) && py >= y && py < y + font->line_height();
                (in_box ? inside : outside) += 1;
            }
        }
        EXPECT_GT(inside, 20) << size;
        EXPECT_EQ(outside, 0) << size;
    }
}

TEST(TextRenderer, MissingFontIsAnOutcomeNamingTheFile) {
    const auto font = open_font("/nonexistent/NoSuchFont.ttf", kFontSizeData);
    ASSERT_FALSE(font.ok());
    EXPECT_NE(font.message().find("NoSuchFont.ttf"), std::string::npos);
}

TEST(TextRenderer, FakeRendererDrawsBoxesOnAFixedAdvance) {
    test::FakeTextRenderer fake;
    Image image(20, 14, colors::black);
    fake.draw_text(image, 1, 1, "a b", colors::white);
    // Three characters of 6 px each: the first box covers columns 1 to 5, and the cells start at
    // 1, 7 and 13.
    EXPECT_EQ(fake.text_width("a b"), 18.0);
    EXPECT_EQ(image.pixel(1, 1), colors::white);
    EXPECT_EQ(image.pixel(5, 12), colors::white);
    EXPECT_EQ(image.pixel(6, 1), colors::black);   // gap after the 5 px box
    EXPECT_EQ(image.pixel(8, 5), colors::black);   // the blank
    EXPECT_EQ(image.pixel(13, 1), colors::white);  // third character at 1 + 12
}

}  // namespace
}  // namespace brellix
