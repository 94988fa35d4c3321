#pragma once
// Magnitude spectra with zero frequency in the middle: bin n/2 (rounded down) holds
// zero frequency, bin 0 the lowest frequency.

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

#include "signal/fft.h"

namespace brellix {

// Index into an unshifted transform of n points of the value shown at centred bin i.
inline std::size_t transform_index_of_centred_bin(std::size_t i, std::size_t n) {
    const std::size_t half = n / 2;
    return i >= half ? i - half : i + (n - half);
}

// The centre shift: out[i] = in[(i − n/2) mod n].
template <typename T>
std::vector<T> fftshift(std::span<const T> in) {
    std::vector<T> out(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = in[transform_index_of_centred_bin(i, in.size())];
    return out;
}

// out[k] = samples[k]·window[k] in double precision.
void multiply_window(const std::complex<float>* samples, const double* window, std::size_t n,
                     std::complex<double>* out);

// out[i] = |X[(i − n/2) mod n]| for the centred bins first ≤ i < last; the other
// elements of out are left as they are.
void centred_magnitudes(const std::complex<double>* transform, std::size_t n, std::size_t first,
                        std::size_t last, double* out);
// The same with out[i] = |X[(i − n/2) mod n]|²: the root of an element is its magnitude,
// bit for bit.
void centred_powers(const std::complex<double>* transform, std::size_t n, std::size_t first, std::size_t last,
                    double* out);

// sum[i] += |X[(i − n/2) mod n]| for every bin.
void add_centred_magnitudes(const std::complex<double>* transform, std::size_t n, double* sum);

// The magnitude spectrum of windowed complex samples, computed in double precision
// in buffers that are kept from one call to the next (one object per thread).
class WindowedSpectrum {
public:
    // Room for the samples of the next spectrum of n points: n interleaved I, Q
    // float pairs in the upper half of the transform's input buffer. A reader
    // fills it and placed_powers() windows the samples within that one buffer,
    // so they are neither copied nor kept in an array of their own, and samples,
    // window and transform input share the cache with nothing else. Valid until
    // the next call of any member.
    std::span<float> sample_space(std::size_t n);

    // The n = window.size() centred magnitudes of samples·window; only the bins
    // first ≤ i < last are computed, the others hold whatever an earlier call left.
    // The span stays valid until the next call.
    std::span<double> magnitudes(const std::complex<float>* samples, std::span<const double> window,
                                 std::size_t first, std::size_t last);
    // The same of the samples just written into sample_space(window.size()), as
    // powers |X|²: no root per bin, for callers that compare bins and take the root
    // of the few they keep. The root of each is its magnitude, bit for bit.
    std::span<double> placed_powers(std::span<const double> window, std::size_t first, std::size_t last);

    // Adds the centred magnitudes of samples·window to sum (window.size() values).
    void accumulate(const std::complex<float>* samples, std::span<const double> window,
                    std::span<double> sum);

private:
    void prepare(std::size_t n);
    std::span<double> transformed_bins(std::size_t n, std::size_t first, std::size_t last, bool powers);

    // The windowed samples (the transform's input, overwritten by the transform;
    // its upper half holds the placed samples before) and the transform.
    FftBuffer<std::complex<double>> input_;
    FftBuffer<std::complex<double>> output_;
    std::vector<double> bins_;
};

}  // namespace brellix
