#pragma once
// In-code analyses for the view tests: a raster, rows with dates, block starts
// and one signal-to-noise value per row (or per channel), inside one recording
// that spans the rows.

#include <chrono>
#include <memory>
#include <string_view>
#include <vector>

#include "model/data_container.h"
#include "raster/image.h"

namespace brellix::test {

inline UtcTime at(int hour, int minute, int second = 0, int microsecond = 0) {
    return utc_time(2024, 3, 10, hour, minute, second, microsecond);
}

class AnalysisBuilder {
public:
    AnalysisBuilder& raster(long long khz_first, long long khz_last, long long step) {
        khz_first_ = khz_first, khz_last_ = khz_last, step_ = step;
        return *this;
    }
    AnalysisBuilder& contrast(double db_min, double db_hil, double db_max) {
        contrast_ = {db_min, db_hil, db_max};
        return *this;
    }
    AnalysisBuilder& hidden(std::vector<std::int64_t> khz) {
        hidden_ = std::move(khz);
        return *this;
    }
    // One row whose every channel has this signal-to-noise ratio (noise -100 dB).
    AnalysisBuilder& row(UtcTime date, bool new_block = false, float snr = 0.0f) {
        return row(date, new_block, std::vector<float>(static_cast<std::size_t>(channels()), snr));
    }
    AnalysisBuilder& row(UtcTime date, bool new_block, std::vector<float> snr) {
        std::vector<float> noise(snr.size(), -100.0f);
        for (auto& s : snr) s += -100.0f;
        rows_.push_back({date, new_block, std::move(snr), std::move(noise)});
        return *this;
    }
    // `count` rows `step` apart from `first`.
    AnalysisBuilder& rows(UtcTime first, int count, std::chrono::microseconds step) {
        for (int k = 0; k < count; ++k) row(first + k * step);
        return *this;
    }
    long long channels() const { return (khz_last_ - khz_first_) / step_ + 1; }

    // The data set with the analysis under `name` ("analysis_10k_lowres" fills
    // analysis_10k); the recording runs from 30 s before the first row to 60 s
    // after the last.
    std::shared_ptr<DataContainer> build(std::string_view name = "analysis_10k") const {
        auto dc = std::make_shared<DataContainer>();
        AnalysisInfo10K& a = *dc->analysis(name);
        a.khz_first = khz_first_;
        a.khz_last = khz_last_;
        a.num_channels = channels();
        std::vector<std::int64_t> list;
        for (long long f = khz_first_; f <= khz_last_; f += step_) list.push_back(f);
        a.frequency_list_khz = list;
        a.contrast = contrast_;
        a.hidden_channels_khz = hidden_;
        a.highres_analysis = name != "analysis_10k_lowres";
        for (const auto& r : rows_) a.append_data(r.date, r.new_block, r.signal, r.noise);
        if (!rows_.empty()) {
            dc->append_file("rec.wav", rows_.front().date - std::chrono::seconds(30), 1);
            dc->append_file(std::nullopt, rows_.back().date + std::chrono::seconds(60), 0);
        }
        return dc;
    }

private:
    long long khz_first_ = 500, khz_last_ = 1710, step_ = 10;
    ContrastInfo contrast_{0.0, 10.0, 40.0};
    std::vector<std::int64_t> hidden_;
    std::vector<AnalysisData> rows_;
};

// Rows of an image that are one colour from edge to edge.
inline std::vector<int> full_rows(const Image& image, Color color) {
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        bool all = image.width() > 0;
        for (int x = 0; x < image.width() && all; ++x) all = image.pixel(x, y) == color;
        if (all) rows.push_back(y);
    }
    return rows;
}

struct PixelCheck {
    int x, y;
    Color color;
};

}  // namespace brellix::test
