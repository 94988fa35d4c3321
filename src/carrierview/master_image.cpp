/*
 * Paints spectrum lines as the RGBA master image, stores it as the Base64 text of a PNG, and reads
 * such text back. A factor per row, which snr_factor can supply, scales the alpha of that row and
 * leaves its colours alone. On the way back load_master_image lets stored_image_size judge the
 * announced size first and decodes the picture only after that. Problems with stored text come
 * back as the message of a failed Outcome.
 */
#include "carrierview/master_image.h"

#include <algorithm>
#include <cmath>

#include "carrierview/base64.h"
#include "raster/png_io.h"

namespace brellix::carrierview {

namespace {

// A level that is no number (of a recording's NaN samples) is transparent.
std::uint8_t alpha_of(double level) {
    // NaN would pass through ceil and clamp unchanged, and its conversion to an integer is
    // undefined.
    if (std::isnan(level)) return 0;
    // Rounding up keeps a faint level visible: 0.2 becomes alpha 1, not 0. The clamp comes before
    // the cast because a double outside 0 to 255 has no defined conversion to a byte.
    return static_cast<std::uint8_t>(std::clamp(std::ceil(level), 0.0, 255.0));
}

// The caller makes sure that four bytes exist from `at` on. Each byte is widened before its shift,
// since a byte of 0x80 or more shifted by 24 would not fit a signed int.
std::uint32_t big_endian(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return (static_cast<std::uint32_t>(bytes[at]) << 24) | (static_cast<std::uint32_t>(bytes[at + 1]) << 16) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 8) | bytes[at + 3];
}

}  // namespace

double snr_factor(std::optional<double> snr_db, std::optional<RowContrast> contrast) {
    // The negated comparison also catches a NaN bound and equal bounds, which would divide by zero
    // below.
    if (!snr_db || !contrast || !(contrast->db_hil > contrast->db_min) || !std::isfinite(*snr_db)) return 1.0;
    // With db_min 10 and db_hil 30, a ratio of 15 dB gives (15 - 10) / 20 = 0.25.
    return std::clamp((*snr_db - contrast->db_min) / (contrast->db_hil - contrast->db_min), 0.0, 1.0);
}

Image make_master_image(std::span<const SpectrumLine> rows, std::span<const double> row_factors, int marker_width) {
    const int width = rows.empty() ? 0 : static_cast<int>(rows.front().size());
    Image image(width, static_cast<int>(rows.size()), colors::transparent, PixelFormat::rgba);
    std::vector<double> spectrum_norm(static_cast<std::size_t>(width));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const SpectrumLine& v = rows[r];
        const double factor = r < row_factors.size() ? row_factors[r] : 1.0;
        const int y = static_cast<int>(r);
        for (int x = 0; x < width; ++x) {
            // A line shorter than the first is filled up with 0.0, which ends as transparent; a
            // longer one is cut at the width.
            const double value = static_cast<std::size_t>(x) < v.size() ? v[static_cast<std::size_t>(x)] : 0.0;
            // Only the upper half of the level range shows: 0.5 and below become 0, and 0.75
            // becomes 0.5, which is alpha 128 at factor 1.
            spectrum_norm[static_cast<std::size_t>(x)] = std::clamp((value - 0.5) / (1.0 - 0.5), 0.0, 1.0);
        }
        const auto level_alpha = [&](int x) { return alpha_of(spectrum_norm[static_cast<std::size_t>(x)] * 255.0 * factor); };
        for (int x = 0; x < width; ++x) {
            Color pixel = kSpectrumColor;
            pixel.a = level_alpha(x);
            image.set_pixel(x, y, pixel);
        }
        // Without bins there is no peak, and the marker pixel would lie outside the image.
        if (width == 0) continue;
        const int max_index = static_cast<int>(std::max_element(spectrum_norm.begin(), spectrum_norm.end()) - spectrum_norm.begin());
        Color marker = kMarkerColor;
        // The peak pixel gets the full strength of the row whatever its own level. Its neighbours
        // below only turn white and keep the alpha of their level; a marker_width of 3 gives one
        // neighbour on either side.
        marker.a = alpha_of(255.0 * factor);
        image.set_pixel(max_index, y, marker);
        for (int n = 1; n <= marker_width / 2; ++n) {
            for (const int x : {max_index - n, max_index + n}) {
                if (x < 0 || x >= width) continue;
                marker.a = level_alpha(x);
                image.set_pixel(x, y, marker);
            }
        }
    }
    return image;
}

Outcome<std::string> save_master_image(const Image& master_image) {
    auto png = encode_png(master_image);
    if (!png) return Outcome<std::string>::failure(png.message());
    return Outcome<std::string>::success(base64_encode(png.value()));
}

Outcome<PngSize> stored_image_size(const std::string& image_data) {
    using Result = Outcome<PngSize>;
    if (image_data.size() > kMaxImageDataCharacters) return Result::failure("its image is larger than 128 MB");
    // Signature (8 bytes), then the IHDR chunk: length, type, width, height.
    const auto head = base64_decode_prefix(image_data, 24);
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!head || head->size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), head->begin()) ||
        big_endian(*head, 12) != 0x49484452u)
        return Result::failure("its image is not a PNG picture");
    PngSize size{big_endian(*head, 16), big_endian(*head, 20)};
    // The width limit is tested before the product, so the product stays far inside 64 bits even
    // for a height near 2^32.
    if (size.width < 1 || size.height < 1 || size.width > kMaxMasterWidth || size.width * size.height > kMaxMasterPixels)
        return Result::failure("its image of " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                               " pixels is empty or larger than the program shows");
    return Result::success(size);
}

Outcome<Image> load_master_image(const std::string& image_data) {
    using Result = Outcome<Image>;
    const auto size = stored_image_size(image_data);
    if (!size) return Result::failure(size.message());
    const auto bytes = base64_decode(image_data);
    if (!bytes) return Result::failure("its image is not Base64 text");
    auto decoded = decode_png(*bytes);
    if (!decoded) return Result::failure(decoded.message());
    Image image = std::move(decoded).value();
    // The limits were checked against the header only, so a picture of another size must not pass.
    if (image.width() != size.value().width || image.height() != size.value().height)
        return Result::failure("its image does not have the size its header announces");
    if (image.format() == PixelFormat::rgba) return Result::success(std::move(image));
    // Callers get RGBA in every successful case; a picture in another format is pasted onto an
    // opaque black ground.
    Image rgba(image.width(), image.height(), colors::black, PixelFormat::rgba);
    rgba.paste(image, 0, 0);
    return Result::success(std::move(rgba));
}

}  // namespace brellix::carrierview
