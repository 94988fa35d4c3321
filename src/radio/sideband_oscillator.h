#pragma once
// Carrier insertion for the sideband modes: the oscillator table's first samples
// are added to each IF block, then the table is rotated by the block core, so
// that its element 0 always belongs to the first sample of the next block. A new
// table takes over phase-continuously (exchange_oscillator).

#include <complex>
#include <cstddef>
#include <optional>
#include <span>

#include "radio/player_settings.h"

namespace brellix {

// The sideband oscillator exchange: the new table Q rolled so that its element at
// `overlap` (the first sample of the next block core) continues the old table P's
// value there, crossing in the same direction. Without P, Q is taken as it is.
std::optional<ComplexTaps> exchange_oscillator(const std::optional<ComplexTaps>& previous,
                                               std::optional<ComplexTaps> next, std::size_t overlap);

class SidebandOscillator {
public:
    using Complex = std::complex<double>;

    // The overlap at each end of the blocks to come.
    void set_overlap(std::size_t overlap) { overlap_ = overlap; }
    // A new table (none: no carrier), aligned to the one it replaces.
    void set_table(std::optional<ComplexTaps> table);
    const std::optional<ComplexTaps>& table() const { return table_; }

    // One IF block; `in` and `out` may be the same span.
    void process(std::span<const Complex> in, std::span<Complex> out);
    // The carrier's phase is free: a playback start keeps it running.
    void reset() {}

private:
    std::optional<ComplexTaps> table_;
    std::size_t overlap_ = 0;
};

}  // namespace brellix
