/*
 * Turns a real block into its complex analytic signal, unwraps a phase sequence and finds local
 * maxima. The transform and the peak search each come in two versions: one returns a new vector
 * and forwards to the other, which writes into the caller's storage. Nothing is kept between calls
 * except what the caller holds, such as the transform buffer.
 */
#include "signal/analytic.h"

#include <cmath>
#include <numbers>

#include "signal/fft.h"

namespace brellix {

std::vector<std::complex<double>> analytic_signal(std::span<const double> data) {
    std::vector<std::complex<double>> out(data.size());
    FftBuffer<std::complex<double>> work;
    analytic_signal(data, out, work);
    return out;
}

void analytic_signal(std::span<const double> data, std::span<std::complex<double>> out,
                     FftBuffer<std::complex<double>>& work) {
    const std::size_t n = data.size();
    if (n == 0) return;
    if (work.size() != n) work = FftBuffer<std::complex<double>>(n);
    for (std::size_t i = 0; i < n; ++i) work[i] = data[i];
    fft_forward_in_place(work.data(), n);
    // Weights 1, 2 … 2, (1), 0 … 0; conjugated for the inverse transform, which is
    // the forward transform of the conjugate, conjugated and scaled.
    const std::size_t positive_end = (n + 1) / 2;
    // With n = 4, positive_end is 2: bin 1 is doubled, bin 2 kept, bin 3 cleared. With n = 5 it is
    // 3: bins 1 and 2 are doubled, 3 and 4 cleared.
    for (std::size_t i = 1; i < n; ++i) {
        if (i < positive_end) work[i] *= 2.0;
        else if (!(n % 2 == 0 && i == n / 2)) work[i] = 0.0;
    }
    for (std::size_t i = 0; i < n; ++i) work[i] = std::conj(work[i]);
    fft_forward_in_place(work.data(), n);
    const double scale = 1.0 / static_cast<double>(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = std::conj(work[i]) * scale;
}

void unwrap_phase(std::span<double> phase) {
    constexpr double pi = std::numbers::pi;
    double correction = 0.0;
    for (std::size_t i = 1; i < phase.size(); ++i) {
        // The previous sample already carries the correction, so it is taken off again to compare
        // raw values: 3.0 then −3.0 is a step of −6, reduced to about 0.283, and the second sample
        // becomes about 3.283.
        const double step = phase[i] - (phase[i - 1] - correction);
        if (std::abs(step) >= pi) {
            // The step brought into [−π, π), with +π for a positive step of exactly π.
            double reduced = std::fmod(step + pi, 2.0 * pi);
            if (reduced < 0.0) reduced += 2.0 * pi;
            reduced -= pi;
            if (reduced == -pi && step > 0.0) reduced = pi;
            correction += reduced - step;
        }
        phase[i] += correction;
    }
}

std::vector<std::size_t> find_peaks(std::span<const double> data, double height) {
    std::vector<std::size_t> peaks;
    find_peaks(data, height, peaks);
    return peaks;
}

void find_peaks(std::span<const double> data, double height, std::vector<std::size_t>& peaks) {
    peaks.clear();
    const std::size_t n = data.size();
    if (n < 3) return;
    std::size_t i = 1;
    while (i < n - 1) {
        if (data[i - 1] < data[i]) {
            std::size_t ahead = i + 1;
            while (ahead < n - 1 && data[ahead] == data[i]) ++ahead;
            if (data[ahead] < data[i]) {
                // A flat top over indices 1 to 4 ends with ahead = 5, which gives 2.
                const std::size_t middle = (i + ahead - 1) / 2;
                if (data[middle] >= height) peaks.push_back(middle);
                // The sample at ahead is lower than the top, so it cannot start a rise and the
                // increment below may skip it.
                i = ahead;
            }
        }
        ++i;
    }
}

}  // namespace brellix
