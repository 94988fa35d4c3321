/*
 * Converts between Image and PNG bytes in memory through libpng's simplified API, and wraps both
 * directions for files. Writing encodes the whole image before the target file is touched; reading
 * loads the whole file before decoding. Errors that libpng reports come back as message text in
 * the result.
 */
#include "raster/png_io.h"

#include <cstring>
#include <exception>
#include <iterator>
#include <string>
#include <string_view>

#include <png.h>

#include "platform/atomic_file.h"
#include "platform/regular_file.h"

namespace brellix {

namespace {

// libpng's simplified API reports through its own setjmp and a message buffer;
// this frees its state on every path.
struct PngImage {
    png_image image;
    PngImage() {
        // libpng expects a zeroed structure with the version set before the first call. The zeroed
        // state pointer also lets the destructor run when no call has allocated anything.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
    }
    ~PngImage() { png_image_free(&image); }
    // A copy would share libpng's state pointer, and both destructors would free it.
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
    std::string message() const { return image.message; }
};

}  // namespace

Outcome<std::vector<std::uint8_t>> encode_png(const Image& image) {
    using Result = Outcome<std::vector<std::uint8_t>>;
    if (image.empty()) return Result::failure("Cannot write an empty image as PNG");
    PngImage png;
    png.image.width = static_cast<png_uint_32>(image.width());
    png.image.height = static_cast<png_uint_32>(image.height());
    png.image.format = image.format() == PixelFormat::rgba ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    const png_int_32 stride = image.width() * image.channels();
    png_alloc_size_t size = 0;
    // With a null buffer this call only measures: it stores the needed byte count in size. The
    // second call then writes into a vector of that size.
    if (!png_image_write_to_memory(&png.image, nullptr, &size, 0, image.bytes().data(), stride, nullptr))
        return Result::failure("Cannot encode the PNG image: " + png.message());
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&png.image, bytes.data(), &size, 0, image.bytes().data(), stride, nullptr))
        return Result::failure("Cannot encode the PNG image: " + png.message());
    bytes.resize(size);
    return Result::success(std::move(bytes));
}

Outcome<Image> decode_png(std::span<const std::uint8_t> bytes) {
    PngImage png;
    if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()))
        return Outcome<Image>::failure("Not a readable PNG image: " + png.message());
    const bool alpha = (png.image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Set between begin and finish, so that libpng converts palette, grey or 16-bit files to 8-bit
    // RGB or RGBA. The alpha flag has to be read first, as this overwrites it.
    png.image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    Image image(static_cast<int>(png.image.width), static_cast<int>(png.image.height), colors::black,
                alpha ? PixelFormat::rgba : PixelFormat::rgb);
    if (!png_image_finish_read(&png.image, nullptr, image.bytes().data(), image.width() * image.channels(), nullptr))
        return Outcome<Image>::failure("Not a readable PNG image: " + png.message());
    return Outcome<Image>::success(std::move(image));
}

Status write_png(const std::filesystem::path& path, const Image& image) {
    auto encoded = encode_png(image);
    if (!encoded) return failed(encoded.message());
    const auto& bytes = encoded.value();
    // Exceptions from replacing the file become a failed Status here, with the path in the
    // message.
    try {
        replace_file_atomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const std::exception& error) {
        return failed("Cannot write " + path.string() + ": " + error.what());
    }
    return succeeded();
}

Outcome<Image> read_png(const std::filesystem::path& path) {
    RegularFileStream file(path);
    if (!file)
        return Outcome<Image>::failure("Cannot open " + path.string() + " (" + open_failure_text(file.reason()) + ")");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return Outcome<Image>::failure("Cannot read " + path.string());
    auto image = decode_png(bytes);
    if (!image) return Outcome<Image>::failure(path.string() + ": " + image.message());
    return image;
}

}  // namespace brellix
