#pragma once
// Samples of a carrier-view line made in memory: a baseband signal sampled at a
// rate, handed out in pieces as a recording would.

#include <algorithm>
#include <complex>
#include <cstdint>
#include <functional>

#include "carrierview/line_computer.h"

namespace brellix::test {

class GeneratedSamples final : public carrierview::JobSamples {
public:
    using Signal = std::function<std::complex<double>(double t)>;
    GeneratedSamples(double rate, std::int64_t frames, Signal signal)
        : rate_(rate), frames_(frames), signal_(std::move(signal)) {}

    std::size_t next(std::span<std::complex<float>> destination) override {
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(frames_ - at_, static_cast<std::int64_t>(destination.size())));
        for (std::size_t i = 0; i < count; ++i) {
            const auto v = signal_ ? signal_(static_cast<double>(at_ + static_cast<std::int64_t>(i)) / rate_)
                                   : std::complex<double>{};
            destination[i] = {static_cast<float>(v.real()), static_cast<float>(v.imag())};
        }
        at_ += static_cast<std::int64_t>(count);
        return count;
    }

private:
    double rate_;
    std::int64_t frames_;
    Signal signal_;
    std::int64_t at_ = 0;
};

}  // namespace brellix::test
