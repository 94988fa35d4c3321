#pragma once
// The master image of a carrier view: one pixel per bin across, one row per line
// down (the earliest at the top), orange with an alpha that carries the level and
// the channel's signal-to-noise ratio at the line's date, and a white peak marker.
// Stored as Base64 text of its PNG.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "carrierview/carrier_view_job.h"
#include "platform/outcome.h"
#include "raster/image.h"

namespace brellix::carrierview {

inline constexpr Color kSpectrumColor{255, 144, 63, 255};
inline constexpr Color kMarkerColor{255, 255, 255, 255};

// The analysis contrast the rows are weighed by (dB).
struct RowContrast {
    double db_min = 0.0;
    double db_hil = 0.0;
};

// How strongly a row shows: 0 at or below db_min, 1 from db_hil on, linear in
// between. Without a ratio or a usable contrast the row shows at full strength.
double snr_factor(std::optional<double> snr_db, std::optional<RowContrast> contrast);

// Rows of equal length (the first row's length is the width); one factor per row.
Image make_master_image(std::span<const SpectrumLine> rows, std::span<const double> row_factors, int marker_width);

// Base64 of the PNG of the image.
Outcome<std::string> save_master_image(const Image& master_image);

// Limits of a stored master image: what the program can show.
inline constexpr std::int64_t kMaxMasterWidth = 16000;
inline constexpr std::int64_t kMaxMasterPixels = std::int64_t{16} << 20;
inline constexpr std::size_t kMaxImageDataCharacters = std::size_t{128} << 20;

struct PngSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};
// The size a stored image announces in its PNG header, read from the first bytes
// of the text without decoding the picture; a failure says what is wrong.
Outcome<PngSize> stored_image_size(const std::string& image_data);

// Decodes the stored text into the RGBA master image. The size is checked
// against the limits before the picture is decoded.
Outcome<Image> load_master_image(const std::string& image_data);

}  // namespace brellix::carrierview
