#pragma once
// Two-antenna phasing: the balance slider's bound, the weights of channels A and
// B that a balance gives, the balance code the window stores, and the invert
// step of the phase.

#include <nlohmann/json.hpp>

namespace brellix::player {

struct ChannelWeights {
    double a = 0.5;
    double b = 0.5;
};

// The bound of the balance slider from the setting in percent: percent / 100
// rounded to two decimals (200 gives 2.0).
double balance_bound(double percent);

// The end stops select one channel alone; inside them the weaker channel keeps a
// share that depends on the bound (with bound 1 both always weigh 0.5). The
// weights add up to 1. The lower end is tested first, so with bound 0 the
// middle is channel A alone.
ChannelWeights channel_weights(double balance, double bound);

// "A" at the lower end, "B" at the upper end, else the balance rounded to two
// decimals.
nlohmann::ordered_json balance_code(double balance, double bound);

// The phase turned by 180° and kept within -180 … 180 (0 gives -180, -30 gives 150).
int inverted_phase(int phase_degrees);

}  // namespace brellix::player
