#include "view/widgets/application_font.h"

#include <QApplication>
#include <QFontDatabase>
#include <algorithm>
#include <cmath>

#include "view/display_density.h"

namespace brellix {

namespace {

// From the platform's font, not the current one: an application made again in
// the same process (a crash report after the window) is not scaled twice.
QFont platform_font_scaled(double factor) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pixelSize() * factor))));
    else
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

}  // namespace

void use_density_application_font() {
    // Without a class name this also drops the platform's fonts for single
    // widget classes, which would stay at their unscaled size.
    QApplication::setFont(platform_font_scaled(display_density()));
}

QFont pixel_sized_font() { return platform_font_scaled(1.0); }

}  // namespace brellix
