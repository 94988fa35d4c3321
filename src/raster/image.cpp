/*
 * Pixels lie in one packed byte vector, and the drawing methods clip against the image before they
 * write at a byte offset. Single pixels go through put and runs of columns through fill_span; both
 * rely on the caller for the clipping. Horizontal resizing mixes four source columns per
 * destination column with fixed-point cubic weights. Whole factors use one weight set per phase,
 * shared by the full resize and the area version so that their bytes agree; other widths use a
 * table with one entry per column.
 */
#include "raster/image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace brellix {

Image::Image(int width, int height, Color fill_color, PixelFormat format)
    : width_(std::max(0, width)), height_(std::max(0, height)), format_(format) {
    // Each factor is widened before multiplying: 40000 x 40000 x 3 is 4.8 billion bytes, more than
    // an int holds.
    pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) *
                   static_cast<std::size_t>(channels()));
    // The new pixels are zero already: black (or transparent black) needs no second pass.
    const bool zero = fill_color.r == 0 && fill_color.g == 0 && fill_color.b == 0 &&
                      (format_ == PixelFormat::rgb || fill_color.a == 0);
    if (!zero) fill(fill_color);
}

Image Image::clone() const {
    Image copy;
    copy.width_ = width_;
    copy.height_ = height_;
    copy.format_ = format_;
    copy.pixels_ = pixels_;
    return copy;
}

Image Image::with_room(int width, int height, int room_rows, PixelFormat format) {
    Image image(0, 0, colors::black, format);
    // The width has to be set before reserve_rows, which computes bytes from width_; with 0 still
    // in place it would reserve nothing.
    image.width_ = std::max(0, width);
    image.reserve_rows(std::max(height, room_rows));
    image.height_ = std::max(0, height);
    image.pixels_.resize(static_cast<std::size_t>(image.width_) * static_cast<std::size_t>(image.height_) *
                         static_cast<std::size_t>(image.channels()));
    return image;
}

void Image::reserve_rows(int rows) {
    pixels_.reserve(static_cast<std::size_t>(std::max(0, rows)) * static_cast<std::size_t>(width_) *
                    static_cast<std::size_t>(channels()));
}

void Image::append_rows(const Image& below) {
    if (below.height_ == 0) return;
    if (below.width_ != width_ || below.format_ != format_)
        throw std::invalid_argument("rows of another width or pixel format cannot be added");
    // Beyond the reserved room this reallocates, and spans taken earlier from row() or bytes()
    // dangle. The height grows afterwards, so a failed allocation leaves it matching the bytes.
    pixels_.insert(pixels_.end(), below.pixels_.begin(), below.pixels_.end());
    height_ += below.height_;
}

// y is not checked: it must lie in 0 .. height - 1, or the subspan reaches past the pixels.
std::span<std::uint8_t> Image::row(int y) {
    const std::size_t stride = static_cast<std::size_t>(width_) * static_cast<std::size_t>(channels());
    return std::span<std::uint8_t>(pixels_).subspan(static_cast<std::size_t>(y) * stride, stride);
}

std::span<const std::uint8_t> Image::row(int y) const {
    const std::size_t stride = static_cast<std::size_t>(width_) * static_cast<std::size_t>(channels());
    return std::span<const std::uint8_t>(pixels_).subspan(static_cast<std::size_t>(y) * stride, stride);
}

Color Image::pixel(int x, int y) const {
    if (!contains(x, y)) return colors::transparent;
    const std::uint8_t* p = pixels_.data() + offset(x, y);
    return {p[0], p[1], p[2], format_ == PixelFormat::rgba ? p[3] : std::uint8_t{255}};
}

void Image::put(std::size_t at, Color color) {
    std::uint8_t* p = pixels_.data() + at;
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    if (format_ == PixelFormat::rgba) p[3] = color.a;
}

void Image::set_pixel(int x, int y, Color color) {
    if (contains(x, y)) put(offset(x, y), color);
}

// The colour is built without an alpha and so takes the default 255: in RGBA the pixel becomes
// opaque.
void Image::set_pixel_clamped(int x, int y, int r, int g, int b) {
    const auto clamp = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
    set_pixel(x, y, {clamp(r), clamp(g), clamp(b)});
}

void Image::blend_pixel(int x, int y, Color color) {
    if (!contains(x, y) || color.a == 0) return;
    if (color.a == 255) {
        put(offset(x, y), color);
        return;
    }
    std::uint8_t* p = pixels_.data() + offset(x, y);
    const int sa = color.a;
    // Integer division truncates towards zero, so the half takes the sign of s - d. Laying 0 over
    // 3 at alpha 128, (-384 - 127) / 255 = -2 gives 1 (exactly 1.49); with +127 it would give 2.
    if (format_ == PixelFormat::rgb) {
        // d + (s - d) * a / 255, rounded to the nearest.
        const auto mix = [sa](int s, int d) { return static_cast<std::uint8_t>(d + ((s - d) * sa + (s >= d ? 127 : -127)) / 255); };
        p[0] = mix(color.r, p[0]);
        p[1] = mix(color.g, p[1]);
        p[2] = mix(color.b, p[2]);
        return;
    }
    // "Over" with straight alpha: out_a = sa + da (1 - sa); out_c = (sc sa + dc da (1 - sa)) / out_a.
    const int da = p[3];
    const int out_a255 = sa * 255 + da * (255 - sa);  // out_a scaled by 255 * 255
    if (out_a255 == 0) {
        put(offset(x, y), colors::transparent);
        return;
    }
    // Colours are weighted by their alphas, so the colour stored in a fully transparent pixel has
    // no effect. For 200 over 100, both at alpha 128, out_a255 is 32640 + 16256 = 48896, the
    // channel becomes 167 and the alpha 192.
    const auto channel = [&](int s, int d) {
        const long long num = static_cast<long long>(s) * sa * 255 + static_cast<long long>(d) * da * (255 - sa);
        return static_cast<std::uint8_t>((num + out_a255 / 2) / out_a255);
    };
    p[0] = channel(color.r, p[0]);
    p[1] = channel(color.g, p[1]);
    p[2] = channel(color.b, p[2]);
    p[3] = static_cast<std::uint8_t>((out_a255 + 127) / 255);
}

void Image::fill(Color color) {
    // A width of 0 would otherwise reach fill_span as the span 0 .. -1, which breaks its rule x0
    // <= x1.
    if (pixels_.empty()) return;
    if (format_ == PixelFormat::rgb && color.r == color.g && color.g == color.b) {
        std::fill(pixels_.begin(), pixels_.end(), color.r);
        return;
    }
    for (int y = 0; y < height_; ++y) fill_span(0, width_ - 1, y, color);
}

void Image::fill_span(int x0, int x1, int y, Color color) {
    std::uint8_t* p = pixels_.data() + offset(x0, y);
    const int n = channels();
    if (n == 3 && color.r == color.g && color.g == color.b) {
        std::fill(p, p + static_cast<std::ptrdiff_t>(x1 - x0 + 1) * 3, color.r);
        return;
    }
    for (int x = x0; x <= x1; ++x, p += n) {
        p[0] = color.r;
        p[1] = color.g;
        p[2] = color.b;
        if (n == 4) p[3] = color.a;
    }
}

void Image::draw_line(int x0, int y0, int x1, int y1, Color color) {
    if (y0 == y1) {  // horizontal: clip once, fill the span
        if (y0 < 0 || y0 >= height_) return;
        const int left = std::max(0, std::min(x0, x1));
        const int right = std::min(width_ - 1, std::max(x0, x1));
        if (left <= right) fill_span(left, right, y0, color);
        return;
    }
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    // A step in x adds dy (negative or 0) to the error, a step in y adds dx. From (0, 0) to (3, 1)
    // it starts at 3 - 1 = 2, and the pixels drawn are (0, 0), (1, 0), (2, 1), (3, 1).
    int error = dx + dy;
    for (;;) {
        set_pixel(x0, y0, color);
        if (x0 == x1 && y0 == y1) break;
        // Taken once before both tests: the second must see the error from before the x step. Both
        // tests can pass, which makes a diagonal step.
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

void Image::fill_rect(int x0, int y0, int x1, int y1, Color color) {
    const int left = std::max(0, std::min(x0, x1));
    const int right = std::min(width_ - 1, std::max(x0, x1));
    const int top = std::max(0, std::min(y0, y1));
    const int bottom = std::min(height_ - 1, std::max(y0, y1));
    // Only the columns need a test: an empty row range ends the loop by itself, but an empty
    // column range would still call fill_span.
    if (left > right) return;
    for (int y = top; y <= bottom; ++y) fill_span(left, right, y, color);
}

// Corner pixels are drawn more than once, which makes no difference because lines replace pixels
// and do not blend.
void Image::outline_rect(int x0, int y0, int x1, int y1, Color color) {
    draw_line(x0, y0, x1, y0, color);
    draw_line(x0, y1, x1, y1, color);
    draw_line(x0, y0, x0, y1, color);
    draw_line(x1, y0, x1, y1, color);
}

void Image::fill_disc(double cx, double cy, double radius, Color color) {
    // Written as a negation so that a NaN radius also returns here: NaN >= 0.0 is false.
    if (!(radius >= 0.0)) return;
    const int top = static_cast<int>(std::floor(cy - radius));
    const int bottom = static_cast<int>(std::ceil(cy + radius));
    const int left = static_cast<int>(std::floor(cx - radius));
    const int right = static_cast<int>(std::ceil(cx + radius));
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            // The centre of pixel x is at x + 0.5. A disc at (2, 2) of radius 1 fills the four
            // pixels with x and y in 1 .. 2, whose centres are 0.71 away.
            const double ex = x + 0.5 - cx;
            const double ey = y + 0.5 - cy;
            if (ex * ex + ey * ey <= radius * radius) set_pixel(x, y, color);
        }
    }
}

Image Image::crop(int x, int y, int width, int height) const {
    Image result(width, height, format_ == PixelFormat::rgba ? colors::transparent : colors::black, format_);
    // Pasting at (-x, -y) brings pixel (x, y) of this image to (0, 0) of the result; paste does
    // the clipping.
    result.paste(*this, -x, -y);
    return result;
}

void Image::paste(const Image& source, int x, int y) {
    // The overlap in this image's coordinates, right and bottom excluded. Subtracting x gives the
    // source column: at x = -3, left is 0 and copying starts at source column 3.
    const int left = std::max(0, x);
    const int right = std::min(width_, x + source.width_);
    const int top = std::max(0, y);
    const int bottom = std::min(height_, y + source.height_);
    if (left >= right || top >= bottom) return;
    const int span = right - left;
    for (int row_y = top; row_y < bottom; ++row_y) {
        const std::uint8_t* from = source.pixels_.data() + source.offset(left - x, row_y - y);
        std::uint8_t* to = pixels_.data() + offset(left, row_y);
        if (format_ == source.format_) {
            std::copy(from, from + static_cast<std::ptrdiff_t>(span) * channels(), to);
            continue;
        }
        for (int i = 0; i < span; ++i, from += source.channels(), to += channels()) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            if (format_ == PixelFormat::rgba) to[3] = 255;
        }
    }
}

void Image::composite(const Image& source, int x, int y) {
    for (int sy = 0; sy < source.height_; ++sy) {
        // Columns outside are left to blend_pixel. pixel() gives RGB sources alpha 255, so they
        // replace what is below.
        if (y + sy < 0 || y + sy >= height_) continue;
        for (int sx = 0; sx < source.width_; ++sx) blend_pixel(x + sx, y + sy, source.pixel(sx, sy));
    }
}

namespace {

// Keys' cubic convolution kernel with a = -0.5.
double keys_kernel(double t) {
    // The kernel is even, and its two pieces meet at 0 for t = 1. At t = 0.5 it is 0.5625 and at
    // 1.5 it is -0.0625, so sums can leave 0 .. 255 and are clamped later.
    t = std::abs(t);
    if (t <= 1.0) return (1.5 * t - 2.5) * t * t + 1.0;
    if (t < 2.0) return ((-0.5 * t + 2.5) * t - 4.0) * t + 2.0;
    return 0.0;
}

constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;

int weight_of(double distance) { return static_cast<int>(std::lround(keys_kernel(distance) * kWeightOne)); }

// The four weights of one destination phase, made to sum to exactly one.
std::array<int, 4> normalised_weights(double centre, int first_column) {
    std::array<int, 4> weight{};
    int sum = 0;
    std::size_t largest = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        weight[k] = weight_of(centre - (first_column + static_cast<int>(k)));
        sum += weight[k];
        if (std::abs(weight[k]) > std::abs(weight[largest])) largest = k;
    }
    // Rounding can leave the sum a little off 16384; the largest weight takes the difference,
    // where it matters least in proportion. With an exact sum a flat run of v gives (v * 16384 +
    // 8192) >> 14 = v.
    weight[largest] += kWeightOne - sum;
    return weight;
}

// The four source columns and fixed-point weights of one destination column.
struct Taps {
    std::array<int, 4> column;
    std::array<int, 4> weight;
};

std::vector<Taps> resize_taps(int source_width, int new_width) {
    std::vector<Taps> taps(static_cast<std::size_t>(new_width));
    const double scale = static_cast<double>(source_width) / new_width;
    for (int d = 0; d < new_width; ++d) {
        // Aligns pixel centres. From 4 to 6 columns, d = 0 gives -0.167; floor makes the base -1,
        // where a plain cast would make 0, and columns -2 .. 1 clamp to 0, 0, 0, 1.
        const double centre = (d + 0.5) * scale - 0.5;
        const int base = static_cast<int>(std::floor(centre));
        Taps& t = taps[static_cast<std::size_t>(d)];
        for (int k = 0; k < 4; ++k) t.column[static_cast<std::size_t>(k)] = std::clamp(base - 1 + k, 0, source_width - 1);
        // The weights use the unclamped positions, so a repeated edge column collects the weights
        // of the columns beyond the edge.
        t.weight = normalised_weights(centre, base - 1);
    }
    return taps;
}

// A whole factor k: destination column k*i + p always sits at the same distance
// from source column i, so each phase p has one fixed set of weights. Each phase
// is computed over the source columns in one straight (vectorisable) pass, then
// the phases are interleaved into the destination row.
struct Phase {
    int offset;  // first source column relative to i
    std::array<int, 4> weight;
};

std::vector<Phase> whole_factor_phases(int factor) {
    std::vector<Phase> phases(static_cast<std::size_t>(factor));
    for (int p = 0; p < factor; ++p) {
        // The destination centre relative to source column i. At factor 2, phase 0 lies at -0.25
        // and takes columns i - 2 .. i + 1; phase 1 lies at 0.25 and takes i - 1 .. i + 2.
        const double delta = (p + 0.5) / factor - 0.5;
        const int first = static_cast<int>(std::floor(delta)) - 1;
        phases[static_cast<std::size_t>(p)] = {first, normalised_weights(delta, first)};
    }
    return phases;
}

// Columns d0 .. d1 - 1 of one row stretched by the phases' factor: each phase
// over the source columns the span needs, then the phases interleaved.
template <int Channels>
void stretch_row_span(const std::uint8_t* from, int width, const std::vector<Phase>& phases, int d0, int d1,
                      std::uint8_t* to, std::vector<std::uint8_t>& buffer) {
    const int factor = static_cast<int>(phases.size());
    const int i0 = d0 / factor;
    const int i1 = (d1 - 1) / factor + 1;
    const auto span_bytes = static_cast<std::size_t>(i1 - i0) * Channels;
    buffer.resize(span_bytes * static_cast<std::size_t>(factor));
    const auto finish = [](int sum) { return static_cast<std::uint8_t>(std::clamp(sum >> kWeightBits, 0, 255)); };
    for (int p = 0; p < factor; ++p) {
        const Phase& phase = phases[static_cast<std::size_t>(p)];
        std::uint8_t* out = buffer.data() + span_bytes * static_cast<std::size_t>(p);
        const int w0 = phase.weight[0], w1 = phase.weight[1], w2 = phase.weight[2], w3 = phase.weight[3];
        // Columns whose four taps lie inside the row, then the edges with clamping.
        const int low = std::clamp(-phase.offset, i0, i1);
        const int high = std::clamp(width - 3 - phase.offset, low, i1);
        // Byte distance from an output index to its first tap. It can be negative, but j + a is
        // not once j starts at low.
        const std::ptrdiff_t a = static_cast<std::ptrdiff_t>(i0 + phase.offset) * Channels;
        for (std::ptrdiff_t j = static_cast<std::ptrdiff_t>(low - i0) * Channels;
             j < static_cast<std::ptrdiff_t>(high - i0) * Channels; ++j)
            out[j] = finish(kWeightOne / 2 + from[j + a] * w0 + from[j + a + Channels] * w1 +
                            from[j + a + 2 * Channels] * w2 + from[j + a + 3 * Channels] * w3);
        for (int i = i0; i < i1; ++i) {
            if (i == low) i = high;
            if (i >= i1) break;
            for (int c = 0; c < Channels; ++c) {
                int sum = kWeightOne / 2;
                for (int t = 0; t < 4; ++t)
                    sum += from[std::clamp(i + phase.offset + t, 0, width - 1) * Channels + c] *
                           phase.weight[static_cast<std::size_t>(t)];
                out[static_cast<std::size_t>(i - i0) * Channels + static_cast<std::size_t>(c)] = finish(sum);
            }
        }
    }
    // The span may start inside a group: at factor 3 and d0 = 4, output begins with phase 1 of
    // source column 1, then phase 2, then phase 0 of column 2.
    int i = i0;
    int p = d0 - i0 * factor;
    for (int d = d0; d < d1; ++d, to += Channels) {
        std::memcpy(to, buffer.data() + span_bytes * static_cast<std::size_t>(p) + static_cast<std::size_t>(i - i0) * Channels,
                    Channels);
        if (++p == factor) {
            p = 0;
            ++i;
        }
    }
}

// The result must be source.width() * factor wide. The phases depend on the factor alone, so one
// set serves every row.
template <int Channels>
void resize_by_whole_factor(const Image& source, Image& result, int factor) {
    const std::vector<Phase> phases = whole_factor_phases(factor);
    std::vector<std::uint8_t> buffer;
    for (int y = 0; y < source.height(); ++y)
        stretch_row_span<Channels>(source.row(y).data(), source.width(), phases, 0, result.width(), result.row(y).data(),
                                   buffer);
}

}  // namespace

Image resize_width_bicubic(const Image& source, int new_width) {
    Image result(new_width, source.height(), colors::black, source.format());
    // Must come before the remainder below, which would divide by zero for a source without
    // columns.
    if (result.empty() || source.width() == 0) return result;
    if (new_width % source.width() == 0) {
        const int factor = new_width / source.width();
        if (source.format() == PixelFormat::rgb)
            resize_by_whole_factor<3>(source, result, factor);
        else
            resize_by_whole_factor<4>(source, result, factor);
        return result;
    }
    const std::vector<Taps> taps = resize_taps(source.width(), result.width());
    const int n = source.channels();
    for (int y = 0; y < source.height(); ++y) {
        const std::uint8_t* from = source.row(y).data();
        std::uint8_t* to = result.row(y).data();
        for (const Taps& t : taps) {
            for (int c = 0; c < n; ++c) {
                int sum = kWeightOne / 2;
                for (int k = 0; k < 4; ++k) sum += from[t.column[static_cast<std::size_t>(k)] * n + c] * t.weight[static_cast<std::size_t>(k)];
                *to++ = static_cast<std::uint8_t>(std::clamp(sum >> kWeightBits, 0, 255));
            }
        }
    }
    return result;
}

Image resize_width_bicubic_area(const Image& source, int factor, int x, int y, int width, int height) {
    Image result(width, height, source.format() == PixelFormat::rgba ? colors::transparent : colors::black,
                 source.format());
    if (result.empty() || source.empty() || factor < 1) return result;
    // The clip is in stretched columns; rows are not stretched. For a source 10 wide at factor 3,
    // x = -5 and width = 20 give columns 0 .. 14, written from result column 5 on.
    const int x0 = std::max(x, 0);
    const int x1 = std::min(x + width, source.width() * factor);
    const int y0 = std::max(y, 0);
    const int y1 = std::min(y + height, source.height());
    if (x0 >= x1 || y0 >= y1) return result;
    const std::vector<Phase> phases = whole_factor_phases(factor);
    const int n = source.channels();
    std::vector<std::uint8_t> buffer;
    for (int row = y0; row < y1; ++row) {
        std::uint8_t* to = result.row(row - y).data() + static_cast<std::ptrdiff_t>(x0 - x) * n;
        const std::uint8_t* from = source.row(row).data();
        // At factor 1 the weights are 0, 16384, 0, 0 and pick the source column itself, so a copy
        // gives the same bytes as resize_width_bicubic.
        if (factor == 1) {
            std::memcpy(to, from + static_cast<std::ptrdiff_t>(x0) * n, static_cast<std::size_t>(x1 - x0) * static_cast<std::size_t>(n));
        } else if (n == 3) {
            stretch_row_span<3>(from, source.width(), phases, x0, x1, to, buffer);
        } else {
            stretch_row_span<4>(from, source.width(), phases, x0, x1, to, buffer);
        }
    }
    return result;
}

}  // namespace brellix
