#pragma once
// Drawn images become textures of the GUI: QImage -> QPixmap. Qt keeps rows top
// to bottom, so no flip is needed. Pool workers return QImages (they may travel
// between threads); the conversion happens on the GUI thread.

#include <cstdint>
#include <memory>
#include <span>

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace brellix {

// A QImage of its own from tightly packed 8-bit pixels, rows top to bottom:
// 3 channels (R, G, B) or 4 (R, G, B, A). The size must match exactly.
QImage image_from_rgb_bytes(int width, int height, std::span<const std::uint8_t> pixels, int channels = 3);

// Needs the GUI application; call on the GUI thread.
QPixmap image_to_texture(const QImage& image);

// Shows one texture at its own size, top-left at (0, 0) of the widget.
class TextureWidget : public QWidget {
public:
    explicit TextureWidget(QPixmap texture, QWidget* parent = nullptr);
    const QPixmap& texture() const { return texture_; }
    QSize sizeHint() const override { return texture_.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap texture_;
};

// A new widget of the image's size placed at (0, 0); the caller owns it.
std::unique_ptr<TextureWidget> image_to_texture_widget(const QImage& image);

}  // namespace brellix
