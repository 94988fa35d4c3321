#pragma once
// PNG files in and out (8 bits per component, RGB or RGBA). Failures come back as
// an outcome with a message for the user, never as an exception.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/outcome.h"
#include "raster/image.h"

namespace brellix {

// The PNG bytes of an image.
Outcome<std::vector<std::uint8_t>> encode_png(const Image& image);

// Decodes PNG bytes of any colour type into an RGB image, or RGBA when the PNG
// carries transparency (an alpha channel or a transparent colour).
Outcome<Image> decode_png(std::span<const std::uint8_t> bytes);

// Writes the image as a PNG file, replacing an existing file atomically: a
// failed write leaves the old file as it was.
Status write_png(const std::filesystem::path& path, const Image& image);

Outcome<Image> read_png(const std::filesystem::path& path);

}  // namespace brellix
