/*
 * Picks an image by mode and zoom pair, places it in the view and converts between view points and
 * frequency or time. The mode selects the table, the zoom pair selects the image in it, and show()
 * puts the result on show. Loading data, taking a table or switching the carrier view only
 * prepares this state, so show() has to follow. A wheel step whose image is missing leaves its
 * place in pending_position_, which show_arrived() uses once the overview table has the level.
 */
#include "app/analysis_view.h"

#include <cmath>

#include "app/player_marker.h"

namespace brellix::app {

void AnalysisView::set_loaded_data(std::shared_ptr<DataContainer> data_set, std::unique_ptr<InfoData> info,
                                   std::string analysis_name, std::shared_ptr<const TextRenderer> font) {
    dc_ = std::move(data_set);
    info_ = std::move(info);
    analysis_name_ = std::move(analysis_name);
    mode_ = OverviewMode::CHANNELS_ALL;
    // An open carrier view belongs to the old data set, so its table and parameters go. The
    // overview table is left to drop_tables() or to the next take_overview_table().
    channel_table_.reset();
    channel_parameters_.reset();
    make_geometry(std::move(font));
}

void AnalysisView::clear_data() {
    dc_.reset();
    geometry_.reset();
    analysis_geometry_.reset();
    hide_image();
}

void AnalysisView::change_analysis(std::string analysis_name, std::shared_ptr<const TextRenderer> font) {
    analysis_name_ = std::move(analysis_name);
    mode_ = OverviewMode::CHANNELS_ALL;
    make_geometry(std::move(font));
}

// The mode and channel_parameters_ choose the branch, so callers set both first. For a carrier
// view only geometry_ is replaced and analysis_geometry_ keeps the analysis's own; otherwise both
// pointers share one object.
bool AnalysisView::make_geometry(std::shared_ptr<const TextRenderer> font) {
    if (!dc_) return false;
    if (carrier_view_open()) {
        geometry_ = create_interface_carrier_view(dc_, *channel_parameters_, std::move(font));
        return false;
    }
    analysis_geometry_ = create_interface(analysis_name_, dc_, std::move(font));
    geometry_ = analysis_geometry_;
    return true;
}

std::vector<double> AnalysisView::bookmarks() const {
    std::vector<double> khz;
    if (!info_) return khz;
    for (const auto& value : info_->get_bookmark_list(analysis_name_))
        if (value.is_number()) khz.push_back(value.get<double>());
    return khz;
}

void AnalysisView::take_overview_table(OverviewTable table) {
    // The zoom lists are read before the table is moved from on the next line.
    zoom_.set_levels(table.levels_x(), table.levels_y());
    data_table_.emplace(std::move(table));
}

void AnalysisView::drop_tables() {
    data_table_.reset();
    channel_table_.reset();
    channel_parameters_.reset();
    make_channel_level_ = nullptr;
    mode_ = OverviewMode::CHANNELS_ALL;
}

const std::optional<OverviewTable>& AnalysisView::shown_table() const {
    return mode_ == OverviewMode::CHANNELS_ONE ? channel_table_ : data_table_;
}

bool AnalysisView::show(bool keep_pos, std::optional<ImagePosition> new_pos) {
    ImagePosition restore = new_pos.value_or(ImagePosition{});
    // The old place counts only if an image was on show, and it then wins over new_pos.
    if (shown_ && keep_pos) restore = position_;
    // Emptied up front, so a missing level leaves nothing on show while position_ keeps its old
    // value.
    const std::optional<OverviewSource> before = std::exchange(shown_, std::nullopt);
    // A missing carrier view level is drawn here and added to the table, so a return to the same
    // vertical factor finds it there.
    if (mode_ == OverviewMode::CHANNELS_ONE && channel_table_ && make_channel_level_ &&
        !channel_table_->at(1, zoom_.zoom_factor_y()))
        channel_table_->add({{{1, zoom_.zoom_factor_y()}, make_channel_level_(zoom_.zoom_factor_y())}});
    const auto& table = shown_table();
    const auto source = table ? table->at(zoom_.zoom_factor_x(), zoom_.zoom_factor_y()) : std::nullopt;
    if (before && before != source) previous_ = before;
    if (!source) return false;
    shown_ = source;
    position_ = !keep_pos && !new_pos ? home_position(mode_, view_size_, image_size()) : restore;
    return true;
}

void AnalysisView::let_go_of_shown_image() {
    // An image of another view never stands in for this one's tiles, and a
    // closed view's pictures go with it.
    shown_.reset();
    previous_.reset();
}

// Unlike let_go_of_shown_image(), this also forgets the place a wheel step is waiting to use.
void AnalysisView::hide_image() {
    shown_.reset();
    previous_.reset();
    pending_position_.reset();
}

PixelSize AnalysisView::image_size() const {
    if (!shown_) return {};
    return {shown_->width(), shown_->height()};
}

bool AnalysisView::resize_view(PixelSize size) {
    const ImagePosition before = position_;
    // Positions count from the lower edge: the upper edge moves by the change.
    const int height_change = size.height - view_size_.height;
    view_size_ = size;
    if (!shown_) return false;
    // If the view shrinks from 600 to 500 pixels, y goes from -200 to -300. The image's upper edge
    // drops by the same 100 pixels as the view's, so the gap between them stays equal until
    // clamp() steps in.
    position_.y += height_change;
    return clamp() != before;
}

ImagePosition AnalysisView::clamp() {
    if (shown_) position_ = clamp_image_position(position_, view_size_, image_size());
    return position_;
}

bool AnalysisView::show_arrived() {
    if (shown_ || mode_ != OverviewMode::CHANNELS_ALL || !data_table_) return false;
    if (!data_table_->at(zoom_.zoom_factor_x(), zoom_.zoom_factor_y())) return false;
    // The exchange uses the waiting place once. Without one, show() gets neither a place nor
    // keep_pos and falls back to the home position.
    return show(false, std::exchange(pending_position_, std::nullopt));
}

void AnalysisView::wheel_step(WheelTarget target, WheelTurn turn, ViewPoint at) {
    if (!shown_) return;
    const ImagePosition before = position_;
    // A place left by an earlier step no longer fits the new zoom pair, so it is dropped before
    // the step is worked out.
    pending_position_.reset();
    const ViewPoint placed = wheel_zoom(zoom_, target, turn, at, {double(before.x), double(before.y)});
    const ImagePosition position{static_cast<int>(std::lround(placed.x)), static_cast<int>(std::lround(placed.y))};
    // A level still being drawn takes this place when it arrives.
    if (show(false, position)) return;
    pending_position_ = position;
}

std::optional<ViewCoordinates> AnalysisView::coordinates() const {
    if (!shown_ || !geometry_) return std::nullopt;
    return ViewCoordinates(*geometry_, {double(position_.x), double(position_.y), double(image_size().height)},
                           zoom_.zoom_factor_x(), zoom_.zoom_factor_y());
}

std::optional<double> AnalysisView::x_to_frequency(double x) const {
    const auto c = coordinates();
    return c ? c->x_to_frequency(x) : std::nullopt;
}

std::optional<double> AnalysisView::frequency_to_x(double frequency_khz) const {
    const auto c = coordinates();
    return c ? c->frequency_to_x(frequency_khz) : std::nullopt;
}

std::optional<UtcTime> AnalysisView::y_to_date(double y) const {
    const auto c = coordinates();
    return c ? c->y_to_date(y) : std::nullopt;
}

std::optional<double> AnalysisView::date_to_y(UtcTime date) const {
    const auto c = coordinates();
    return c ? c->date_to_y(date) : std::nullopt;
}

double AnalysisView::frequency_offset_to_x(double offset_hz) const {
    if (!channel_parameters_) return 0.0;
    // The app:: prefix is needed because the member of the same name hides the free function; the
    // same holds for the inverse below.
    return app::frequency_offset_to_x(offset_hz, *channel_parameters_, zoom_.zoom_factor_x(), image_position().x);
}

double AnalysisView::x_to_frequency_offset(double x) const {
    if (!channel_parameters_) return 0.0;
    return app::x_to_frequency_offset(x, *channel_parameters_, zoom_.zoom_factor_x(), image_position().x);
}

std::optional<ViewPoint> AnalysisView::player_marker(double carrier_offset_hz) const {
    // The validity test comes first because the player's frequency and date are dereferenced
    // below.
    if (!shown_ || !player_.is_valid()) return std::nullopt;
    const auto x = carrier_view_open() ? std::optional<double>(frequency_offset_to_x(carrier_offset_hz))
                                       : frequency_to_x(*player_.frequency_khz());
    const auto y = date_to_y(*player_.date());
    if (!x || !y) return std::nullopt;
    return ViewPoint{*x, *y};
}

bool AnalysisView::keep_in_view(ViewPoint marker) {
    const MarkerPlacement placed = keep_marker_inside(marker.x, marker.y, view_size_.width, view_size_.height);
    if (placed.shift_x == 0.0 && placed.shift_y == 0.0) return false;
    // Whole pixels, rounded away from the edge the marker was kept off.
    const auto whole = [](double shift) { return static_cast<int>(shift > 0 ? std::ceil(shift) : std::floor(shift)); };
    // A shift of 0.3 becomes 1 and -0.3 becomes -1; rounding to the nearest pixel would give 0 and
    // leave the marker too close to the edge.
    position_.x += whole(placed.shift_x);
    position_.y += whole(placed.shift_y);
    // The shift may push the image past its allowed place, so the clamp runs last and can take
    // part of it back.
    clamp();
    return true;
}

void AnalysisView::open_carrier_view(CarrierViewEntry parameters, OverviewTable table,
                                     std::shared_ptr<const TextRenderer> font, CarrierViewLevel make_level) {
    mode_ = OverviewMode::CHANNELS_ONE;
    let_go_of_shown_image();
    channel_parameters_ = std::move(parameters);
    make_channel_level_ = std::move(make_level);
    // The lists must be read before the table is moved into channel_table_. The geometry comes
    // last, since it depends on the mode and parameters set above.
    zoom_.set_levels(table.levels_x(), table.levels_y());
    channel_table_.emplace(std::move(table));
    make_geometry(std::move(font));
}

void AnalysisView::close_carrier_view(std::shared_ptr<const TextRenderer> font) {
    mode_ = OverviewMode::CHANNELS_ALL;
    let_go_of_shown_image();
    channel_table_.reset();
    channel_parameters_.reset();
    make_channel_level_ = nullptr;
    // The overview table was kept while the carrier view was open, so its zoom lists can be
    // restored without a new build.
    if (data_table_) zoom_.set_levels(data_table_->levels_x(), data_table_->levels_y());
    make_geometry(std::move(font));
}

}  // namespace brellix::app
