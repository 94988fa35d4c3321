#pragma once
// The long carrier spectrum: IF block cores collect in a buffer; whenever it holds
// a transform length N = IF rate × points per Hz, one Blackman-windowed transform
// gives the 6000 points around the tuned frequency in dB, and the oldest half
// second of samples is dropped. The first three spectra of a fresh buffer are
// withheld, and so not computed.

#include <complex>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "signal/fft.h"

namespace brellix {

struct CarrierSpectrum {
    double points_per_hz = 0.0;
    std::vector<double> levels_db;  // 6000 points, negative frequencies first
};

class CarrierSpectrumBuffer {
public:
    static constexpr std::size_t points_sent = 6000;

    // Keys of a settings mapping, each only when present; the transform length is
    // derived again every time, the buffer is kept.
    void configure(std::optional<double> sample_rate, std::optional<double> points_per_hz);
    // Empties the buffer and withholds the next three spectra again.
    void reset();

    std::optional<CarrierSpectrum> add(std::span<const std::complex<double>> core);

    std::size_t transform_length() const { return length_; }
    std::size_t buffered() const { return buffer_.size(); }

private:
    double sample_rate_ = 0.0;
    double points_per_hz_ = 4.0;
    std::size_t length_ = 0;
    std::vector<double> window_;
    std::vector<std::complex<double>> buffer_;
    int suppress_output_ = 3;
    FftBuffer<std::complex<double>> work_;
};

}  // namespace brellix
