// TextRenderer on FreeType: hinted glyphs rendered as 8-bit coverage and blended
// into the image; glyphs are cached per code point.

#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/osapi_fontname.h"
#include "raster/text_renderer.h"

namespace brellix {

namespace {

// Next code point of UTF-8 text; malformed bytes read as U+FFFD, one byte each.
char32_t next_code_point(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // The lead byte's high bits give the sequence length: 0xE2 >> 4 is 0xE, so three bytes. A
    // continuation byte in lead position matches nothing and gives 0.
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) {
        ++at;
        return 0xFFFD;
    }
    // The mask strips the length bits from the lead byte. For E2 82 AC it is 0x0F, leaving 0x2;
    // the two following bytes add six bits each, giving 0x82 and then 0x20AC.
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const unsigned char c = byte(at + static_cast<std::size_t>(i));
        if ((c >> 6) != 0x2) {
            // Skips the lead byte alone, so the byte that broke the sequence is read next as a
            // lead of its own.
            ++at;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    at += static_cast<std::size_t>(length);
    return cp;
}

// A copy of what FreeType rendered, needed because the face's glyph slot is overwritten by the
// next load. The defaults describe a glyph that draws nothing and does not move the pen.
struct Glyph {
    int left = 0;     // bitmap offset right of the pen
    int top = 0;      // bitmap top above the baseline
    int width = 0;
    int rows = 0;
    double advance = 0.0;  // pixels
    std::vector<std::uint8_t> coverage;  // rows x width
};

class FreeTypeTextRenderer final : public TextRenderer {
public:
    // Takes ownership of both handles. The pixel size must already be set on the face, since the
    // metrics are read here. They are in 1/64 pixel and the descender is normally negative: 960
    // and -256 give an ascender of 15 and a line height of 19.
    FreeTypeTextRenderer(FT_Library library, FT_Face face, int size) : library_(library), face_(face), size_(size) {
        ascender_ = static_cast<int>(face_->size->metrics.ascender >> 6);
        line_height_ = static_cast<int>((face_->size->metrics.ascender - face_->size->metrics.descender) >> 6);
    }
    ~FreeTypeTextRenderer() override {
        // The face goes first: ending the library also destroys the faces still open in it, which
        // would leave face_ dangling.
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    FreeTypeTextRenderer(const FreeTypeTextRenderer&) = delete;
    FreeTypeTextRenderer& operator=(const FreeTypeTextRenderer&) = delete;

    int pixel_size() const override { return size_; }
    int line_height() const override { return line_height_; }

    double text_width(std::string_view text) const override {
        // Even measuring needs the lock, because glyph() may load into the face and add to the
        // cache.
        std::lock_guard lock(mutex_);
        double width = 0.0;
        for (std::size_t at = 0; at < text.size();) width += glyph(next_code_point(text, at)).advance;
        return width;
    }

    void draw_text(Image& image, int x, int y, std::string_view text, Color color) const override {
        std::lock_guard lock(mutex_);
        // y is the top of the line, not the baseline.
        const int baseline = y + ascender_;
        double pen = x;
        for (std::size_t at = 0; at < text.size();) {
            const Glyph& g = glyph(next_code_point(text, at));
            // The pen keeps its fraction and only the drawing position is rounded, so rounding
            // errors do not add up along the text.
            const int left = static_cast<int>(std::lround(pen)) + g.left;
            const int top = baseline - g.top;
            for (int row = 0; row < g.rows; ++row) {
                for (int column = 0; column < g.width; ++column) {
                    const std::uint8_t cover = g.coverage[static_cast<std::size_t>(row * g.width + column)];
                    if (cover == 0) continue;
                    Color ink = color;
                    // Scales the colour's alpha by the coverage, with 127 added to round to
                    // nearest. Coverage 255 leaves alpha unchanged; 128 with alpha 200 gives 100.
                    ink.a = static_cast<std::uint8_t>((cover * color.a + 127) / 255);
                    image.blend_pixel(left + column, top + row, ink);
                }
            }
            pen += g.advance;
        }
    }

private:
    // The caller must hold mutex_. The returned reference outlives later insertions, since
    // unordered_map does not move its elements. A glyph that fails to load is cached empty as
    // well, so it is not tried again.
    const Glyph& glyph(char32_t code_point) const {
        if (auto it = glyphs_.find(code_point); it != glyphs_.end()) return it->second;
        Glyph g;
        // A code point the font lacks draws the font's missing-glyph box (index 0).
        const FT_UInt index = FT_Get_Char_Index(face_, code_point);
        if (FT_Load_Glyph(face_, index, FT_LOAD_RENDER) == 0) {
            const FT_GlyphSlot slot = face_->glyph;
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.advance = static_cast<double>(slot->advance.x) / 64.0;
            const FT_Bitmap& bitmap = slot->bitmap;
            // Other pixel formats leave the coverage empty but keep the advance, so the text after
            // them still stands in place.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                g.width = static_cast<int>(bitmap.width);
                g.rows = static_cast<int>(bitmap.rows);
                g.coverage.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.rows));
                for (int row = 0; row < g.rows; ++row) {
                    // The pitch is the byte distance between rows and may exceed the width, so
                    // rows are copied one by one into the packed coverage.
                    const unsigned char* from = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
                    std::copy(from, from + g.width, g.coverage.begin() + static_cast<std::ptrdiff_t>(row) * g.width);
                }
            }
        }
        return glyphs_.emplace(code_point, std::move(g)).first->second;
    }

    FT_Library library_;
    FT_Face face_;
    int size_;
    int ascender_ = 0;
    int line_height_ = 0;
    mutable std::mutex mutex_;  // FreeType faces are not safe for concurrent use
    mutable std::unordered_map<char32_t, Glyph> glyphs_;
};

}  // namespace

// Each failure path releases what was opened so far, face before library. On success the renderer
// owns both handles and frees them when its last user lets go.
Outcome<std::shared_ptr<const TextRenderer>> open_font(const std::string& path, int pixel_size) {
    using Result = Outcome<std::shared_ptr<const TextRenderer>>;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return Result::failure("Cannot start the font engine");
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(library);
        return Result::failure("Cannot open the font " + path);
    }
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_size)) != 0) {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
        return Result::failure("The font " + path + " has no Unicode character map at " + std::to_string(pixel_size) + " px");
    }
    return Result::success(std::make_shared<FreeTypeTextRenderer>(library, face, pixel_size));
}

// Renderers are shared by pixel size and kept in the static map until the program ends. The lock
// is held while the font opens, so two callers asking for the same new size do not both open it.
Outcome<std::shared_ptr<const TextRenderer>> open_program_font(int pixel_size) {
    static std::mutex mutex;
    static std::map<int, std::shared_ptr<const TextRenderer>> opened;
    std::lock_guard lock(mutex);
    if (auto it = opened.find(pixel_size); it != opened.end())
        return Outcome<std::shared_ptr<const TextRenderer>>::success(it->second);
    auto font = open_font(get_text_font_name(), pixel_size);
    // Only a success is stored; after a failure the next call tries the font again.
    if (font) opened.emplace(pixel_size, font.value());
    return font;
}

}  // namespace brellix
