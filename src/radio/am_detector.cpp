/*
 * Turns each block of complex samples into an envelope or a pair of channels, as the mode selects.
 * The sideband taps are fetched once at construction, and the CSB split works in member buffers
 * that are overwritten by each call, so one instance serves one call at a time. No samples pass
 * from one block to the next.
 */
#include "radio/am_detector.h"

#include <algorithm>
#include <cmath>

#include "radio/sideband_filters.h"
#include "signal/analytic.h"

namespace brellix {
namespace {

// Real part of the centred convolution of `in` with short taps:
// out[k] = Re Σ in[i]·h[k + c − i], c = (taps − 1) div 2, zeros outside the block.
void real_part_of_centred_convolution(std::span<const std::complex<double>> in, const ComplexTaps& h,
                                      std::span<double> out) {
    const auto n = static_cast<std::ptrdiff_t>(in.size());
    const auto m = static_cast<std::ptrdiff_t>(h.size());
    const std::ptrdiff_t centre = (m - 1) / 2;
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        // These bounds keep the tap index k + centre − i within 0 to m − 1. With 10 samples and 5
        // taps, k = 0 uses samples 0 to 2 with taps 2 down to 0. The start can be negative before
        // clamping, hence the signed types.
        const std::ptrdiff_t first = std::max<std::ptrdiff_t>(0, k + centre - (m - 1));
        const std::ptrdiff_t last = std::min(n - 1, k + centre);
        double sum = 0.0;
        for (std::ptrdiff_t i = first; i <= last; ++i) {
            const std::complex<double> x = in[static_cast<std::size_t>(i)];
            const std::complex<double> t = h[static_cast<std::size_t>(k + centre - i)];
            sum += x.real() * t.real() - x.imag() * t.imag();
        }
        out[static_cast<std::size_t>(k)] = sum;
    }
}

}  // namespace

AmDetector::AmDetector() : lower_sideband_(lower_sideband_filter()), upper_sideband_(upper_sideband_filter()) {}

void AmDetector::process(std::span<const Complex> in, std::span<double> left, std::span<double> right) {
    const std::size_t n = in.size();
    switch (mode_) {
    case BinauralMode::off:
        for (std::size_t i = 0; i < n; ++i) left[i] = std::abs(in[i]);
        return;
    case BinauralMode::csb:
        split_csb(in, left, right);
        return;
    case BinauralMode::fil:
        real_part_of_centred_convolution(in, lower_sideband_, left);
        real_part_of_centred_convolution(in, upper_sideband_, right);
        return;
    case BinauralMode::iq:
        for (std::size_t i = 0; i < n; ++i) {
            left[i] = in[i].real();
            right[i] = in[i].imag();
        }
        return;
    case BinauralMode::i_plus_minus_q:
        for (std::size_t i = 0; i < n; ++i) {
            left[i] = in[i].real() + in[i].imag();
            right[i] = in[i].real() - in[i].imag();
        }
        return;
    }
}

void AmDetector::split_csb(std::span<const Complex> in, std::span<double> left, std::span<double> right) {
    const std::size_t n = in.size();
    i_part_.resize(n);
    q_part_.resize(n);
    analytic_i_.resize(n);
    analytic_q_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        i_part_[i] = in[i].real();
        q_part_[i] = in[i].imag();
    }
    // Both transforms share work_, so they have to run one after the other.
    analytic_signal(i_part_, analytic_i_, work_);
    analytic_signal(q_part_, analytic_q_, work_);
    for (std::size_t i = 0; i < n; ++i) {
        // The imaginary part of an analytic signal is its Hilbert transform. For I = cos, Q = sin,
        // left is sin − sin = 0 and right is cos + cos = 2 cos; with Q = −sin only the left
        // channel sounds.
        left[i] = q_part_[i] - analytic_i_[i].imag();
        right[i] = i_part_[i] - analytic_q_[i].imag();
    }
}

}  // namespace brellix
