/*
 * Converts between image pixels, slot frequencies and row dates, and feeds the same geometry to
 * the scale strips. The constructor builds date_list_ once from the analysis rows plus filler
 * dates for the gaps. Screen positions and time strips count in that list, while signal lookups
 * count in the rows themselves, so the two kinds of index must not be mixed. The high-resolution
 * class shares the horizontal half and overrides the vertical one, where zoom 8 means one entry
 * per line. create_interface picks the class by analysis name.
 */
#include "view/analysis_interface.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/constants.h"
#include "view/date_lines.h"

namespace brellix {

namespace {

// The seconds part of a difference, as a calendar difference keeps it: whole
// seconds counted from the start of its day (0 .. 86399).
long long whole_seconds_of(Microseconds difference) {
    // floor rounds down for negative differences too, and the added 86400 lifts a negative
    // remainder back into the day: -0.5 s gives -1 and then 86399, while 90000 s gives 3600.
    const long long seconds = std::chrono::floor<std::chrono::seconds>(difference).count();
    return ((seconds % 86400) + 86400) % 86400;
}

struct HighResKind {
    std::string_view name;
    AnalysisInfo10K DataContainerFields::*analysis;
    long long slot_step_khz;
    FrequencyRaster raster;
};

constexpr HighResKind kHighResKinds[] = {
    {AnalysisName::ANALYSIS_10K, &DataContainerFields::analysis_10k, 10, FrequencyRaster::f10k},
    {AnalysisName::ANALYSIS_9K, &DataContainerFields::analysis_9k, 9, FrequencyRaster::f9k},
    {AnalysisName::ANALYSIS_5K, &DataContainerFields::analysis_5k, 5, FrequencyRaster::f5k},
    {AnalysisName::ANALYSIS_1K, &DataContainerFields::analysis_1k, 1, FrequencyRaster::f1k},
    {AnalysisName::ANALYSIS_FM, &DataContainerFields::analysis_fm, 100, FrequencyRaster::ffm},
};

const HighResKind* high_res_kind(std::string_view name) {
    for (const auto& kind : kHighResKinds)
        if (kind.name == name) return &kind;
    return nullptr;
}

const HighResKind& high_res_kind_or_throw(std::string_view name) {
    if (const HighResKind* kind = high_res_kind(name)) return *kind;
    throw std::invalid_argument("no high-resolution analysis named " + std::string(name));
}

constexpr int kHighResZoomFactor = 8;

}  // namespace

// The list must not be empty, since size() - 1 would wrap. For dates 10, 20, 30, 40 and date 25
// the first mid is 1, and 20 <= 25 < 30 returns 1. low and high are signed because a date before
// the first entry drives high to -1; the loop then ends and the last position comes back, so
// get_dataset_index_screen rules that case out first.
std::size_t date_list_position(std::span<const UtcTime> list, UtcTime date) {
    const std::size_t maximum = list.size() - 1;
    std::ptrdiff_t low = 0;
    auto high = static_cast<std::ptrdiff_t>(maximum);
    while (low <= high) {
        const auto mid = static_cast<std::size_t>((low + high) / 2);
        // Comes before the comparison below, which reads list[mid + 1] and would run past the end
        // here.
        if (mid == maximum) return maximum;
        if (list[mid] <= date && date < list[mid + 1]) return mid;
        if (list[mid] < date)
            low = static_cast<std::ptrdiff_t>(mid) + 1;
        else
            high = static_cast<std::ptrdiff_t>(mid) - 1;
    }
    return maximum;
}

AnalysisInterface10kLowRes::AnalysisInterface10kLowRes(std::shared_ptr<DataContainer> data_container,
                                                       std::shared_ptr<const TextRenderer> font)
    : AnalysisInterface10kLowRes(std::move(data_container), std::move(font), &DataContainerFields::analysis_10k, 10, 1,
                                 FrequencyRaster::f10k) {}

// data_container_ is declared before analysis_ and so is set first; analysis_ points into the
// container, which the shared pointer keeps alive. The container must not be null. A null font
// becomes a blank renderer, so font_ can be dereferenced everywhere.
AnalysisInterface10kLowRes::AnalysisInterface10kLowRes(std::shared_ptr<DataContainer> data_container,
                                                       std::shared_ptr<const TextRenderer> font,
                                                       AnalysisInfo10K DataContainerFields::*analysis,
                                                       long long slot_step_khz, int highest_zoom_factor,
                                                       FrequencyRaster raster)
    : data_container_(std::move(data_container)),
      font_(font ? std::move(font) : std::make_shared<BlankTextRenderer>(kFontSizeData)),
      analysis_(&((*data_container_).*analysis)),
      slot_step_khz_(slot_step_khz),
      highest_zoom_factor_(highest_zoom_factor),
      raster_(raster) {
    make_date_list();
}

// Flagged rows are counted first so the list is reserved once. It runs only from the constructor:
// rows added to the analysis afterwards need a new geometry object.
void AnalysisInterface10kLowRes::make_date_list() {
    date_list_.clear();
    const int fillers = image_gap_height * highest_zoom_factor_;
    std::size_t flagged = 0;
    for (const auto& row : analysis_->data) flagged += row.new_block ? 1 : 0;
    date_list_.reserve(analysis_->data.size() + flagged * static_cast<std::size_t>(fillers));
    for (const auto& row : analysis_->data) {
        // A first row that begins a block has no earlier date to measure the gap from.
        if (row.new_block && !date_list_.empty()) {
            // Dividing by fillers + 1 leaves the last filler one step short of the row. With 3
            // fillers and a 40 s gap the step is 10 s: fillers at 10, 20 and 30 s, the row at 40
            // s.
            const Microseconds step = duration_from_seconds(seconds_between(date_list_.back(), row.date) / (fillers + 1));
            for (int k = 0; k < fillers; ++k) date_list_.push_back(date_list_.back() + step);
        }
        date_list_.push_back(row.date);
    }
}

std::optional<double> AnalysisInterface10kLowRes::get_next_frequency(double current_khz, bool up) const {
    if (!analysis_->frequency_list_khz) return std::nullopt;
    const auto& list = *analysis_->frequency_list_khz;
    const auto found = std::find_if(list.begin(), list.end(), [&](std::int64_t f) { return f == current_khz; });
    if (found == list.end()) return std::nullopt;
    const auto position = (found - list.begin()) + (up ? 1 : -1);
    // At either end the step stays put: from the last frequency upwards the same one comes back. A
    // match was found, so the list has at least one entry and the bounds are valid.
    const auto clamped = std::clamp<std::ptrdiff_t>(position, 0, static_cast<std::ptrdiff_t>(list.size()) - 1);
    return static_cast<double>(list[static_cast<std::size_t>(clamped)]);
}

std::optional<long long> AnalysisInterface10kLowRes::get_slot_index(double frequency_khz) const {
    if (!analysis_->khz_first || !analysis_->khz_last) return std::nullopt;
    const double first = static_cast<double>(*analysis_->khz_first);
    // Written as a negated range test so that NaN, which fails both comparisons, is refused before
    // the cast.
    if (!(frequency_khz >= first && frequency_khz <= static_cast<double>(*analysis_->khz_last))) return std::nullopt;
    // The cast cuts the fraction, so a slot covers its own frequency up to the next one: first
    // 531, step 9 and 545 kHz give 14 / 9, slot 1.
    return static_cast<long long>((frequency_khz - first) / static_cast<double>(slot_step_khz_));
}

bool AnalysisInterface10kLowRes::is_hidden_slot(double frequency_khz) const {
    const auto& hidden = analysis_->hidden_channels_khz;
    return std::any_of(hidden.begin(), hidden.end(), [&](std::int64_t f) { return f == frequency_khz; });
}

void AnalysisInterface10kLowRes::set_slot_state(double frequency_khz) {
    auto& hidden = analysis_->hidden_channels_khz;
    const auto found = std::find_if(hidden.begin(), hidden.end(), [&](std::int64_t f) { return f == frequency_khz; });
    if (found != hidden.end()) {
        hidden.erase(found);
    } else if (frequency_khz == std::floor(frequency_khz)) {
        // The list holds whole kHz, like every slot of the rasters.
        hidden.push_back(static_cast<std::int64_t>(frequency_khz));
    }
}

std::optional<double> AnalysisInterface10kLowRes::get_frequency_khz(double image_pos_x, int zoom_factor_x) const {
    double channel_number = image_pos_x / zoom_factor_x / 7;
    // The sign is tested before truncation, because -0.3 would truncate to 0 and pass as the first
    // slot.
    if (channel_number < 0 || !analysis_->khz_first || !analysis_->num_channels) return std::nullopt;
    channel_number = std::trunc(channel_number);
    if (channel_number >= static_cast<double>(*analysis_->num_channels)) return std::nullopt;
    // Position 29 at zoom 2 is 29 / 2 / 7 = 2.07, channel 2; with a first slot of 531 and step 9
    // that is 549 kHz.
    return static_cast<double>(*analysis_->khz_first) + channel_number * static_cast<double>(slot_step_khz_);
}

double AnalysisInterface10kLowRes::get_image_pos_x(double frequency_khz, int zoom_factor_x) const {
    const double first = static_cast<double>(analysis_->khz_first.value_or(0));
    const double slot = std::trunc((frequency_khz - first) / static_cast<double>(slot_step_khz_));
    // Slot 2 at zoom 2 gives (14 + 3.5) * 2 = 35, and get_frequency_khz(35, 2) leads back to
    // channel 2.
    return (slot * 7 + 3 + 0.5) * zoom_factor_x;
}

std::optional<long long> AnalysisInterface10kLowRes::get_image_pos_y(UtcTime date, int zoom_factor_y) const {
    const auto index = get_dataset_index(date, true);
    if (!index) return std::nullopt;
    return line_of_date(date_list_, *index, date, zoom_factor_y);
}

std::optional<UtcTime> AnalysisInterface10kLowRes::get_date(double image_pos_y, int zoom_factor_y) const {
    const double index_f = std::nearbyint(image_pos_y) / zoom_factor_y;
    const double index_i = std::trunc(index_f);
    const auto& rows = analysis_->data;
    if (index_i < 0 || index_i >= static_cast<double>(rows.size())) return std::nullopt;
    const auto row = static_cast<std::size_t>(index_i);
    const double rest = index_f - index_i;
    if (rest == 0.0 || row + 1 >= rows.size()) return rows[row].date;
    return date_between(rows[row].date, rows[row + 1].date, rest);
}

long long AnalysisInterface10kLowRes::get_num_lines(int zoom_factor_y) const {
    return static_cast<long long>(analysis_->data.size()) * zoom_factor_y;
}

std::optional<std::size_t> AnalysisInterface10kLowRes::get_dataset_index(UtcTime date, bool screen) const {
    if (screen) return get_dataset_index_screen(date);
    if (analysis_->data.empty()) return std::nullopt;
    return analysis_->get_set_index_for_date(date, data_container_->file_list);
}

// The two range tests establish what date_list_position needs: a date from the first entry up to
// but not including the last.
std::optional<std::size_t> AnalysisInterface10kLowRes::get_dataset_index_screen(UtcTime date) const {
    if (date_list_.empty()) return std::nullopt;
    if (date < date_list_.front()) return 0;
    if (date >= date_list_.back()) return date_list_.size() - 1;
    return date_list_position(date_list_, date);
}

const AnalysisData* AnalysisInterface10kLowRes::get_dataset_bydate(UtcTime date) const {
    const auto index = get_dataset_index(date, false);
    return index ? &analysis_->data[*index] : nullptr;
}

// Weights each row by the time to the other one. Rows 60 s apart with 10 and 20, asked 15 s after
// the first, give (10 * 45 + 20 * 15) / 60 = 12.5.
std::optional<double> AnalysisInterface10kLowRes::get_snr_for_date(double frequency_khz, UtcTime date) const {
    const auto channel = get_slot_index(frequency_khz);
    const auto index1 = get_dataset_index(date, false);
    if (!channel || !index1) return std::nullopt;
    const auto& rows = analysis_->data;
    const auto snr_of = [&](std::size_t row) -> std::optional<double> {
        const auto c = static_cast<std::size_t>(*channel);
        // The slot index comes from the frequency range, not from the row, so a row with fewer
        // values is caught here.
        if (c >= rows[row].signal.size() || c >= rows[row].noise.size()) return std::nullopt;
        return static_cast<double>(rows[row].signal[c]) - static_cast<double>(rows[row].noise[c]);
    };
    if (*index1 + 1 >= rows.size()) return snr_of(rows.size() - 1);
    const auto snr_1 = snr_of(*index1);
    const auto snr_2 = snr_of(*index1 + 1);
    if (!snr_1 || !snr_2) return std::nullopt;
    // Fractions of a second are dropped, so rows less than a second apart also give 0 and take the
    // first row's value.
    const long long time_full = whole_seconds_of(rows[*index1 + 1].date - rows[*index1].date);
    // Before the first row (after the recording start) the first row's value holds;
    // rows whole days apart leave nothing to interpolate over.
    if (date < rows[*index1].date || time_full == 0) return snr_1;
    const long long time_1 = whole_seconds_of(date - rows[*index1].date);
    return (*snr_1 * static_cast<double>(time_full - time_1) + *snr_2 * static_cast<double>(time_1)) /
           static_cast<double>(time_full);
}

Image AnalysisInterface10kLowRes::get_scale_top_bottom(StripSide side, int height, int zoom_factor_x,
                                                       std::span<const double> bookmarks, StripPart part) const {
    return create_scale_tb(raster_, side, height, zoom_factor_x, analysis_->num_channels.value_or(0),
                           analysis_->khz_first.value_or(0), analysis_->khz_last.value_or(-1), bookmarks, *font_, part);
}

Image AnalysisInterface10kLowRes::get_scale_left_right(StripSide side, int width, int zoom_factor_y,
                                                       const TimeMarks& time_marks, StripPart part) const {
    return create_scale_lr(side, width, zoom_factor_y, date_list_, time_marks, *font_, part);
}

long long AnalysisInterface10kLowRes::scale_length(StripSide side, int zoom_factor) const {
    if (side == StripSide::top || side == StripSide::bottom)
        return scale_tb_width(analysis_->num_channels.value_or(0), zoom_factor);
    return static_cast<long long>(date_list_.size()) * zoom_factor;
}

// An unknown name throws from the lookup, before the base is built. The lookups use only the name,
// so the moves of the two pointers cannot disturb them.
AnalysisInterfaceHighRes::AnalysisInterfaceHighRes(std::shared_ptr<DataContainer> data_container,
                                                   std::shared_ptr<const TextRenderer> font,
                                                   std::string_view analysis_name)
    : AnalysisInterface10kLowRes(std::move(data_container), std::move(font),
                                 high_res_kind_or_throw(analysis_name).analysis,
                                 high_res_kind_or_throw(analysis_name).slot_step_khz, kHighResZoomFactor,
                                 high_res_kind_or_throw(analysis_name).raster) {}

std::optional<long long> AnalysisInterfaceHighRes::get_image_pos_y(UtcTime date, int zoom_factor_y) const {
    const auto index = get_dataset_index(date, true);
    if (!index) return std::nullopt;
    return static_cast<long long>(static_cast<double>(*index) * zoom_factor_y / highest_zoom_factor());
}

std::optional<UtcTime> AnalysisInterfaceHighRes::get_date(double image_pos_y, int zoom_factor_y) const {
    const double index_f = std::nearbyint(image_pos_y) * highest_zoom_factor() / zoom_factor_y;
    const double index_i = std::trunc(index_f);
    if (index_i < 0 || index_i >= static_cast<double>(date_list().size())) return std::nullopt;
    return date_list()[static_cast<std::size_t>(index_i)];
}

long long AnalysisInterfaceHighRes::get_num_lines(int zoom_factor_y) const {
    return static_cast<long long>(static_cast<double>(analysis().data.size()) * zoom_factor_y / highest_zoom_factor());
}

// For positive zooms at least one of the two values is 1: zoom 2 gives every 4th entry once, zoom
// 32 gives every entry 4 times. Zooms that neither divide 8 nor are multiples of it lose their
// remainder in the integer division.
std::pair<std::size_t, std::size_t> AnalysisInterfaceHighRes::scale_date_steps(int zoom_factor_y) const {
    const int highest = highest_zoom_factor();
    const std::size_t step = zoom_factor_y <= highest ? static_cast<std::size_t>(highest / zoom_factor_y) : 1;
    const int copies = zoom_factor_y > highest ? zoom_factor_y / highest : 1;
    return {std::max<std::size_t>(step, 1), static_cast<std::size_t>(copies)};
}

std::vector<UtcTime> AnalysisInterfaceHighRes::scale_dates(int zoom_factor_y) const {
    const auto [step, copies] = scale_date_steps(zoom_factor_y);
    std::vector<UtcTime> dates;
    dates.reserve((date_list().size() / step + 1) * copies);
    for (std::size_t i = 0; i < date_list().size(); i += step) dates.insert(dates.end(), copies, date_list()[i]);
    return dates;
}

Image AnalysisInterfaceHighRes::get_scale_left_right(StripSide side, int width, int zoom_factor_y,
                                                     const TimeMarks& time_marks, StripPart part) const {
    // The dates are already thinned out or repeated for the zoom, so the strip is drawn at zoom 1;
    // passing the real zoom would scale it twice.
    return create_scale_lr(side, width, 1, scale_dates(zoom_factor_y), time_marks, font(), part);
}

long long AnalysisInterfaceHighRes::scale_length(StripSide side, int zoom_factor) const {
    if (side == StripSide::top || side == StripSide::bottom)
        return AnalysisInterface10kLowRes::scale_length(side, zoom_factor);
    const auto [step, copies] = scale_date_steps(zoom_factor);
    const std::size_t entries = date_list().size();
    // Rounds up to match the size of scale_dates without building it: 10 entries with step 4 use
    // entries 0, 4 and 8, and (10 + 3) / 4 = 3.
    return static_cast<long long>((entries + step - 1) / step) * copies;
}

std::unique_ptr<AnalysisInterface10kLowRes> create_interface(std::string_view analysis_name,
                                                             std::shared_ptr<DataContainer> data_container,
                                                             std::shared_ptr<const TextRenderer> font) {
    // Testing the name first means the constructor's throw is not reached here and an unknown name
    // ends in null.
    if (high_res_kind(analysis_name))
        return std::make_unique<AnalysisInterfaceHighRes>(std::move(data_container), std::move(font), analysis_name);
    if (analysis_name == AnalysisName::ANALYSIS_10K_LOWRES)
        return std::make_unique<AnalysisInterface10kLowRes>(std::move(data_container), std::move(font));
    return nullptr;
}

ScaleFont open_scale_font() {
    auto font = open_program_font(kFontSizeData);
    if (font) return {font.value(), {}};
    return {std::make_shared<BlankTextRenderer>(kFontSizeData), font.message()};
}

}  // namespace brellix
