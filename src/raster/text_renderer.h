#pragma once
// Text drawn into raster images: one font at one pixel size. Texts are UTF-8;
// a text is placed by the left end of its line box and the top of that box (the
// font's ascender line), so it hangs below the given y. Drawing is anti-aliased
// in the given colour and clipped at the image edges.
//
// The program's font comes from open_program_font() (FreeType); tests draw with
// a renderer of fixed metrics instead, so their pixels do not depend on a
// rasteriser.

#include <memory>
#include <string>
#include <string_view>

#include "platform/outcome.h"
#include "raster/image.h"

namespace brellix {

// The two sizes the program draws text at, in pixels.
inline constexpr int kFontSizeData = 12;  // scale strips, report data
inline constexpr int kFontSizeHead = 14;  // report headers and footers

class TextRenderer {
public:
    virtual ~TextRenderer() = default;

    virtual int pixel_size() const = 0;
    // Height of the line box, ascender to descender, in pixels.
    virtual int line_height() const = 0;
    // The advance width of the text in pixels: where the next text would start.
    // May be fractional; callers that need whole pixels round it themselves.
    virtual double text_width(std::string_view text) const = 0;
    // Draws the text with its line box's top-left corner at (x, y).
    virtual void draw_text(Image& image, int x, int y, std::string_view text, Color color) const = 0;
};

// Opens a TrueType/OpenType font file at a pixel size with its Unicode character
// map. The renderer is safe to use from several threads.
Outcome<std::shared_ptr<const TextRenderer>> open_font(const std::string& path, int pixel_size);

// The program's text font (get_text_font_name) at a pixel size, opened once per
// size and shared. A missing or unreadable font gives a failure naming the file.
Outcome<std::shared_ptr<const TextRenderer>> open_program_font(int pixel_size);

// Draws nothing and measures every text as 0 wide: lets strips and reports be
// drawn without labels when no font can be opened.
class BlankTextRenderer final : public TextRenderer {
public:
    explicit BlankTextRenderer(int size) : size_(size) {}
    int pixel_size() const override { return size_; }
    int line_height() const override { return size_; }
    double text_width(std::string_view) const override { return 0.0; }
    void draw_text(Image&, int, int, std::string_view, Color) const override {}

private:
    int size_;
};

}  // namespace brellix
