#pragma once
// The analysis view of the main window without its widgets: the data set on
// show with its viewing state, the analysis and the mode (all channels or one
// carrier view), the view geometry, the overview images by zoom pair, the zoom,
// the marked time range, the play position, and where the image sits in the
// image view. Positions are the view's: origin at its lower-left corner, y
// upward; the image's place is its lower-left corner.
//
// The window owns one, tells it the size of the image view, and draws what it
// says; everything here runs on the GUI thread and is tested without a screen.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/coordinates.h"
#include "app/overview_table.h"
#include "app/time_mark_cycle.h"
#include "app/view_coordinates.h"
#include "app/window_constants.h"
#include "app/zoom_levels.h"
#include "model/data_container.h"
#include "model/info_data.h"
#include "raster/text_renderer.h"
#include "view/analysis_interface.h"
#include "view/carrier_view_interface.h"

namespace brellix::app {

class AnalysisView {
public:
    // ---- the data set and its geometry ----
    // A data set just read: its sidecar state and the analysis to show, in the
    // overview mode; the geometry is made with `font` (its strips' labels).
    void set_loaded_data(std::shared_ptr<DataContainer> data_set, std::unique_ptr<InfoData> info,
                         std::string analysis_name, std::shared_ptr<const TextRenderer> font);
    // No data set any more (a load that failed after the old one was let go).
    void clear_data();
    // Another analysis of the data set, in the overview mode.
    void change_analysis(std::string analysis_name, std::shared_ptr<const TextRenderer> font);
    // Makes the geometry of the current mode: the carrier view's while one is
    // open, else the analysis's. True when the analysis geometry was made anew.
    bool make_geometry(std::shared_ptr<const TextRenderer> font);

    const std::shared_ptr<DataContainer>& data_set() const { return dc_; }
    InfoData* info() const { return info_.get(); }
    const std::string& analysis_name() const { return analysis_name_; }
    OverviewMode mode() const { return mode_; }
    bool carrier_view_open() const { return mode_ == OverviewMode::CHANNELS_ONE && channel_parameters_.has_value(); }
    // The geometry in use (the carrier view's while one is open) and the analysis's.
    const std::shared_ptr<ViewGeometry>& geometry() const { return geometry_; }
    AnalysisInterface10kLowRes* analysis_geometry() const { return analysis_geometry_.get(); }
    const std::shared_ptr<AnalysisInterface10kLowRes>& shared_analysis_geometry() const { return analysis_geometry_; }
    const std::optional<CarrierViewEntry>& channel_parameters() const { return channel_parameters_; }
    // The kHz values of the bookmarks of the analysis on show.
    std::vector<double> bookmarks() const;

    // ---- the images ----
    // The overview's images arrived from a build: the table and its zoom lists.
    void take_overview_table(OverviewTable table);
    // Every image goes (a new load); the one on show goes at the next show().
    void drop_tables();
    std::optional<OverviewTable>& overview_table() { return data_table_; }
    const std::optional<OverviewTable>& overview_table() const { return data_table_; }
    // The table of the mode: the carrier view's or the overview's.
    const std::optional<OverviewTable>& shown_table() const;

    ZoomLevels& zoom() { return zoom_; }
    const ZoomLevels& zoom() const { return zoom_; }
    TimeMarkCycle& time_marks() { return time_marks_; }
    const TimeMarkCycle& time_marks() const { return time_marks_; }
    Coordinates& player() { return player_; }
    const Coordinates& player() const { return player_; }

    // ---- the image on show and its place ----
    void set_view_size(PixelSize size) { view_size_ = size; }
    // The view grows or shrinks (a panel below it, the window's size): the image
    // on show keeps its place under the view's upper edge, as far as clamp()
    // allows. True when the image moved.
    bool resize_view(PixelSize size);
    PixelSize view_size() const { return view_size_; }
    // Shows the image of the zoom pair from the table of the mode: at the old
    // image's place (keep_pos), at new_pos, or at the home position. Nothing is
    // shown when the pair's level has not arrived; the place asked for is then
    // kept for when it arrives. True when an image is on show.
    bool show(bool keep_pos = false, std::optional<ImagePosition> new_pos = std::nullopt);
    // Nothing on show (the table goes with the next load).
    void hide_image();
    const std::optional<OverviewSource>& shown() const { return shown_; }
    // The image shown before the last change of zoom pair, while the new one is
    // being made: what a paint may stretch in its place.
    const std::optional<OverviewSource>& previous() const { return previous_; }
    PixelSize image_size() const;
    ImagePosition image_position() const { return position_; }
    void set_image_position(ImagePosition position) { position_ = position; }
    // Keeps 100 pixels of the image in view; returns how far the image moved.
    ImagePosition clamp();
    // Shows the pair on show once its level has arrived, at the place a zoom step
    // asked for. True when it did.
    bool show_arrived();

    // The wheel step at a point of the view: zooms by the target and turn,
    // keeping the point in place, and shows the new pair.
    void wheel_step(WheelTarget target, WheelTurn turn, ViewPoint at);

    // ---- conversions, only while an image is shown ----
    std::optional<ViewCoordinates> coordinates() const;
    std::optional<double> x_to_frequency(double x) const;
    std::optional<double> frequency_to_x(double frequency_khz) const;
    std::optional<UtcTime> y_to_date(double y) const;
    std::optional<double> date_to_y(UtcTime date) const;
    double frequency_offset_to_x(double offset_hz) const;
    double x_to_frequency_offset(double x) const;

    // Where the play marker stands in the view, or none (no play position, no
    // image, off the geometry). In a carrier view it stands at the carrier offset.
    std::optional<ViewPoint> player_marker(double carrier_offset_hz = 0.0) const;
    // Moves the image by what the marker lacks to stand at least 4 pixels inside
    // the view, as far as the image allows. True when the image moved.
    bool keep_in_view(ViewPoint marker);

    // ---- the carrier view ----
    // The picture of a vertical zoom factor at horizontal factor 1, made when first shown.
    using CarrierViewLevel = std::function<SharedImage(int zoom_factor_y)>;
    // Opens one with its images (zoom lists from the geometry) or closes it. A
    // vertical level the table lacks is made by `make_level` when it is shown.
    void open_carrier_view(CarrierViewEntry parameters, OverviewTable table, std::shared_ptr<const TextRenderer> font,
                           CarrierViewLevel make_level = {});
    void close_carrier_view(std::shared_ptr<const TextRenderer> font);

private:
    void let_go_of_shown_image();

    std::shared_ptr<DataContainer> dc_;
    std::unique_ptr<InfoData> info_;
    std::string analysis_name_;
    OverviewMode mode_ = OverviewMode::CHANNELS_ALL;
    std::shared_ptr<ViewGeometry> geometry_;
    std::shared_ptr<AnalysisInterface10kLowRes> analysis_geometry_;
    std::optional<OverviewTable> data_table_;
    std::optional<OverviewTable> channel_table_;
    std::optional<CarrierViewEntry> channel_parameters_;
    CarrierViewLevel make_channel_level_;
    ZoomLevels zoom_;
    TimeMarkCycle time_marks_;
    Coordinates player_;
    PixelSize view_size_;
    std::optional<OverviewSource> shown_;
    std::optional<OverviewSource> previous_;
    ImagePosition position_;
    // Where a zoom step put an image whose level had not arrived yet.
    std::optional<ImagePosition> pending_position_;
};

}  // namespace brellix::app
