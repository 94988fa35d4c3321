#pragma once
// View geometry of the analysis shown in the main window: converts between pixels
// of the overview image and frequency slots and UTC dates at each zoom factor,
// keeps the hidden channels, steps from slot to slot, interpolates the
// signal-to-noise ratio of a slot at a date, and draws the scale strips around
// the image.
//
// Overview image layout: at horizontal zoom 1 slot i owns the pixel columns 7i to
// 7i + 6 (centre 7i + 3); horizontal zoom 2 and 3 stretch that. Pixel lines count
// from the top edge (line 0 = the earliest date). Positions may be fractional.
// Positions off the image, frequencies off the raster and dates outside the
// recordings give std::nullopt, never an error.
//
// The geometry works on the window's data set on the GUI thread. The only fields
// it edits are the analysis's hidden-channel list (set_slot_state) and, through
// get_contrast, its contrast; overview builds copy both when they start.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "model/data_container.h"
#include "raster/image.h"
#include "raster/text_renderer.h"
#include "view/scale_strips.h"

namespace brellix {

// Bisection over an ascending date list for a date with list.front() <= date <
// list.back(): the last position whose date is not after it.
std::size_t date_list_position(std::span<const UtcTime> list, UtcTime date);

// What every view geometry (analysis or carrier view) answers.
class ViewGeometry {
public:
    virtual ~ViewGeometry() = default;

    // True for analysis geometries (a channel raster), false for carrier views.
    virtual bool have_slots() const = 0;
    virtual std::optional<double> get_frequency_khz(double image_pos_x, int zoom_factor_x) const = 0;
    virtual std::optional<long long> get_image_pos_y(UtcTime date, int zoom_factor_y) const = 0;
    virtual std::optional<UtcTime> get_date(double image_pos_y, int zoom_factor_y) const = 0;
    virtual long long get_num_lines(int zoom_factor_y) const = 0;
    // Slot index and row of the analysis (the 10-kHz analysis for a carrier view).
    virtual std::optional<long long> get_slot_index(double frequency_khz) const = 0;
    virtual const AnalysisData* get_dataset_bydate(UtcTime date) const = 0;

    // New strip images, whole or a part of them along the image's edge. `side`
    // top/bottom or left/right; bookmarks are kHz values.
    virtual Image get_scale_top_bottom(StripSide side, int height, int zoom_factor_x, std::span<const double> bookmarks,
                                       StripPart part = {}) const = 0;
    virtual Image get_scale_left_right(StripSide side, int width, int zoom_factor_y, const TimeMarks& time_marks,
                                       StripPart part = {}) const = 0;
    // The length of a strip along the image's edge: the width of one above or
    // below it, the height of one beside it.
    virtual long long scale_length(StripSide side, int zoom_factor) const = 0;
};

// The channel-raster geometry of the legacy low-resolution analysis (rows of
// zoom_factor_y lines each) and the base of the high-resolution geometries.
class AnalysisInterface10kLowRes : public ViewGeometry {
public:
    AnalysisInterface10kLowRes(std::shared_ptr<DataContainer> data_container, std::shared_ptr<const TextRenderer> font);

    bool have_slots() const override { return true; }

    long long slot_step_khz() const { return slot_step_khz_; }
    int highest_zoom_factor() const { return highest_zoom_factor_; }
    const AnalysisInfo10K& analysis() const { return *analysis_; }
    // One date per row, with image_gap_height * highest_zoom_factor filler dates
    // in front of every row that begins a recording block.
    const std::vector<UtcTime>& date_list() const { return date_list_; }

    std::optional<double> get_next_frequency(double current_khz, bool up = true) const;
    // The analysis's own contrast record: a change made through it is seen by
    // everything that reads the analysis.
    ContrastInfo& get_contrast() { return analysis_->contrast; }
    std::optional<long long> get_minimum_slot_khz() const { return analysis_->khz_first; }
    std::optional<long long> get_maximum_slot_khz() const { return analysis_->khz_last; }
    std::optional<long long> get_slot_index(double frequency_khz) const override;
    bool is_hidden_slot(double frequency_khz) const;
    // Hides a shown slot or shows a hidden one (the list keeps the order of hiding).
    void set_slot_state(double frequency_khz);

    std::optional<double> get_frequency_khz(double image_pos_x, int zoom_factor_x) const override;
    // Middle of the centre column of the frequency's channel; no range test.
    double get_image_pos_x(double frequency_khz, int zoom_factor_x) const;
    std::optional<long long> get_image_pos_y(UtcTime date, int zoom_factor_y) const override;
    std::optional<UtcTime> get_date(double image_pos_y, int zoom_factor_y) const override;
    long long get_num_lines(int zoom_factor_y) const override;

    // screen: the date-list position (clamped to the list); otherwise the row
    // index of the analysis (none outside the recordings).
    std::optional<std::size_t> get_dataset_index(UtcTime date, bool screen) const;
    // The last date-list position not after the date, 0 before the first entry;
    // none only for an empty list.
    std::optional<std::size_t> get_dataset_index_screen(UtcTime date) const;
    const AnalysisData* get_dataset_bydate(UtcTime date) const override;
    UtcTime get_date_by_dataset_index(std::size_t index) const { return analysis_->data.at(index).date; }

    // Signal minus noise of a slot, interpolated in time between the two rows
    // around the date; the last row's value from the last row on; none outside
    // the recordings or off the raster.
    std::optional<double> get_snr_for_date(double frequency_khz, UtcTime date) const;

    Image get_scale_top_bottom(StripSide side, int height, int zoom_factor_x, std::span<const double> bookmarks,
                               StripPart part = {}) const override;
    Image get_scale_left_right(StripSide side, int width, int zoom_factor_y, const TimeMarks& time_marks,
                               StripPart part = {}) const override;
    long long scale_length(StripSide side, int zoom_factor) const override;

protected:
    // For the high-resolution geometries: another analysis record, slot step,
    // filler multiplier and frequency strip.
    AnalysisInterface10kLowRes(std::shared_ptr<DataContainer> data_container, std::shared_ptr<const TextRenderer> font,
                               AnalysisInfo10K DataContainerFields::*analysis, long long slot_step_khz,
                               int highest_zoom_factor, FrequencyRaster raster);
    const TextRenderer& font() const { return *font_; }

private:
    void make_date_list();

    std::shared_ptr<DataContainer> data_container_;
    std::shared_ptr<const TextRenderer> font_;
    AnalysisInfo10K* analysis_;
    long long slot_step_khz_;
    int highest_zoom_factor_;
    FrequencyRaster raster_;
    std::vector<UtcTime> date_list_;
};

// Geometry of every analysis the import writes: one line per date-list entry at
// vertical level 8, 8/z entries per line below it, z/8 lines per entry above it
// (levels 1, 2, 4, 8, 16, 32); gaps between recording blocks take 64 entries.
class AnalysisInterfaceHighRes final : public AnalysisInterface10kLowRes {
public:
    // analysis_name: one of the five analyses the import writes.
    AnalysisInterfaceHighRes(std::shared_ptr<DataContainer> data_container, std::shared_ptr<const TextRenderer> font,
                             std::string_view analysis_name);

    std::optional<long long> get_image_pos_y(UtcTime date, int zoom_factor_y) const override;
    std::optional<UtcTime> get_date(double image_pos_y, int zoom_factor_y) const override;
    long long get_num_lines(int zoom_factor_y) const override;
    Image get_scale_left_right(StripSide side, int width, int zoom_factor_y, const TimeMarks& time_marks,
                               StripPart part = {}) const override;
    long long scale_length(StripSide side, int zoom_factor) const override;
    // The dates the time strip of a vertical level gets, one per strip row.
    std::vector<UtcTime> scale_dates(int zoom_factor_y) const;

private:
    // Every step-th entry of the date list, each `copies` times.
    std::pair<std::size_t, std::size_t> scale_date_steps(int zoom_factor_y) const;
};

// The geometry that fits an analysis name ("analysis_10k", "analysis_9k",
// "analysis_5k", "analysis_1k", "analysis_fm", "analysis_10k_lowres"; exact
// text); null for any other name.
std::unique_ptr<AnalysisInterface10kLowRes> create_interface(std::string_view analysis_name,
                                                             std::shared_ptr<DataContainer> data_container,
                                                             std::shared_ptr<const TextRenderer> font);

// The program font for scale strips (12 px). When it cannot be opened the strips
// are drawn without labels and `error` says why, for the window to show once.
struct ScaleFont {
    std::shared_ptr<const TextRenderer> renderer;
    std::string error;
};
ScaleFont open_scale_font();

}  // namespace brellix
