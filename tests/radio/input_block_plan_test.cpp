/*
 * Checks how plan_input_blocks divides a sample rate into blocks, overlaps and one or two
 * resampling steps. One test compares whole plans with worked rows. The other takes the plan's
 * lengths through PolyphaseResampler and a decimation, to show that the figures fit together over
 * a wider range of rates.
 */
#include <gtest/gtest.h>

#include "radio/input_block_plan.h"
#include "signal/polyphase_resampler.h"

namespace brellix {
namespace {

// Expected plan for one set of rates. The IF and AF lengths follow from block_hf: 100000 frames ×
// 3/125 give 2400 IF samples, and 48000/24000 halves them to 1200. overlap_hf is half an HF block,
// but overlap_if and overlap_af are a quarter of theirs, as they count one end only.
struct PlanRow {
    std::int64_t hf, if_rate, af;
    std::int64_t up, down, block_hf, block_if, block_af, overlap_hf, overlap_if, overlap_af;
    std::int64_t up1, down1, up2, down2;
};

TEST(InputBlockPlan, WorkedRatesGiveTheirBlocksAndResamplingSteps) {
    // The two steps multiply to the full ratio: 1/5 × 12/125 = 12/625. A product up × down of 1000
    // stays in one step, while 12 × 125 = 1500 is split; an idle step reads 1/1.
    const PlanRow rows[] = {
        {2000000, 48000, 24000, 3, 125, 100000, 2400, 1200, 50000, 600, 300, 3, 125, 1, 1},
        {192000, 48000, 24000, 1, 4, 9600, 2400, 1200, 4800, 600, 300, 1, 4, 1, 1},
        {48000, 48000, 24000, 1, 1, 2400, 2400, 1200, 1200, 600, 300, 1, 1, 1, 1},
        {750000, 48000, 24000, 8, 125, 37500, 2400, 1200, 18750, 600, 300, 8, 125, 1, 1},  // product 1000: one step
        {2500000, 48000, 24000, 12, 625, 125000, 2400, 1200, 62500, 600, 300, 1, 5, 12, 125},
        // Grown to 17000 frames (not 16750) so that the audio block is whole.
        {333333, 48000, 24000, 18, 125, 17000, 2448, 1224, 8500, 612, 306, 1, 5, 18, 25},
        {2000000, 192000, 48000, 12, 125, 100000, 9600, 2400, 50000, 2400, 600, 1, 5, 12, 25},
        {768000, 192000, 48000, 1, 4, 38400, 9600, 2400, 19200, 2400, 600, 1, 4, 1, 1},
    };
    for (const PlanRow& row : rows) {
        const InputBlockPlan plan = plan_input_blocks(row.hf, row.if_rate, row.af, 20);
        const std::string what = std::to_string(row.hf) + " Hz to " + std::to_string(row.if_rate);
        EXPECT_EQ(plan.sample_up, row.up) << what;
        EXPECT_EQ(plan.sample_down, row.down) << what;
        EXPECT_EQ(plan.samples_per_block_hf, row.block_hf) << what;
        EXPECT_EQ(plan.prefetch_data_size, 20 * row.block_hf) << what;
        EXPECT_EQ(plan.samples_per_block_if, row.block_if) << what;
        EXPECT_EQ(plan.samples_per_block_af, row.block_af) << what;
        EXPECT_EQ(plan.overlap_size_hf, row.overlap_hf) << what;
        EXPECT_EQ(plan.overlap_size_if, row.overlap_if) << what;
        EXPECT_EQ(plan.overlap_size_af, row.overlap_af) << what;
        EXPECT_EQ((std::array{plan.sample_up1, plan.sample_down1, plan.sample_up2, plan.sample_down2}),
                  (std::array{row.up1, row.down1, row.up2, row.down2}))
            << what;
        // A 1/1 step must be flagged off, so 48000 to 48000 resamples in neither step.
        EXPECT_EQ(plan.resample_stage_1, row.up1 != 1 || row.down1 != 1) << what;
        EXPECT_EQ(plan.resample_stage_2, row.up2 != 1 || row.down2 != 1) << what;
    }
}

TEST(InputBlockPlan, AudioBlockIsExactlyOneDeviceBufferForEveryRate) {
    // The processing stage takes the IF message (history + block) to the AF rate and
    // drops the AF overlap at both ends; what remains must fill the device buffer
    // exactly.
    for (std::int64_t hf : {48000, 96000, 192000, 250000, 333333, 384000, 555555, 768000, 900001, 1000000,
                            2000000, 2048000, 2500000, 3000000, 6000000, 8000000, 10000000}) {
        for (auto [if_rate, af] : {std::pair<std::int64_t, std::int64_t>{48000, 24000}, {192000, 48000}}) {
            // Rates below the IF rate are skipped, which drops 48000 and 96000 for the 192000 Hz
            // IF.
            if (hf < if_rate) continue;
            const InputBlockPlan plan = plan_input_blocks(hf, if_rate, af, 20);
            // At 2000000 Hz, 50000 + 100000 frames become 3600 IF samples, then 1800 at the AF
            // rate, and 1200 once 300 are dropped at each end.
            std::size_t length = static_cast<std::size_t>(plan.overlap_size_hf + plan.samples_per_block_hf);
            if (plan.resample_stage_1) length = PolyphaseResampler(plan.sample_up1, plan.sample_down1).output_length(length);
            if (plan.resample_stage_2) length = PolyphaseResampler(plan.sample_up2, plan.sample_down2).output_length(length);
            const std::int64_t decimation = if_rate / af;
            // Rounds up, as a decimator that keeps its first sample does: 5 samples at a
            // decimation of 2 leave 3.
            const auto af_length = (static_cast<std::int64_t>(length) + decimation - 1) / decimation;
            EXPECT_EQ(af_length - 2 * plan.overlap_size_af, plan.samples_per_block_af) << hf << " Hz, IF " << if_rate;
            EXPECT_EQ(static_cast<std::int64_t>(length), plan.samples_per_block_if * 3 / 2) << hf << " Hz, IF " << if_rate;
        }
    }
}

}  // namespace
}  // namespace brellix
