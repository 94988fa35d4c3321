#include "radio/carrier_analyzer.h"

#include <cmath>

#include "radio/if_spectrum.h"
#include "signal/window.h"

namespace brellix {
namespace {
constexpr int updates_per_second = 2;
}

void CarrierSpectrumBuffer::configure(std::optional<double> sample_rate, std::optional<double> points_per_hz) {
    if (sample_rate) sample_rate_ = *sample_rate;
    if (points_per_hz) points_per_hz_ = *points_per_hz;
    length_ = static_cast<std::size_t>(std::max(0.0, std::trunc(sample_rate_ * points_per_hz_)));
}

void CarrierSpectrumBuffer::reset() {
    buffer_.clear();
    suppress_output_ = 3;
}

std::optional<CarrierSpectrum> CarrierSpectrumBuffer::add(std::span<const std::complex<double>> core) {
    const std::size_t n = length_;
    if (n == 0) return std::nullopt;  // no settings yet
    if (buffer_.empty() && core.size() < n) {
        // It never holds more than N samples: one allocation for good.
        buffer_.reserve(n);
        buffer_.assign(n - core.size(), 0.0);
        buffer_.insert(buffer_.end(), core.begin(), core.end());
    } else {
        buffer_.insert(buffer_.end(), core.begin(), core.end());
    }
    if (buffer_.size() < n) return std::nullopt;

    std::optional<CarrierSpectrum> spectrum;
    if (suppress_output_ > 0) {
        // A withheld spectrum is not computed: nobody would see it, and the
        // first one is due with the first block the receiver ever plays, where
        // the window, the transform's plan and its memory would take the
        // processor from the stages on their way to the first sound.
        --suppress_output_;
    } else {
        // The window of a length is made when a spectrum of that length is first
        // due (FM playback sends no blocks and never needs one).
        if (window_.size() != n) {
            window_ = blackman_window(n);
            work_ = FftBuffer<std::complex<double>>(n);
        }
        for (std::size_t i = 0; i < n; ++i) work_[i] = buffer_[i] * window_[i];
        fft_forward_in_place(work_.data(), n);

        // Shifted point s holds bin (s − h) mod N, h = ⌊N/2⌋; points outside the
        // transform (a transform shorter than 6000 points) read as the floor.
        const std::ptrdiff_t h = static_cast<std::ptrdiff_t>(n / 2);
        const std::ptrdiff_t length = static_cast<std::ptrdiff_t>(n);
        spectrum.emplace();
        spectrum->points_per_hz = points_per_hz_;
        spectrum->levels_db.reserve(points_sent);
        for (std::ptrdiff_t k = 0; k < static_cast<std::ptrdiff_t>(points_sent); ++k) {
            const std::ptrdiff_t s = h - 3000 + k;
            double magnitude = 0.0;
            if (s >= 0 && s < length) magnitude = std::abs(work_[static_cast<std::size_t>(((s - h) % length + length) % length)]);
            spectrum->levels_db.push_back(level_db(magnitude));
        }
    }
    const auto discard = static_cast<std::size_t>(static_cast<double>(buffer_.size()) /
                                                  (updates_per_second * points_per_hz_));
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(std::min(discard, buffer_.size())));
    return spectrum;
}

}  // namespace brellix
