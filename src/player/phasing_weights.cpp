/*
 * Turns the slider's balance into channel weights and a storable code; both match the end stops by
 * exact equality, so balance and bound must come from identically rounded values.
 */
#include "player/phasing_weights.h"

#include "platform/number_text.h"

namespace brellix::player {

double balance_bound(double percent) { return round_decimals(percent / 100.0, 2); }

ChannelWeights channel_weights(double balance, double bound) {
    if (balance == -bound) return {1.0, 0.0};
    if (balance == bound) return {0.0, 1.0};
    // With bound 2 the share is 0.5, so balance -1 gives 1.0 and 0.5, scaled to 2/3 and 1/3.
    const double share = bound / 2.0 - 0.5;
    ChannelWeights w;
    if (balance < 0)
        w = {-balance * share + 0.5, 0.5};
    else
        w = {0.5, balance * share + 0.5};
    const double sum = w.a + w.b;
    return {w.a / sum, w.b / sum};
}

nlohmann::ordered_json balance_code(double balance, double bound) {
    if (balance == -bound) return "A";
    if (balance == bound) return "B";
    return round_decimals(balance, 2);
}

int inverted_phase(int phase_degrees) { return phase_degrees >= 0 ? phase_degrees - 180 : phase_degrees + 180; }

}  // namespace brellix::player
