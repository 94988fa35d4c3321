/*
 * Chains up to two polyphase steps, each reading the output of the one before. A block is tracked
 * by two values that every step maps to its own output rate: the range of samples already seen in
 * the previous block, and the distance they moved. Call set_plan first, then process with blocks
 * of one length; another length, a new plan or a reset makes the next block compute in full.
 */
#include "radio/if_resampler.h"

#include <algorithm>
#include <tuple>

namespace brellix {

void IfResampler::set_plan(const InputBlockPlan& plan) {
    std::vector<std::pair<std::int64_t, std::int64_t>> factors;
    if (plan.resample_stage_1) factors.emplace_back(plan.sample_up1, plan.sample_down1);
    if (plan.resample_stage_2) factors.emplace_back(plan.sample_up2, plan.sample_down2);
    // Ratios are compared crosswise, so unreduced factors still match: 3/5 against 6/10 gives 3·10
    // = 5·6. Matching steps keep their resamplers and buffers.
    const bool same = factors.size() == steps_.size() &&
                      std::equal(factors.begin(), factors.end(), steps_.begin(), [](const auto& f, const Step& s) {
                          return s.resampler.up() * f.second == s.resampler.down() * f.first;
                      });
    if (!same) {
        steps_.clear();
        for (const auto& [up, down] : factors) steps_.push_back(Step{PolyphaseResampler(up, down), {}, {}});
    }
    history_ = static_cast<std::size_t>(plan.overlap_size_hf);
    // Cleared even when the steps stay, because the history length may have changed and the kept
    // outputs would no longer line up.
    have_previous_ = false;
}

std::size_t IfResampler::output_length(std::size_t input_length) const {
    std::size_t length = input_length;
    for (const Step& step : steps_) length = step.resampler.output_length(length);
    return length;
}

std::size_t IfResampler::first_output_from(std::size_t input_begin, std::size_t input_length) const {
    std::size_t begin = input_begin, length = input_length;
    for (const Step& step : steps_) {
        begin = step.resampler.outputs_within(begin, length).first;
        length = step.resampler.output_length(length);
    }
    return begin;
}

std::pair<std::size_t, std::size_t> IfResampler::run_step(Step& step, std::span<const Sample> in,
                                                         std::span<Sample> out, Range same, std::size_t block,
                                                         bool continues) {
    PolyphaseResampler& r = step.resampler;
    const auto up = static_cast<std::size_t>(r.up()), down = static_cast<std::size_t>(r.down());
    const Range within = r.outputs_within(same.first, same.second);
    std::size_t reused_first = 0, reused_last = 0;
    // A shift that is not a whole number of outputs has no matching samples to copy, and a newly
    // built step has an empty `previous`.
    if (continues && block * up % down == 0 && step.previous.size() == out.size()) {
        // Outputs that read only samples the previous block's input held a block
        // further on: its outputs a block further on are these.
        const std::size_t shift = block * up / down;
        // Keeps reused_last + shift inside `previous`. With block 1000 and factors 3/5 the shift
        // is 600, so of 900 outputs at most the first 300 are copied, from 600 to 899.
        reused_last = std::min(within.second, out.size() - std::min(out.size(), shift));
        reused_first = std::min(within.first, reused_last);
        std::copy(step.previous.begin() + static_cast<std::ptrdiff_t>(reused_first + shift),
                  step.previous.begin() + static_cast<std::ptrdiff_t>(reused_last + shift),
                  out.begin() + static_cast<std::ptrdiff_t>(reused_first));
    }
    reused_.push_back(reused_last - reused_first);
    // Computes what lies either side of the copied range. Without reuse both bounds are 0, so the
    // second call makes the whole output.
    r.process(in, out, 0, reused_first);
    r.process(in, out, reused_last, out.size());
    return within;
}

void IfResampler::process(std::span<const Sample> in, std::span<Sample> out) {
    if (steps_.empty()) {
        std::copy(in.begin(), in.end(), out.begin());
        return;
    }
    bool continues = have_previous_ && previous_input_length_ == in.size();
    reused_.clear();
    std::span<const Sample> step_in = in;
    // The part of a step's input that the previous block's input held a block
    // further on: the whole history at first.
    Range same{0, std::min(history_, in.size())};
    std::size_t block = in.size() - same.second;
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        Step& step = steps_[i];
        const bool last = i + 1 == steps_.size();
        step.output.resize(step.resampler.output_length(step_in.size()));
        const std::span<Sample> target = last ? out : std::span<Sample>(step.output);
        same = run_step(step, step_in, target, same, block, continues);
        const auto up = static_cast<std::size_t>(step.resampler.up());
        const auto down = static_cast<std::size_t>(step.resampler.down());
        // Once one step's shift is fractional, the later steps cannot reuse either; the rounded
        // `block` below is then never used for copying.
        continues = continues && block * up % down == 0;
        block = block * up / down;
        // `out` belongs to the caller, so the last step keeps a copy. An earlier step swaps
        // buffers instead, and its fresh output, now in `previous`, feeds the next step.
        if (last) step.previous.assign(out.begin(), out.end());
        else std::swap(step.output, step.previous);  // kept for the next block
        step_in = step.previous;
    }
    previous_input_length_ = in.size();
    have_previous_ = true;
}

}  // namespace brellix
