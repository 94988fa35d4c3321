#pragma once
// The one shape of the receiver's signal-processing blocks:
//
//   process(input span, output span)   one block of samples; the output is as
//                                      long as the block's own rule says (most
//                                      often the input's length) and may be the
//                                      input span itself where the block says so
//   reset()                            forget what is carried from block to block
//
// Settings reach a block between blocks through its setters, never while a block
// is processed. Working memory is kept from block to block: a block allocates
// only when the block length grows. Each block is a plain object, tested without
// a stage around it; the stages chain them.

#include <span>

namespace brellix {

template <typename Block, typename In, typename Out>
concept DspBlock = requires(Block& block, std::span<const In> in, std::span<Out> out) {
    block.process(in, out);
    block.reset();
};

}  // namespace brellix
