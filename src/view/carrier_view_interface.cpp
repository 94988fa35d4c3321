/*
 * Checks a stored carrier view once and then answers geometry questions from it. Entries read by
 * carrier_view_entry_from_json have a positive bin width and bandwidth, which the width
 * calculations rely on. Vertical questions go through the entry's date list, with the division
 * inside a step left to the date_lines helpers; horizontal widths come from bandwidth, bin width
 * and base_zoom. Slot and row lookups use the data container's 10-kHz analysis instead and give
 * nothing without a container.
 */
#include "view/carrier_view_interface.h"

#include <cmath>
#include <exception>

#include "model/info_data.h"
#include "view/date_lines.h"

namespace brellix {

// A missing key makes at() throw and a wrong type makes the lambda throw; both end in the catch
// block, so the caller gets a failure with the reason instead of an exception.
Outcome<CarrierViewEntry> carrier_view_entry_from_json(const nlohmann::ordered_json& entry) {
    using Result = Outcome<CarrierViewEntry>;
    CarrierViewEntry parsed;
    try {
        const auto number = [&](const char* key) {
            const auto& value = entry.at(key);
            if (!value.is_number()) throw std::invalid_argument(std::string(key) + " is not a number");
            return value.get<double>();
        };
        parsed.norm_frequency_khz = number("norm_frequency_khz");
        // The fraction is cut off here, so 0.5 Hz becomes 0 and is then refused by the check for a
        // positive bandwidth.
        parsed.bandwidth_hz = static_cast<long long>(number("bandwidth_hz"));
        parsed.resolution_hz = number("resolution_hz");
        parsed.resolution_seconds = number("resolution_seconds");
        parsed.date_list = carrier_view_dates(entry).date_list;
    } catch (const std::exception& error) {
        return Result::failure(std::string("The stored carrier view cannot be shown: ") + error.what());
    }
    // Written as a negated comparison so that a NaN resolution is refused too. Later code divides
    // by this value.
    if (!(parsed.resolution_hz > 0.0) || parsed.bandwidth_hz <= 0)
        return Result::failure("The stored carrier view cannot be shown: its resolution or bandwidth is not positive");
    return Result::success(std::move(parsed));
}

// A null font is replaced by a blank renderer, because the scale methods dereference font_ without
// a test. A null data container is kept as it is and tested in the lookups.
CarrierViewInterface::CarrierViewInterface(std::shared_ptr<const DataContainer> data_container, CarrierViewEntry entry,
                                           std::shared_ptr<const TextRenderer> font)
    : data_container_(std::move(data_container)),
      entry_(std::move(entry)),
      font_(font ? std::move(font) : std::make_shared<BlankTextRenderer>(kFontSizeData)) {}

std::optional<std::size_t> CarrierViewInterface::get_dataset_index(UtcTime date) const {
    const auto& list = entry_.date_list;
    // The empty test must come first, since front() and back() need an element. With a single line
    // both ends are the same date, so no date is accepted.
    if (list.empty() || date < list.front() || date >= list.back()) return std::nullopt;
    return date_list_position(list, date);
}

// Adds to the entry's first line the whole image lines the date has gone into its step, so at zoom
// 3 a date halfway to the next entry lands on the second of three lines.
std::optional<long long> CarrierViewInterface::get_image_pos_y(UtcTime date, int zoom_factor_y) const {
    const auto index = get_dataset_index(date);
    if (!index) return std::nullopt;
    return line_of_date(entry_.date_list, *index, date, zoom_factor_y);
}

// Inverse of get_image_pos_y, down to fractions of a line. At zoom 3, position 7 gives 2.33: entry
// 2, plus a third of the step to entry 3.
std::optional<UtcTime> CarrierViewInterface::get_date(double image_pos_y, int zoom_factor_y) const {
    const auto& list = entry_.date_list;
    const double index_f = image_pos_y / zoom_factor_y;
    const double index_i = std::trunc(index_f);
    if (index_i < 0 || index_i >= static_cast<double>(list.size())) return std::nullopt;
    const auto line = static_cast<std::size_t>(index_i);
    const double rest = index_f - index_i;
    // The last entry has no successor to interpolate towards, so its image lines all give its own
    // date.
    if (rest == 0.0 || line + 1 >= list.size()) return list[line];
    return date_between(list[line], list[line + 1], rest);
}

long long CarrierViewInterface::get_num_lines(int zoom_factor_y) const {
    return static_cast<long long>(entry_.date_list.size()) * zoom_factor_y;
}

std::pair<std::vector<int>, std::vector<int>> CarrierViewInterface::get_zoom_levels() const {
    std::vector<int> horizontal = {1};
    for (const int x_zoom : {2, 3}) {
        // The width is worked out in double and cut to whole columns. With 12000 Hz at 4 Hz per
        // bin, zoom 2 needs 12000 columns and stays, while zoom 3 needs 18000 and is left out.
        const double width = std::trunc(static_cast<double>(entry_.bandwidth_hz) * x_zoom * base_zoom / entry_.resolution_hz);
        if (width <= static_cast<double>(kMaxZoomedWidth)) horizontal.push_back(x_zoom);
    }
    return {horizontal, {1, 2, 3}};
}

std::optional<long long> CarrierViewInterface::get_slot_index(double frequency_khz) const {
    if (!data_container_) return std::nullopt;
    const auto& analysis = data_container_->analysis_10k;
    if (!analysis.khz_first || !analysis.khz_last) return std::nullopt;
    const double first = static_cast<double>(*analysis.khz_first);
    // Both ends belong to the range, and the negated form turns NaN away before the cast.
    if (!(frequency_khz >= first && frequency_khz <= static_cast<double>(*analysis.khz_last))) return std::nullopt;
    // The difference is not negative here, so the cast rounds down: with a first channel of 500
    // kHz, 519.9 kHz falls in slot 1.
    return static_cast<long long>((frequency_khz - first) / 10.0);
}

// The pointer leads into the container's own analysis, so it must not be used after the container
// is gone. This object's shared pointer keeps the container alive.
const AnalysisData* CarrierViewInterface::get_dataset_bydate(UtcTime date) const {
    if (!data_container_) return nullptr;
    const auto& analysis = data_container_->analysis_10k;
    const auto index = analysis.get_set_index_for_date(date, data_container_->file_list);
    return index ? &analysis.data[*index] : nullptr;
}

// base_zoom is applied here and in scale_length alike; the two must agree or the reported length
// no longer fits the drawn scale. The bookmarks are not used.
Image CarrierViewInterface::get_scale_top_bottom(StripSide side, int height, int zoom_factor_x,
                                                 std::span<const double>, StripPart part) const {
    return create_carrier_scale_tb(side, height, zoom_factor_x * base_zoom, entry_.bandwidth_hz, entry_.resolution_hz,
                                   *font_, part);
}

// Neither the side nor the time marks reach the drawing, so left and right give the same strip.
Image CarrierViewInterface::get_scale_left_right(StripSide, int width, int zoom_factor_y, const TimeMarks&,
                                                 StripPart part) const {
    return create_carrier_scale_lr(width, zoom_factor_y, entry_.resolution_seconds, entry_.date_list, *font_, part);
}

long long CarrierViewInterface::scale_length(StripSide side, int zoom_factor) const {
    if (side == StripSide::top || side == StripSide::bottom)
        return carrier_scale_tb_width(zoom_factor * base_zoom, entry_.bandwidth_hz, entry_.resolution_hz);
    return static_cast<long long>(entry_.date_list.size()) * zoom_factor;
}

std::unique_ptr<CarrierViewInterface> create_interface_carrier_view(std::shared_ptr<const DataContainer> data_container,
                                                                    CarrierViewEntry entry,
                                                                    std::shared_ptr<const TextRenderer> font) {
    return std::make_unique<CarrierViewInterface>(std::move(data_container), std::move(entry), std::move(font));
}

}  // namespace brellix
