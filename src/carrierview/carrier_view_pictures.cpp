/*
 * Builds the opaque pictures a stored view is shown with. The master image is widened as a whole
 * first; its rows are then stretched down, blended over their ground colour and written one at a
 * time. The ground is blue on the rows that hour_line_rows picks from the dates, and shows only as
 * far as the alpha of the spectrum lets it. CarrierViewPictures runs this once per vertical factor
 * and answers later calls from its map.
 */
#include "carrierview/carrier_view_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace brellix::carrierview {

namespace {

// Cubic convolution weight for a source row at distance t: 1 at 0, 0 at 1 and from 2 on, and
// negative in between, as with -0.0625 at 1.5. The negative part is why a mixed value can leave 0
// to 255.
double keys_kernel(double t) {
    t = std::abs(t);
    if (t <= 1.0) return (1.5 * t - 2.5) * t * t + 1.0;
    if (t < 2.0) return ((-0.5 * t + 2.5) * t - 4.0) * t + 2.0;
    return 0.0;
}

// Row y of the image stretched down by a whole factor with the bicubic kernel,
// pixel centres aligned, the edge rows repeated beyond the edges.
void stretched_row(const Image& source, int factor, int y, std::vector<std::uint8_t>& row) {
    const std::size_t row_bytes = static_cast<std::size_t>(source.width()) * static_cast<std::size_t>(source.channels());
    row.resize(row_bytes);
    if (factor == 1) {
        const auto in = source.row(y);
        std::copy(in.begin(), in.end(), row.begin());
        return;
    }
    // For factor 4 and y 0 the centre is -0.375, so the four rows are -2 to 1, which the clamp
    // below turns into 0, 0, 0 and 1.
    const double centre = (y + 0.5) / factor - 0.5;
    const int first = static_cast<int>(std::floor(centre)) - 1;
    std::array<double, 4> weight{};
    std::array<const std::uint8_t*, 4> rows{};
    double sum = 0.0;
    for (int k = 0; k < 4; ++k) {
        weight[static_cast<std::size_t>(k)] = keys_kernel(centre - (first + k));
        sum += weight[static_cast<std::size_t>(k)];
        rows[static_cast<std::size_t>(k)] = source.row(std::clamp(first + k, 0, source.height() - 1)).data();
    }
    for (std::size_t i = 0; i < row_bytes; ++i) {
        double value = 0.0;
        for (std::size_t k = 0; k < 4; ++k) value += weight[k] * rows[k][i];
        row[i] = static_cast<std::uint8_t>(std::clamp(std::lround(value / sum), 0L, 255L));
    }
}

int utc_hour(UtcTime date) { return civil_from_utc(date).hour; }

}  // namespace

std::vector<int> hour_line_rows(std::span<const UtcTime> date_list) {
    std::vector<int> rows;
    // Row 1 gets no line even when its hour differs from row 0. Only the hour of the day is
    // compared, so two neighbours exactly 24 hours apart count as equal.
    for (std::size_t r = 2; r < date_list.size(); ++r)
        if (utc_hour(date_list[r]) != utc_hour(date_list[r - 1])) rows.push_back(static_cast<int>(r));
    return rows;
}

Image carrier_view_picture(const Image& master_image, std::span<const UtcTime> date_list, int zoom_x, int zoom_y) {
    const Image across = resize_width_bicubic(master_image, master_image.width() * zoom_x);
    const int width = across.width();
    const int height = across.height() * zoom_y;
    Image picture(width, height, colors::black, PixelFormat::rgb);
    std::vector<bool> hour_line(static_cast<std::size_t>(height), false);
    // The bound matters when there are more dates than image rows; the surplus ones are ignored.
    for (const int r : hour_line_rows(date_list))
        if (r * zoom_y < height) hour_line[static_cast<std::size_t>(r * zoom_y)] = true;
    // Row by row: the stretched spectrum is never held whole.
    std::vector<std::uint8_t> spectrum_row;
    for (int y = 0; y < height; ++y) {
        stretched_row(across, zoom_y, y, spectrum_row);
        const Color ground = hour_line[static_cast<std::size_t>(y)] ? kHourLineColor : colors::black;
        const std::uint8_t* in = spectrum_row.data();
        std::uint8_t* out = picture.row(y).data();
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            const int a = in[3];
            // Adding 127 rounds the division to the nearest value: 200 at alpha 128 over ground
            // 100 gives 38427 / 255 = 150. The steps of 4 and 3 bytes need an RGBA master and an
            // RGB picture.
            out[0] = static_cast<std::uint8_t>((in[0] * a + ground.r * (255 - a) + 127) / 255);
            out[1] = static_cast<std::uint8_t>((in[1] * a + ground.g * (255 - a) + 127) / 255);
            out[2] = static_cast<std::uint8_t>((in[2] * a + ground.b * (255 - a) + 127) / 255);
        }
    }
    return picture;
}

CarrierViewPictures::CarrierViewPictures(Image master_image, std::vector<UtcTime> date_list, int base_frequency_zoom)
    : master_(std::move(master_image)), date_list_(std::move(date_list)), base_frequency_zoom_(std::max(1, base_frequency_zoom)) {}

SharedImage CarrierViewPictures::level(int zoom_y) {
    zoom_y = std::max(1, zoom_y);
    if (const auto it = levels_.find(zoom_y); it != levels_.end()) return it->second;
    auto picture = std::make_shared<const Image>(carrier_view_picture(master_, date_list_, base_frequency_zoom_, zoom_y));
    // Levels are never dropped while this object lives, so each new factor adds its full size to
    // the memory held.
    levels_.emplace(zoom_y, picture);
    return picture;
}

std::size_t CarrierViewPictures::level_bytes(int zoom_y) const {
    return static_cast<std::size_t>(master_.width()) * static_cast<std::size_t>(base_frequency_zoom_) *
           static_cast<std::size_t>(master_.height()) * static_cast<std::size_t>(std::max(1, zoom_y)) * 3;
}

}  // namespace brellix::carrierview
