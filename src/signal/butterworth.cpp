/*
 * Designs Butterworth filters and runs them over blocks of samples. A design starts from analog
 * poles, scales them to the wanted band, maps them to the z-plane and then either groups the roots
 * into second-order sections or multiplies them out into one transfer function. The running half
 * keeps its state in direct form II transposed, and the step-state functions compute the state
 * that a constant input would settle to, so that a run can begin without a transient. Zero-phase
 * filtering builds on this by running the same coefficients over an extended block in both
 * directions.
 */
#include "signal/butterworth.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>

namespace brellix {
namespace {

using Complex = std::complex<double>;

// A filter in factored form: gain · Π(x − zero) / Π(x − pole), with x being s before the bilinear
// step and z after it. Fewer zeros than poles means that the missing zeros lie at infinity, which
// each transform below has to account for.
struct ZerosPolesGain {
    std::vector<Complex> zeros;
    std::vector<Complex> poles;
    double gain = 1.0;
};

// Analog prototype: poles on the left half of the unit circle, no zeros.
ZerosPolesGain analog_prototype(int order) {
    ZerosPolesGain zpk;
    // Stepping by 2 spaces the poles evenly and symmetrically about the real axis: order 4 uses m
    // = −3, −1, 1, 3, while order 3 uses −2, 0, 2, where m = 0 gives the single real pole −1.
    for (int m = -order + 1; m < order; m += 2)
        zpk.poles.push_back(-std::exp(Complex(0.0, std::numbers::pi * m / (2.0 * order))));
    return zpk;
}

// Edges as fractions of the Nyquist frequency, warped for the bilinear transform at
// a normalised rate of 2.
double prewarp(double fraction) { return 4.0 * std::tan(std::numbers::pi * fraction / 2.0); }

// Substitutes s → (s² + centre²) / (width · s). Each root r therefore becomes the two solutions of
// s² − r·width·s + centre² = 0, which doubles the number of poles.
ZerosPolesGain lowpass_to_bandpass(const ZerosPolesGain& lowpass, double centre, double width) {
    ZerosPolesGain bandpass;
    const auto transform = [&](const std::vector<Complex>& roots, std::vector<Complex>& out) {
        std::vector<Complex> upper, lower;
        for (const Complex r : roots) {
            const Complex scaled = r * width / 2.0;
            const Complex root = std::sqrt(scaled * scaled - centre * centre);
            upper.push_back(scaled + root);
            lower.push_back(scaled - root);
        }
        out = upper;
        out.insert(out.end(), lower.begin(), lower.end());
    };
    transform(lowpass.zeros, bandpass.zeros);
    transform(lowpass.poles, bandpass.poles);
    const auto degree = lowpass.poles.size() - lowpass.zeros.size();
    // Each low-pass zero at infinity yields one zero at the origin and leaves another at infinity,
    // for bilinear to place.
    bandpass.zeros.insert(bandpass.zeros.end(), degree, Complex(0.0));
    bandpass.gain = lowpass.gain * std::pow(width, static_cast<double>(degree));
    return bandpass;
}

ZerosPolesGain lowpass_to_lowpass(const ZerosPolesGain& lowpass, double cutoff) {
    ZerosPolesGain out = lowpass;
    for (Complex& z : out.zeros) z *= cutoff;
    for (Complex& p : out.poles) p *= cutoff;
    // Scaling the roots alone would change the gain at zero frequency; the power of the cutoff
    // restores it.
    out.gain *= std::pow(cutoff, static_cast<double>(lowpass.poles.size() - lowpass.zeros.size()));
    return out;
}

ZerosPolesGain bilinear(const ZerosPolesGain& analog) {
    // Must equal the factor in prewarp: the warping there cancels the frequency distortion of this
    // mapping only when both use the same rate.
    constexpr double twice_rate = 4.0;
    ZerosPolesGain digital;
    Complex numerator(1.0), denominator(1.0);
    for (const Complex z : analog.zeros) {
        digital.zeros.push_back((twice_rate + z) / (twice_rate - z));
        numerator *= twice_rate - z;
    }
    for (const Complex p : analog.poles) {
        digital.poles.push_back((twice_rate + p) / (twice_rate - p));
        denominator *= twice_rate - p;
    }
    // Zeros at infinity land on z = −1, the Nyquist frequency. A band-pass of order 4 arrives with
    // 8 poles and 4 zeros at the origin; those become z = 1 and four more are added here.
    digital.zeros.insert(digital.zeros.end(), analog.poles.size() - analog.zeros.size(), Complex(-1.0));
    // Conjugate factors multiply to a real number, so the imaginary part dropped here is only
    // rounding.
    digital.gain = analog.gain * (numerator / denominator).real();
    return digital;
}

// Coefficients of the monic polynomial with the given roots, highest power first;
// the roots come in conjugate pairs or are real, so the result is real.
std::vector<double> polynomial(const std::vector<Complex>& roots) {
    std::vector<Complex> c{Complex(1.0)};
    for (const Complex r : roots) {
        c.push_back(Complex(0.0));
        // Runs downwards so that c[i − 1] is still the old coefficient when it is used. Roots 1
        // and 2 give {1, −1}, then {1, −3, 2}.
        for (std::size_t i = c.size() - 1; i > 0; --i) c[i] -= r * c[i - 1];
    }
    std::vector<double> out;
    for (const Complex v : c) out.push_back(v.real());
    return out;
}

// The exact comparison works on the output of half_of_conjugate_pairs, which sets the imaginary
// part of near-real roots to exactly 0.
bool is_real(Complex v) { return v.imag() == 0.0; }

// The roots without their conjugates: those of positive imaginary part sorted by
// real part, then the real ones sorted; imaginary parts within a few ulps of zero
// count as real.
std::vector<Complex> half_of_conjugate_pairs(std::vector<Complex> roots) {
    const double tolerance = 100.0 * std::numeric_limits<double>::epsilon();
    std::vector<Complex> complex_half, reals;
    for (Complex r : roots) {
        // The comparison includes equality so that a root at the origin, where both sides are 0,
        // counts as real.
        if (std::abs(r.imag()) <= tolerance * std::abs(r)) reals.emplace_back(r.real(), 0.0);
        else if (r.imag() > 0.0) complex_half.push_back(r);
    }
    const auto by_real = [](Complex x, Complex y) { return x.real() < y.real(); };
    std::stable_sort(complex_half.begin(), complex_half.end(), by_real);
    std::stable_sort(reals.begin(), reals.end(), by_real);
    complex_half.insert(complex_half.end(), reals.begin(), reals.end());
    return complex_half;
}

enum class RootKind { real, complex, any };

// Index of the root nearest to `target` among those of the wanted kind.
std::size_t nearest(const std::vector<Complex>& roots, Complex target, RootKind kind) {
    // The value roots.size() stands for "none found yet". With equal distances the earlier root is
    // kept.
    std::size_t best = roots.size();
    for (std::size_t i = 0; i < roots.size(); ++i) {
        if (kind == RootKind::real && !is_real(roots[i])) continue;
        if (kind == RootKind::complex && is_real(roots[i])) continue;
        if (best == roots.size() || std::abs(roots[i] - target) < std::abs(roots[best] - target)) best = i;
    }
    if (best == roots.size()) throw std::logic_error("no root of the wanted kind left");
    return best;
}

// Removes the root from the caller's list, so each one is used in a single section; the order of
// the rest is unchanged.
Complex take(std::vector<Complex>& roots, std::size_t index) {
    const Complex value = roots[index];
    roots.erase(roots.begin() + static_cast<std::ptrdiff_t>(index));
    return value;
}

SosSection section_of(const std::vector<Complex>& zeros, const std::vector<Complex>& poles) {
    SosSection s{};
    const auto b = polynomial(zeros);
    const auto a = polynomial(poles);
    std::copy(b.begin(), b.end(), s.begin() + static_cast<std::ptrdiff_t>(3 - b.size()));
    std::copy(a.begin(), a.end(), s.begin() + static_cast<std::ptrdiff_t>(6 - a.size()));
    return s;
}

// Pairs each pole (those nearest the unit circle first) with its nearest zeros,
// then reverses the order so that the most resonant section runs last.
SosFilter to_sections(ZerosPolesGain zpk) {
    // A pole and a zero at the origin cancel, so the response stays the same while the poles
    // become divisible into pairs. The band-pass design always brings an even number, 2·order.
    if (zpk.poles.size() % 2 == 1) {
        zpk.poles.emplace_back(0.0);
        zpk.zeros.emplace_back(0.0);
    }
    while (zpk.zeros.size() < zpk.poles.size()) zpk.zeros.emplace_back(0.0);
    const std::size_t sections = zpk.poles.size() / 2;
    auto zeros = half_of_conjugate_pairs(zpk.zeros);
    auto poles = half_of_conjugate_pairs(zpk.poles);
    const auto count_real = [](const std::vector<Complex>& v) {
        return std::count_if(v.begin(), v.end(), is_real);
    };

    SosFilter sos;
    for (std::size_t si = 0; si < sections; ++si) {
        // Poles are ranked by their distance from the unit circle: a magnitude of 0.95 (distance
        // 0.05) is taken before 0.8 (distance 0.2). The first pole taken has the widest choice of
        // zeros.
        std::size_t worst = 0;
        for (std::size_t i = 1; i < poles.size(); ++i)
            if (std::abs(1.0 - std::abs(poles[i])) < std::abs(1.0 - std::abs(poles[worst]))) worst = i;
        const Complex p1 = take(poles, worst);
        if (is_real(p1) && count_real(poles) == 0) {
            const Complex z1 = take(zeros, nearest(zeros, p1, RootKind::real));
            sos.push_back(section_of({z1}, {p1}));
        } else if (poles.size() + 1 == zeros.size() && !is_real(p1) && count_real(poles) == 1 &&
                   count_real(zeros) == 1) {
            // Only a complex zero is accepted here, which reserves the one remaining real zero for
            // the one remaining real pole.
            const Complex z1 = take(zeros, nearest(zeros, p1, RootKind::complex));
            sos.push_back(section_of({z1, std::conj(z1)}, {p1, std::conj(p1)}));
        } else {
            // A complex pole stands for its conjugate too, since the list holds only half of each
            // pair. A real pole needs a second real one, otherwise the denominator would not have
            // real coefficients.
            Complex p2 = std::conj(p1);
            if (is_real(p1)) {
                std::size_t best = poles.size();
                for (std::size_t i = 0; i < poles.size(); ++i)
                    if (is_real(poles[i]) &&
                        (best == poles.size() ||
                         std::abs(std::abs(poles[i]) - 1.0) < std::abs(std::abs(poles[best]) - 1.0)))
                        best = i;
                // A real pole is sure to be found: the first branch has already handled the case
                // where none is left.
                p2 = take(poles, best);
            }
            if (zeros.empty()) {
                sos.push_back(section_of({}, {p1, p2}));
                continue;
            }
            const Complex z1 = take(zeros, nearest(zeros, p1, RootKind::any));
            if (!is_real(z1)) {
                sos.push_back(section_of({z1, std::conj(z1)}, {p1, p2}));
            } else if (!zeros.empty()) {
                // A real z1 needs a real partner to keep the numerator real. Both are chosen by
                // distance to p1, so a pole near z = 1 may take two zeros at 1, giving the
                // numerator 1, −2, 1.
                const Complex z2 = take(zeros, nearest(zeros, p1, RootKind::real));
                sos.push_back(section_of({z1, z2}, {p1, p2}));
            } else {
                sos.push_back(section_of({z1}, {p1, p2}));
            }
        }
    }
    std::reverse(sos.begin(), sos.end());
    // The sections multiply, so scaling the numerator of one scales the whole cascade. The front
    // exists because the order is at least 1.
    for (int i = 0; i < 3; ++i) sos.front()[static_cast<std::size_t>(i)] *= zpk.gain;
    return sos;
}

// Solves the small dense system m·x = v in place (Gaussian elimination with
// partial pivoting).
std::vector<double> solve(std::vector<std::vector<double>> m, std::vector<double> v) {
    // Both arguments are copies and serve as scratch space: elimination first makes m upper
    // triangular, then the unknowns are found from the last row up.
    const std::size_t n = v.size();
    for (std::size_t col = 0; col < n; ++col) {
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < n; ++r)
            if (std::abs(m[r][col]) > std::abs(m[pivot][col])) pivot = r;
        // Bringing the largest entry of the column to the diagonal keeps the factors f at
        // magnitude 1 or below, which limits the growth of rounding errors.
        std::swap(m[col], m[pivot]);
        std::swap(v[col], v[pivot]);
        for (std::size_t r = col + 1; r < n; ++r) {
            const double f = m[r][col] / m[col][col];
            for (std::size_t c = col; c < n; ++c) m[r][c] -= f * m[col][c];
            v[r] -= f * v[col];
        }
    }
    std::vector<double> x(n);
    for (std::size_t i = n; i-- > 0;) {
        double s = v[i];
        for (std::size_t c = i + 1; c < n; ++c) s -= m[i][c] * x[c];
        x[i] = s / m[i][i];
    }
    return x;
}

}  // namespace

SosFilter butterworth_bandpass_sos(int order, double low_hz, double high_hz, double sample_rate_hz) {
    const double nyquist = sample_rate_hz / 2.0;
    // The negated comparisons also reject NaN, which would pass tests written the other way round.
    // An edge at the Nyquist frequency must be refused because the tangent in prewarp has its pole
    // there.
    if (order < 1 || !(low_hz > 0.0) || !(low_hz < high_hz) || !(high_hz < nyquist))
        throw std::invalid_argument("band-pass edges must satisfy 0 < low < high < rate / 2");
    const double low = prewarp(low_hz / nyquist);
    const double high = prewarp(high_hz / nyquist);
    // With centre² = low · high and width = high − low, the two warped edges map exactly onto the
    // prototype's cut-off at ±1.
    return to_sections(bilinear(lowpass_to_bandpass(analog_prototype(order), std::sqrt(low * high), high - low)));
}

SosState sos_step_state(const SosFilter& sos) {
    SosState state;
    // The constant level that reaches the current section when the cascade's input is 1; each
    // section's steady state is proportional to it.
    double scale = 1.0;
    for (const SosSection& s : sos) {
        const auto zi = step_state({{s[0], s[1], s[2]}, {s[3], s[4], s[5]}});
        state.push_back({scale * zi[0], scale * zi[1]});
        // The sums are the numerator and denominator at z = 1, so their ratio is the section's
        // gain for a constant. A numerator 1, −2, 1 gives 0, and the sections after it then start
        // from a zero state.
        scale *= (s[0] + s[1] + s[2]) / (s[3] + s[4] + s[5]);
    }
    return state;
}

// Each section passes over the whole block before the next one starts, its output replacing its
// input. The state needs one entry per section and, carried from call to call, makes consecutive
// blocks behave as one stream.
void sos_filter(const SosFilter& sos, std::span<double> data, SosState& state) {
    for (std::size_t si = 0; si < sos.size(); ++si) {
        const SosSection& s = sos[si];
        const double b0 = s[0] / s[3], b1 = s[1] / s[3], b2 = s[2] / s[3];
        const double a1 = s[4] / s[3], a2 = s[5] / s[3];
        double z0 = state[si][0], z1 = state[si][1];
        for (double& x : data) {
            const double y = b0 * x + z0;
            // z0 has to be updated first because it needs the z1 of the previous sample.
            z0 = b1 * x - a1 * y + z1;
            z1 = b2 * x - a2 * y;
            x = y;
        }
        state[si] = {z0, z1};
    }
}

TransferFunction butterworth_lowpass(int order, double cutoff_fraction_of_nyquist) {
    if (order < 1 || !(cutoff_fraction_of_nyquist > 0.0) || !(cutoff_fraction_of_nyquist < 1.0))
        throw std::invalid_argument("low-pass cut-off must lie between 0 and the Nyquist frequency");
    const auto zpk = bilinear(lowpass_to_lowpass(analog_prototype(order), prewarp(cutoff_fraction_of_nyquist)));
    TransferFunction tf{polynomial(zpk.zeros), polynomial(zpk.poles)};
    // The gain goes into the numerator alone, so a[0] stays 1. For order 2 both zeros are at −1
    // and b becomes gain · (1, 2, 1).
    for (double& b : tf.b) b *= zpk.gain;
    return tf;
}

// Solves for the state that one filter step with input 1 leaves unchanged. The system has a unique
// solution unless the coefficients of a sum to zero, that is, unless there is a pole at z = 1. For
// b = {0.5, 0.5} and a = {1, 0} the state is 0.5 and the output is 1 from the first sample.
std::vector<double> step_state(const TransferFunction& filter) {
    const std::size_t n = std::max(filter.a.size(), filter.b.size());
    std::vector<double> b(n, 0.0), a(n, 0.0);
    for (std::size_t i = 0; i < filter.b.size(); ++i) b[i] = filter.b[i] / filter.a[0];
    for (std::size_t i = 0; i < filter.a.size(); ++i) a[i] = filter.a[i] / filter.a[0];
    // A single coefficient is a pure gain and has no state.
    if (n < 2) return {};
    // (I − companion(a)ᵀ)·zi = b[1:] − a[1:]·b[0]
    std::vector<std::vector<double>> m(n - 1, std::vector<double>(n - 1, 0.0));
    std::vector<double> v(n - 1);
    for (std::size_t r = 0; r < n - 1; ++r) {
        m[r][r] = 1.0;
        // Added rather than assigned, because in row 0 this column is also the diagonal, which
        // already holds 1.
        m[r][0] += a[r + 1];
        if (r + 1 < n - 1) m[r][r + 1] -= 1.0;
        v[r] = b[r + 1] - a[r + 1] * b[0];
    }
    return solve(std::move(m), std::move(v));
}

namespace {

// Coefficients divided by a[0], both padded to max(len a, len b).
void normalised_coefficients(const TransferFunction& filter, std::vector<double>& b, std::vector<double>& a) {
    const std::size_t n = std::max(filter.a.size(), filter.b.size());
    b.assign(n, 0.0);
    a.assign(n, 0.0);
    for (std::size_t i = 0; i < filter.b.size(); ++i) b[i] = filter.b[i] / filter.a[0];
    for (std::size_t i = 0; i < filter.a.size(); ++i) a[i] = filter.a[i] / filter.a[0];
}

// The same with the state in registers, for n coefficients known when compiled.
template <std::size_t n>
void run_transposed_fixed(std::span<const double> b, std::span<const double> a, std::span<double> data,
                          std::span<double> state) {
    double z[n - 1];
    std::copy_n(state.begin(), n - 1, z);
    for (double& x : data) {
        const double y = b[0] * x + z[0];
        // Ascending order matters: each value is built from the next one as the previous sample
        // left it. The last has no successor and is set separately below.
        for (std::size_t i = 1; i + 1 < n; ++i) z[i - 1] = b[i] * x - a[i] * y + z[i];
        z[n - 2] = b[n - 1] * x - a[n - 1] * y;
        x = y;
    }
    std::copy_n(z, n - 1, state.begin());
}

// Direct form II transposed over data, in place; state holds n − 1 values.
void run_transposed(std::span<const double> b, std::span<const double> a, std::span<double> data,
                    std::span<double> state) {
    const std::size_t n = b.size();
    if (n == 5) return run_transposed_fixed<5>(b, a, data, state);  // order 4, as FM uses
    for (double& x : data) {
        // With one coefficient the state is empty and must not be read.
        const double y = b[0] * x + (n > 1 ? state[0] : 0.0);
        for (std::size_t i = 1; i + 1 < n; ++i) state[i - 1] = b[i] * x - a[i] * y + state[i];
        if (n > 1) state[n - 2] = b[n - 1] * x - a[n - 1] * y;
        x = y;
    }
}

}  // namespace

void transfer_filter(const TransferFunction& filter, std::span<double> data, std::vector<double>& state) {
    std::vector<double> b, a;
    normalised_coefficients(filter, b, a);
    // An empty vector becomes a zero state, so a first call starts from rest; one that already has
    // the right length is left as it is and continues the previous block.
    state.resize(b.size() - 1, 0.0);
    run_transposed(b, a, data, state);
}

std::vector<double> forward_backward_filter(const TransferFunction& filter, std::span<const double> data) {
    std::vector<double> out(data.size());
    ZeroPhaseFilter(filter).process(data, out);
    return out;
}

// The steady state depends only on the coefficients, so it is solved once here and merely scaled
// for each block.
ZeroPhaseFilter::ZeroPhaseFilter(const TransferFunction& filter) : steady_(step_state(filter)) {
    normalised_coefficients(filter, b_, a_);
}

void ZeroPhaseFilter::process(std::span<const double> data, std::span<double> out) {
    const std::size_t pad = 3 * b_.size();
    const std::size_t n = data.size();
    // The extension reads data[pad] and data[n − 1 − pad], so n must exceed pad. Five coefficients
    // give a padding of 15 and require at least 16 samples.
    if (n <= pad) throw std::invalid_argument("forward-backward filtering needs more samples than its padding");
    // Odd-symmetric extension of `pad` samples at each end.
    extended_.resize(n + 2 * pad);
    double* ext = extended_.data();
    // Reflects the samples through the first one, which continues both value and slope: 5, 6, 8
    // with two samples of padding is preceded by 2, 4.
    for (std::size_t i = pad; i >= 1; --i) *ext++ = 2.0 * data[0] - data[i];
    // From here on only this copy is filtered, and data is not read again once the tail is built;
    // this is what lets out be the same memory as data.
    ext = std::copy(data.begin(), data.end(), ext);
    for (std::size_t i = 1; i <= pad; ++i) *ext++ = 2.0 * data[n - 1] - data[n - 1 - i];

    state_.resize(steady_.size());
    for (std::size_t i = 0; i < steady_.size(); ++i) state_[i] = steady_[i] * extended_.front();
    run_transposed(b_, a_, extended_, state_);
    std::reverse(extended_.begin(), extended_.end());
    // The final state of the forward run is discarded: the backward run starts at the other end
    // and needs the steady state for the level found there.
    for (std::size_t i = 0; i < steady_.size(); ++i) state_[i] = steady_[i] * extended_.front();
    run_transposed(b_, a_, extended_, state_);
    // The result is the reversed run read backwards, without its extension.
    for (std::size_t k = 0; k < n; ++k) out[k] = extended_[n + pad - 1 - k];
}

}  // namespace brellix
