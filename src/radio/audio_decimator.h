#pragma once
// Conversion of a demodulated block from the IF rate to the audio rate by an
// integer factor r: polyphase rational resampling with up factor 1 and down factor
// r and the usual anti-aliasing design (window method, Kaiser β 5.0, 20·r + 1 taps,
// cut-off 1/r of the Nyquist frequency, unit gain at 0 Hz), zeros beyond the block
// ends, ⌈n / r⌉ outputs, aligned so that output k belongs to input k·r. Only the
// kept outputs are computed.

#include <cstddef>
#include <span>
#include <vector>

namespace brellix {

class AudioDecimator {
public:
    explicit AudioDecimator(std::size_t factor = 1);

    std::size_t factor() const { return factor_; }
    const std::vector<double>& taps() const { return taps_; }

    static std::size_t output_length(std::size_t input_length, std::size_t factor) {
        return (input_length + factor - 1) / factor;
    }
    // `out` holds output_length(in.size(), factor()) values.
    void process(std::span<const double> in, std::span<double> out) const;
    std::vector<double> process(std::span<const double> in) const;
    // Each block stands alone (zeros beyond its ends).
    void reset() {}

private:
    std::size_t factor_;
    std::vector<double> taps_;
    std::vector<double> reversed_taps_;  // for the samples in order, zeros in front
};

}  // namespace brellix
