#pragma once
// View geometry of a carrier view: a narrow spectrogram of one channel, frequency
// offset across (base_zoom pixel columns per spectrum bin at horizontal zoom 1),
// one line per date of the view down. It has no channel raster: every column
// gives the channel's own frequency.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/outcome.h"
#include "view/analysis_interface.h"

namespace brellix {

// The fields of a stored carrier view that its geometry reads.
struct CarrierViewEntry {
    double norm_frequency_khz = 0.0;  // the channel, offset 0
    long long bandwidth_hz = 0;       // span shown, centred on the channel
    double resolution_hz = 1.0;       // width of one spectrum bin
    double resolution_seconds = 60.0; // time from one line to the next
    std::vector<UtcTime> date_list;   // date of every line, ascending
};

// The entry of the sidecar's carrier-view storage (dates as the sidecar loader
// gives them); a failure names the missing or unusable member.
Outcome<CarrierViewEntry> carrier_view_entry_from_json(const nlohmann::ordered_json& entry);

class CarrierViewInterface final : public ViewGeometry {
public:
    // Pixel columns per spectrum bin at horizontal zoom 1; the window's carrier-view
    // frequency zoom and the generator's zoomed images use the same factor.
    static constexpr int base_zoom = 2;
    static constexpr long long kMaxZoomedWidth = 16000;

    CarrierViewInterface(std::shared_ptr<const DataContainer> data_container, CarrierViewEntry entry,
                         std::shared_ptr<const TextRenderer> font);

    const CarrierViewEntry& channel_image_parameters() const { return entry_; }

    bool have_slots() const override { return false; }
    std::optional<double> get_frequency_khz(double, int) const override { return entry_.norm_frequency_khz; }
    // The line whose date span holds the date; none before the first line and from
    // the last line's own date on.
    std::optional<std::size_t> get_dataset_index(UtcTime date) const;
    std::optional<long long> get_image_pos_y(UtcTime date, int zoom_factor_y) const override;
    std::optional<UtcTime> get_date(double image_pos_y, int zoom_factor_y) const override;
    long long get_num_lines(int zoom_factor_y) const override;
    // (horizontal levels, vertical levels): 1 always, 2 and 3 while the image stays
    // at most 16000 columns wide; vertically 1, 2, 3.
    std::pair<std::vector<int>, std::vector<int>> get_zoom_levels() const;

    // Slot and row of the container's 10-kHz analysis.
    std::optional<long long> get_slot_index(double frequency_khz) const override;
    const AnalysisData* get_dataset_bydate(UtcTime date) const override;

    Image get_scale_top_bottom(StripSide side, int height, int zoom_factor_x, std::span<const double> bookmarks,
                               StripPart part = {}) const override;
    Image get_scale_left_right(StripSide side, int width, int zoom_factor_y, const TimeMarks& time_marks,
                               StripPart part = {}) const override;
    long long scale_length(StripSide side, int zoom_factor) const override;

private:
    std::shared_ptr<const DataContainer> data_container_;
    CarrierViewEntry entry_;
    std::shared_ptr<const TextRenderer> font_;
};

std::unique_ptr<CarrierViewInterface> create_interface_carrier_view(std::shared_ptr<const DataContainer> data_container,
                                                                    CarrierViewEntry entry,
                                                                    std::shared_ptr<const TextRenderer> font);

}  // namespace brellix
