/*
 * Looks up what a zoom pair shows and works out where the image sits. Images are added as they
 * arrive, and a lookup falls back from the pair's own image to the x1 image of its level, so one
 * arrival serves every horizontal factor of that level.
 */
#include "app/overview_table.h"

#include <algorithm>

namespace brellix::app {

OverviewTable::OverviewTable(OverviewImageTable images, std::vector<int> levels_x, std::vector<int> levels_y)
    : images_(std::move(images)), levels_x_(std::move(levels_x)), levels_y_(std::move(levels_y)) {}

void OverviewTable::add(const OverviewImageTable& images) {
    // emplace leaves a held image in place, so tiles keyed by its address are still found.
    for (const auto& [pair, image] : images) images_.emplace(pair, image);
}

std::optional<OverviewSource> OverviewTable::at(int zoom_factor_x, int zoom_factor_y) const {
    if (const auto own = images_.find({zoom_factor_x, zoom_factor_y}); own != images_.end() && own->second)
        return OverviewSource{own->second, 1};
    if (zoom_factor_x < 1) return std::nullopt;
    // With only (1, 2) held, at(4, 2) gives that image with stretch 4.
    if (const auto base = images_.find({1, zoom_factor_y}); base != images_.end() && base->second)
        return OverviewSource{base->second, zoom_factor_x};
    return std::nullopt;
}

bool OverviewTable::complete() const {
    for (const int y : levels_y_)
        for (const int x : levels_x_)
            if (!at(x, y)) return false;
    return true;
}

ImagePosition home_position(OverviewMode mode, PixelSize view, PixelSize image) {
    // Integer division truncates toward zero, as the centring wants.
    const int x = mode == OverviewMode::CHANNELS_ONE ? (view.width - image.width) / 2 : 0;
    // A view 600 high and an image 1000 high give y = -400.
    return {x, view.height - image.height};
}

ImagePosition clamp_image_position(ImagePosition p, PixelSize view, PixelSize image) {
    if (p.x < kImageBorder - image.width) p.x = kImageBorder - image.width;
    // Checked after the near limit, so it wins: view 120 and image 50 give limits 50 and 20, and x
    // ends at 20.
    if (p.x > view.width - kImageBorder) p.x = view.width - kImageBorder;
    if (p.y < kImageBorder - image.height) p.y = kImageBorder - image.height;
    if (p.y > view.height - kImageBorder) p.y = view.height - kImageBorder;
    return p;
}

}  // namespace brellix::app
