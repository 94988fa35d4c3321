#pragma once
// The program's own 8-bit raster image (RGB or RGBA, rows top to bottom, tightly
// packed) with exact drawing primitives. Everything that draws images (overview
// images, scale strips, PNG reports) draws here, off the GUI toolkit, so images
// can be made on any thread and handed over by move.
//
// Coordinates are whole pixels, x to the right, y down, (0, 0) the top-left pixel.
// Every primitive clips at the image edges: drawing outside the image is silently
// dropped, never an error.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace brellix {

// An 8-bit colour; `a` is used by RGBA images and by blending (255 = opaque).
struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 255;

    friend bool operator==(const Color&, const Color&) = default;
};

namespace colors {
inline constexpr Color black{0, 0, 0};
inline constexpr Color white{255, 255, 255};
inline constexpr Color red{255, 0, 0};
inline constexpr Color transparent{0, 0, 0, 0};
}  // namespace colors

enum class PixelFormat { rgb = 3, rgba = 4 };

class Image {
public:
    // An empty image (0 x 0).
    Image() = default;
    // A width x height image filled with `fill` (width or height 0 allowed; negative
    // sizes count as 0). RGB images ignore the fill's alpha.
    Image(int width, int height, Color fill = colors::black, PixelFormat format = PixelFormat::rgb);

    // Move-only: a deep copy is asked for by name.
    Image(Image&&) noexcept = default;
    Image& operator=(Image&&) noexcept = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    Image clone() const;
    // A black width x height image with room for `room_rows` rows in all: rows
    // added below later (append_rows) move no pixels.
    static Image with_room(int width, int height, int room_rows, PixelFormat format = PixelFormat::rgb);

    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat format() const { return format_; }
    int channels() const { return static_cast<int>(format_); }
    bool empty() const { return width_ == 0 || height_ == 0; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // The raw bytes: R, G, B (, A) per pixel, row after row.
    std::span<std::uint8_t> bytes() { return pixels_; }
    std::span<const std::uint8_t> bytes() const { return pixels_; }
    std::span<std::uint8_t> row(int y);
    std::span<const std::uint8_t> row(int y) const;

    // The pixel at (x, y); alpha 255 in RGB images. Outside the image: transparent black.
    Color pixel(int x, int y) const;

    // Sets one pixel (all channels); outside the image nothing happens.
    void set_pixel(int x, int y, Color color);
    // Sets one pixel from components that may lie outside 0..255: each is clamped.
    void set_pixel_clamped(int x, int y, int r, int g, int b);
    // Lays `color` over the pixel by its alpha ("over" compositing).
    void blend_pixel(int x, int y, Color color);

    void fill(Color color);
    // A 1-pixel line; both end points are drawn (Bresenham).
    void draw_line(int x0, int y0, int x1, int y1, Color color);
    // Rectangles by two corners in any order, both corners included.
    void fill_rect(int x0, int y0, int x1, int y1, Color color);
    void outline_rect(int x0, int y0, int x1, int y1, Color color);
    // Every pixel whose centre lies within `radius` of (cx, cy).
    void fill_disc(double cx, double cy, double radius, Color color);

    // The width x height area whose top-left is (x, y); the parts outside this
    // image are black (transparent black in RGBA).
    Image crop(int x, int y, int width, int height) const;
    // Copies `source` with its top-left at (x, y), replacing pixels (no blending).
    // An RGBA source pasted into RGB loses its alpha; RGB into RGBA becomes opaque.
    void paste(const Image& source, int x, int y);
    // Lays `source` over this image at (x, y) by the source's alpha.
    void composite(const Image& source, int x, int y);
    // Room for `rows` rows in all (see with_room).
    void reserve_rows(int rows);
    // Adds the rows of `below` under the image; both of the same width and format
    // (std::invalid_argument otherwise), an image of no rows adds nothing.
    void append_rows(const Image& below);

private:
    std::size_t offset(int x, int y) const {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) *
               static_cast<std::size_t>(channels());
    }
    void put(std::size_t at, Color color);
    // Fills columns x0..x1 of row y (already inside the image, x0 <= x1).
    void fill_span(int x0, int x1, int y, Color color);

    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::rgb;
    std::vector<std::uint8_t> pixels_;
};

// The image stretched or squeezed horizontally to `new_width` columns with a
// bicubic (Keys, a = -0.5) kernel; the height stays and every row is resampled on
// its own. Pixel centres are aligned, so at a whole factor k column k*i + (k-1)/2
// of an odd k equals source column i, and flat runs stay flat.
Image resize_width_bicubic(const Image& source, int new_width);

// The width x height area with top-left (x, y) of
// resize_width_bicubic(source, source.width() * factor), pixel for pixel, made
// without stretching the rest. Parts outside the stretched image are black.
Image resize_width_bicubic_area(const Image& source, int factor, int x, int y, int width, int height);

}  // namespace brellix
