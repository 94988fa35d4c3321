#pragma once
// Block geometry and resampling plan of one playback, fixed at its start from the
// recordings' rate (HF), the IF and AF rates and the block rate.
//
// The HF block is grown from rate ÷ blocks per second until every length down the
// chain is whole: the HF block is even (its history is half a block), the IF block
// is a multiple of 4·(IF ÷ AF) and a two-step plan divides its first step exactly.
// Then the processing stage's audio block — the IF message (history plus block) taken
// to the AF rate, less the AF overlap at both ends — is exactly
// `samples_per_block_af` long, for every rate.

#include <cstdint>

namespace brellix {

struct InputBlockPlan {
    std::int64_t sample_up = 1;  // HF → IF factors
    std::int64_t sample_down = 1;
    std::int64_t samples_per_block_hf = 0;
    std::int64_t prefetch_data_size = 0;  // read-ahead: 20 blocks
    std::int64_t overlap_size_hf = 0;     // half an HF block
    std::int64_t samples_per_block_if = 0;
    std::int64_t samples_per_block_af = 0;
    std::int64_t overlap_size_if = 0;  // a quarter of an IF block
    std::int64_t overlap_size_af = 0;
    std::int64_t sample_up1 = 1, sample_down1 = 1;  // first resampling step
    std::int64_t sample_up2 = 1, sample_down2 = 1;  // second resampling step
    bool resample_stage_1 = false;
    bool resample_stage_2 = false;

    bool operator==(const InputBlockPlan&) const = default;
};

// Factor products above this run in two steps, keeping each polyphase filter short.
inline constexpr std::int64_t kSingleStepFactorLimit = 1000;

InputBlockPlan plan_input_blocks(std::int64_t sample_rate_hf, std::int64_t sample_rate_if,
                                 std::int64_t sample_rate_af, std::int64_t blocks_per_second);

}  // namespace brellix
