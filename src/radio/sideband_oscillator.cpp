/*
 * Adds a complex carrier table to blocks and keeps its phase by rotating the table itself, so
 * table_ holds both waveform and phase. A replacement is aligned against the old table in its
 * current rotation. Both steps use overlap_, so it must be set first.
 */
#include "radio/sideband_oscillator.h"

#include <algorithm>

namespace brellix {

std::optional<ComplexTaps> exchange_oscillator(const std::optional<ComplexTaps>& previous,
                                               std::optional<ComplexTaps> next, std::size_t overlap) {
    // With fewer than two elements there is no neighbour to give a direction, so next goes back
    // unrolled.
    if (!previous || !next || previous->size() < 2 || next->size() < 2) return next;
    const ComplexTaps& p = *previous;
    const ComplexTaps& q = *next;
    const std::size_t v = overlap % p.size();
    const double p0 = p[v].real();
    const double p1 = p[(v + 1) % p.size()].real();
    const double m = (p0 + p1) / 2.0;
    // Kept when the loop finds no crossing: the last element's successor is element 0, the one
    // pair the loop does not test.
    std::size_t k = q.size() - 1;
    if (m == 1.0) {
        // A zero-frequency oscillator has no crossing direction: any roll keeps
        // the carrier continuous in level; take the smallest one.
        k = 1;
    } else {
        const bool rising = p1 > p0;
        for (std::size_t i = 0; i + 1 < q.size(); ++i) {
            const double a = q[i].real(), b = q[i + 1].real();
            if (rising ? (a <= m && m <= b) : (b <= m && m <= a)) {
                k = i;
                break;
            }
        }
    }
    // Rolled left by k, then right by v: element v is Q[k].
    ComplexTaps rolled(q.size());
    const std::size_t n = q.size();
    for (std::size_t i = 0; i < n; ++i) rolled[(i + v) % n] = q[(i + k) % n];
    return rolled;
}

void SidebandOscillator::set_table(std::optional<ComplexTaps> table) {
    table_ = exchange_oscillator(table_, std::move(table), overlap_);
}

void SidebandOscillator::process(std::span<const Complex> in, std::span<Complex> out) {
    if (out.data() != in.data()) std::copy(in.begin(), in.end(), out.begin());
    if (!table_ || table_->empty()) return;
    ComplexTaps& osc = *table_;
    const std::size_t n = out.size();
    // The clamp keeps n - 2 * overlap from wrapping below zero. With n = 1024, overlap 128 and 500
    // elements, the table turns by 768 % 500 = 268.
    const std::size_t overlap = std::min(overlap_, n / 2);
    for (std::size_t i = 0; i < n && i < osc.size(); ++i) out[i] += osc[i];
    std::rotate(osc.begin(), osc.begin() + static_cast<std::ptrdiff_t>((n - 2 * overlap) % osc.size()), osc.end());
}

}  // namespace brellix
