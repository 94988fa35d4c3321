/*
 * Convolves two complex sequences, choosing between a direct double sum and multiplication of
 * their transforms by the length of the shorter one. The centred form computes the full result and
 * cuts out the part aligned with its first argument. No state is shared between calls.
 */
#include "signal/convolution.h"

#include <algorithm>
#include <stdexcept>

#include "signal/fft.h"

namespace brellix {

namespace {

// Below this shorter length the direct sum is cheaper than three transforms.
constexpr std::size_t kDirectLimit = 48;

// Neither input may be empty, as the length would wrap around; convolve_full checks this first.
ComplexSamples direct_full(std::span<const std::complex<double>> a, std::span<const std::complex<double>> b) {
    ComplexSamples out(a.size() + b.size() - 1);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j) out[i + j] += a[i] * b[j];
    return out;
}

// Inverse transform by the forward one: ifft(X) = conj(fft(conj(X))) / n. The
// scaling is left to the caller.
void unscaled_inverse_in_place(std::complex<double>* data, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) data[i] = std::conj(data[i]);
    fft_forward_in_place(data, n);
    for (std::size_t i = 0; i < n; ++i) data[i] = std::conj(data[i]);
}

ComplexSamples fft_full(std::span<const std::complex<double>> a, std::span<const std::complex<double>> b) {
    const std::size_t out_length = a.size() + b.size() - 1;
    // A transform at least as long as the full result keeps the circular product from wrapping its
    // tail onto the start.
    const std::size_t n = fast_fft_length(out_length);
    FftBuffer<std::complex<double>> fa(n), fb(n);
    std::copy(a.begin(), a.end(), fa.data());
    std::copy(b.begin(), b.end(), fb.data());
    fft_forward_in_place(fa.data(), n);
    fft_forward_in_place(fb.data(), n);
    for (std::size_t i = 0; i < n; ++i) fa[i] *= fb[i];
    unscaled_inverse_in_place(fa.data(), n);
    ComplexSamples out(fa.data(), fa.data() + out_length);
    const double scale = 1.0 / static_cast<double>(n);
    for (auto& v : out) v *= scale;
    return out;
}

}  // namespace

std::size_t fast_fft_length(std::size_t n) {
    if (n <= 1) return 1;
    // Ends at the next power of two at the latest. For 97, a prime, the next candidate 98 = 2 · 7
    // · 7 reduces to 1 and is returned.
    for (std::size_t candidate = n;; ++candidate) {
        std::size_t rest = candidate;
        for (std::size_t p : {2u, 3u, 5u, 7u})
            while (rest % p == 0) rest /= p;
        if (rest == 1) return candidate;
    }
}

ComplexSamples convolve_full(std::span<const std::complex<double>> a, std::span<const std::complex<double>> b) {
    if (a.empty() || b.empty()) return {};
    if (std::min(a.size(), b.size()) <= kDirectLimit) return direct_full(a, b);
    return fft_full(a, b);
}

ComplexSamples convolve_same(std::span<const std::complex<double>> x, std::span<const std::complex<double>> h) {
    if (x.empty()) return {};
    if (h.empty()) return ComplexSamples(x.size());
    const ComplexSamples full = convolve_full(x, h);
    // A filter of 5 values skips 2 leading results, one of 4 skips 1. The index k + centre stays
    // inside the full result because centre never exceeds h.size() − 1.
    const std::size_t centre = (h.size() - 1) / 2;
    ComplexSamples out(x.size());
    for (std::size_t k = 0; k < x.size(); ++k) out[k] = full[k + centre];
    return out;
}

}  // namespace brellix
