#pragma once
// HF → IF for one channel: the block plan's one or two polyphase steps over the
// channel's history followed by its new block. The history is the previous
// block's tail, so most outputs of each step over it were already made for the
// previous block; those are taken over instead of computed again (a third of
// the work). Outputs that reach the block's start (zeros before it) or anything
// new are computed as usual, so the result is the same sample for sample.

#include <complex>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "radio/input_block_plan.h"
#include "signal/polyphase_resampler.h"

namespace brellix {

class IfResampler {
public:
    using Sample = std::complex<float>;

    // The steps and the history length of the blocks to come.
    void set_plan(const InputBlockPlan& plan);

    std::size_t output_length(std::size_t input_length) const;
    // `in`: the history followed by the new block; `out`: output_length(in.size()).
    void process(std::span<const Sample> in, std::span<Sample> out);
    // The first output that depends on inputs from `input_begin` on alone, of an
    // input of `input_length` samples.
    std::size_t first_output_from(std::size_t input_begin, std::size_t input_length) const;
    // The next history is not the tail of the block before (a playback start).
    void reset() { have_previous_ = false; }

    // Outputs of each step taken over in the last block, for tests.
    const std::vector<std::size_t>& reused() const { return reused_; }

private:
    struct Step {
        PolyphaseResampler resampler;
        std::vector<Sample> output;    // this block's (the last step writes `out`)
        std::vector<Sample> previous;  // the previous block's
    };
    using Range = std::pair<std::size_t, std::size_t>;
    // One step over `in`, whose samples in `same` equal the previous block's
    // input `block` samples further on. Returns the outputs that equal the
    // previous block's outputs likewise.
    Range run_step(Step& step, std::span<const Sample> in, std::span<Sample> out, Range same, std::size_t block,
                   bool continues);

    std::vector<Step> steps_;
    std::vector<std::size_t> reused_;
    std::size_t history_ = 0;
    std::size_t previous_input_length_ = 0;
    bool have_previous_ = false;
};

}  // namespace brellix
