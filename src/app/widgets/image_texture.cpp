/*
 * Turns raw pixel bytes into a QImage, that into a QPixmap, and shows the pixmap in a widget of
 * the same size.
 */
#include "app/widgets/image_texture.h"

#include <QPainter>
#include <stdexcept>

namespace brellix {

QImage image_from_rgb_bytes(int width, int height, std::span<const std::uint8_t> pixels, int channels) {
    if (width < 0 || height < 0 || (channels != 3 && channels != 4))
        throw std::invalid_argument("image size or channel count out of range");
    // Widened before multiplying, so that large sizes do not overflow int. A 2 x 2 RGB image has 6
    // bytes per row and needs exactly 12.
    const auto row_bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    if (pixels.size() != row_bytes * static_cast<std::size_t>(height))
        throw std::invalid_argument("pixel buffer does not match the image size");
    // An empty image yields a null QImage, but only with an empty buffer; leftover bytes have
    // already thrown above.
    if (width == 0 || height == 0) return QImage();
    // The row length is passed explicitly because QImage otherwise assumes rows padded to 4 bytes,
    // 8 instead of 6 here.
    const QImage view(pixels.data(), width, height, static_cast<qsizetype>(row_bytes),
                      channels == 3 ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
    return view.copy();  // the view does not own the bytes
}

QPixmap image_to_texture(const QImage& image) { return QPixmap::fromImage(image); }

TextureWidget::TextureWidget(QPixmap texture, QWidget* parent) : QWidget(parent), texture_(std::move(texture)) {
    setGeometry(0, 0, texture_.width(), texture_.height());
}

void TextureWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, texture_);
}

std::unique_ptr<TextureWidget> image_to_texture_widget(const QImage& image) {
    return std::make_unique<TextureWidget>(image_to_texture(image));
}

}  // namespace brellix
