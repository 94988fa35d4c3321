#pragma once
// Butterworth filters designed digitally (bilinear transform with pre-warped
// edges), in two forms: second-order sections for the audio band-pass, which is
// run block by block with a carried state, and the transfer function (b, a) for
// the FM audio low-pass, which is run forward and backward over a whole block.

#include <array>
#include <span>
#include <vector>

namespace brellix {

// One second-order section: b0, b1, b2, a0, a1, a2 (a0 is 1).
using SosSection = std::array<double, 6>;
using SosFilter = std::vector<SosSection>;
// The carried state of a section cascade: two values per section.
using SosState = std::vector<std::array<double, 2>>;

// Band-pass of the given order (2·order poles) between the two edges in Hz at the
// sample rate in Hz; `order` sections, the gain in the first, the section nearest
// the unit circle last. Edges must satisfy 0 < low < high < rate / 2.
SosFilter butterworth_bandpass_sos(int order, double low_hz, double high_hz, double sample_rate_hz);

// The state for which a constant input of 1 gives a constant output at once (the
// step response's steady state), two values per section.
SosState sos_step_state(const SosFilter& sos);

// Runs the cascade over `data` in place from `state`, which is left as the state
// after the last sample (direct form II transposed per section).
void sos_filter(const SosFilter& sos, std::span<double> data, SosState& state);

// Transfer function of a digital filter: numerator and denominator, a[0] = 1.
struct TransferFunction {
    std::vector<double> b;
    std::vector<double> a;
};

// Low-pass of the given order, cut-off as a fraction of the Nyquist frequency.
TransferFunction butterworth_lowpass(int order, double cutoff_fraction_of_nyquist);

// Steady state of the direct form II transposed for a constant input of 1.
std::vector<double> step_state(const TransferFunction& filter);

// Runs the filter over `data` in place from `state` (max(len a, len b) − 1 values),
// leaving the state after the last sample.
void transfer_filter(const TransferFunction& filter, std::span<double> data, std::vector<double>& state);

// Zero-phase filtering: odd-symmetric extension of 3·max(len a, len b) samples at
// each end, forward run from the steady state scaled by the first extended sample,
// backward run likewise, extension cut off again. Needs more samples than the
// extension.
std::vector<double> forward_backward_filter(const TransferFunction& filter, std::span<const double> data);

// The same zero-phase filtering block after block, with the coefficients prepared
// once and the working memory kept: no allocation once a block of the length in
// use has been filtered.
class ZeroPhaseFilter {
public:
    ZeroPhaseFilter() = default;
    explicit ZeroPhaseFilter(const TransferFunction& filter);

    // out.size() == data.size(); out may be data.
    void process(std::span<const double> data, std::span<double> out);

private:
    std::vector<double> b_, a_;  // normalised by a[0], both max(len a, len b) long
    std::vector<double> steady_;
    std::vector<double> state_;
    std::vector<double> extended_;
};

}  // namespace brellix
