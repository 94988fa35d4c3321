#include "model/data_container.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace brellix {

namespace {

// The halving search shared by the three date lookups: the last entry whose date
// is at or before `date` with `date` before the next entry's date. The row lookup
// stops at the last entry, which has no successor. The callers have handled dates
// before the first and from the last entry on.
template <typename List>
std::size_t halving_search(const List& list, UtcTime date, bool stop_at_last) {
    const auto n = static_cast<std::ptrdiff_t>(list.size());
    std::ptrdiff_t low = 0;
    std::ptrdiff_t high = n - 1;
    while (low <= high) {
        const std::ptrdiff_t mid = (low + high) / 2;
        if (stop_at_last && mid == n - 1) return static_cast<std::size_t>(mid);
        const auto& entry = list[static_cast<std::size_t>(mid)];
        if (entry.date <= date && mid + 1 < n && date < list[static_cast<std::size_t>(mid + 1)].date)
            return static_cast<std::size_t>(mid);
        if (entry.date < date) {
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    // Neighbours sharing one date can end the search without a result; the last
    // entry at or before the date is then the answer (never one after it).
    const auto after = std::upper_bound(list.begin(), list.end(), date,
                                        [](UtcTime d, const auto& entry) { return d < entry.date; });
    return after == list.begin() ? 0 : static_cast<std::size_t>(after - list.begin()) - 1;
}

bool is_finite_point(const CalibrationData& point) {
    return std::isfinite(point.deviation_absolute) && std::isfinite(point.deviation_linear);
}

}  // namespace

std::int64_t analysis_step_khz(std::string_view analysis_name) {
    if (analysis_name == AnalysisName::ANALYSIS_10K || analysis_name == AnalysisName::ANALYSIS_10K_LOWRES)
        return 10;
    if (analysis_name == AnalysisName::ANALYSIS_9K) return 9;
    if (analysis_name == AnalysisName::ANALYSIS_5K) return 5;
    if (analysis_name == AnalysisName::ANALYSIS_1K) return 1;
    if (analysis_name == AnalysisName::ANALYSIS_FM) return 100;
    return 0;
}

void CalibrationInfo::append_data(UtcTime date, double deviation_abs, double deviation_rel,
                                  nlohmann::ordered_json diagnostics) {
    data.push_back(CalibrationData{date, deviation_abs, deviation_rel, std::move(diagnostics)});
}

void AnalysisInfo10K::append_data(UtcTime date, bool new_block, std::vector<float> signal_list,
                                  std::vector<float> noise_list) {
    data.push_back(AnalysisData{date, new_block, std::move(signal_list), std::move(noise_list)});
}

std::optional<std::size_t> AnalysisInfo10K::get_set_index_for_date(UtcTime date,
                                                                   const std::vector<FileInfo>& file_list) const {
    if (file_list.empty() || data.empty()) return std::nullopt;
    if (date < file_list.front().date || date >= file_list.back().date) return std::nullopt;
    if (date < data.front().date) return 0;
    if (date >= data.back().date) return data.size() - 1;
    return halving_search(data, date, true);
}

void DataContainer::append_file(std::optional<std::string> name, UtcTime date, std::int64_t num_frames,
                                std::string file_format) {
    FileInfo entry;
    entry.name = std::move(name);
    entry.date = date;
    entry.frames = num_frames;
    entry.file_format = std::move(file_format);
    file_list.push_back(std::move(entry));
}

double DataContainer::get_frequency_khz_min() const {
    const double k = (center_frequency_hz.value() - sampling_rate_hz.value() / 2) / 1000 + 10;
    return k >= 0 ? k : 0.0;
}

double DataContainer::get_frequency_khz_max() const {
    const double k = (center_frequency_hz.value() + sampling_rate_hz.value() / 2) / 1000 - 10;
    return k >= 0 ? k : 0.0;
}

std::optional<std::size_t> DataContainer::get_file_list_index_for_date(UtcTime date) const {
    if (file_list.empty()) return std::nullopt;
    if (date < file_list.front().date || date >= file_list.back().date) return std::nullopt;
    return halving_search(file_list, date, false);
}

const CalibrationData* DataContainer::get_clock_deviation_for_date(UtcTime date) const {
    const auto& points = calibration.data;
    if (!have_calibration || points.empty()) return nullptr;
    std::size_t index;
    if (date < points.front().date) {
        index = 0;
    } else if (date >= points.back().date) {
        index = points.size() - 1;
    } else {
        index = halving_search(points, date, false);
    }
    // A point without finite values would break the tuning: the finite point in
    // force before it holds on, or before any finite point the first one after.
    if (is_finite_point(points[index])) return &points[index];
    for (std::size_t i = index; i-- > 0;)
        if (is_finite_point(points[i])) return &points[i];
    for (std::size_t i = index + 1; i < points.size(); ++i)
        if (is_finite_point(points[i])) return &points[i];
    return nullptr;
}

AnalysisInfo10K* DataContainer::analysis(std::string_view analysis_name) {
    return const_cast<AnalysisInfo10K*>(std::as_const(*this).analysis(analysis_name));
}

const AnalysisInfo10K* DataContainer::analysis(std::string_view analysis_name) const {
    if (analysis_name == AnalysisName::ANALYSIS_10K || analysis_name == AnalysisName::ANALYSIS_10K_LOWRES)
        return &analysis_10k;
    if (analysis_name == AnalysisName::ANALYSIS_9K) return &analysis_9k;
    if (analysis_name == AnalysisName::ANALYSIS_5K) return &analysis_5k;
    if (analysis_name == AnalysisName::ANALYSIS_1K) return &analysis_1k;
    if (analysis_name == AnalysisName::ANALYSIS_FM) return &analysis_fm;
    return nullptr;
}

}  // namespace brellix
