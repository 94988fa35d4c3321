/*
 * Derives the resampling factors first, then searches upwards for the smallest HF block that fits
 * them, and last computes the other lengths from that block by integer arithmetic.
 */
#include "radio/input_block_plan.h"

#include <stdexcept>
#include <tuple>

#include "platform/helpers.h"

namespace brellix {

InputBlockPlan plan_input_blocks(std::int64_t sample_rate_hf, std::int64_t sample_rate_if,
                                 std::int64_t sample_rate_af, std::int64_t blocks_per_second) {
    if (sample_rate_hf <= 0 || sample_rate_if <= 0 || sample_rate_af <= 0 || blocks_per_second <= 0)
        throw std::invalid_argument("Receiver rates must be positive");
    InputBlockPlan plan;
    std::tie(plan.sample_up, plan.sample_down) = get_resample_factors(sample_rate_hf, sample_rate_if);
    const std::int64_t up = plan.sample_up;
    const std::int64_t down = plan.sample_down;

    if (up * down > kSingleStepFactorLimit) {
        const TwoStepResampling steps = find_exact_two_step_resampling(up, down);
        plan.sample_up1 = steps.best_U1;
        plan.sample_down1 = steps.best_D1;
        plan.sample_up2 = steps.best_U2;
        plan.sample_down2 = steps.best_D2;
    } else {
        plan.sample_up1 = up;
        plan.sample_down1 = down;
    }
    // A 1/1 stage is flagged off, and IfResampler then builds no step for it.
    plan.resample_stage_1 = plan.sample_up1 != 1 || plan.sample_down1 != 1;
    plan.resample_stage_2 = plan.sample_up2 != 1 || plan.sample_down2 != 1;

    const std::int64_t af_decimation = sample_rate_if % sample_rate_af == 0 ? sample_rate_if / sample_rate_af : 1;
    auto whole_down_the_chain = [&](std::int64_t hf_block) {
        if (hf_block % 2 != 0) return false;
        // Makes the IF block a multiple of 4·af_decimation, so its quarter also decimates to a
        // whole AF overlap.
        if ((hf_block * up) % (4 * af_decimation * down) != 0) return false;
        return ((hf_block / 2) * plan.sample_up1) % plan.sample_down1 == 0;
    };
    // Ends at the latest at a multiple of 8·af_decimation·down·sample_down1, which meets all three
    // conditions. Example: HF 96000, IF 192000, AF 48000, 7 blocks per second and factors 2/1
    // start at 13714 and stop at 13720, giving an IF block of 27440, an AF block of 6860 and
    // overlaps of 6860 (IF) and 1715 (AF).
    std::int64_t hf_block = sample_rate_hf / blocks_per_second;
    while (!whole_down_the_chain(hf_block)) ++hf_block;

    plan.samples_per_block_hf = hf_block;
    plan.prefetch_data_size = 20 * hf_block;
    plan.overlap_size_hf = hf_block / 2;
    // Multiplying before dividing keeps the quotient exact; the search has made this product
    // divisible by `down`.
    plan.samples_per_block_if = hf_block * up / down;
    plan.samples_per_block_af = plan.samples_per_block_if * sample_rate_af / sample_rate_if;
    plan.overlap_size_if = plan.samples_per_block_if / 4;
    plan.overlap_size_af = plan.overlap_size_if * sample_rate_af / sample_rate_if;
    return plan;
}

}  // namespace brellix
