#pragma once
// Measuring played audio: the amplitude of one tone (Goertzel) and the frames a
// capture device played once the buffers of silence between blocks are left out.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

namespace brellix::test {

// Amplitude of the tone at `frequency` in the samples.
inline double tone_amplitude(std::span<const float> x, double frequency, double rate) {
    const double w = 2 * std::numbers::pi * frequency / rate;
    double s1 = 0.0, s2 = 0.0;
    for (const float v : x) {
        const double s0 = v + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    return 2.0 * std::sqrt(std::max(0.0, power)) / static_cast<double>(std::max<std::size_t>(1, x.size()));
}

// The left channel of interleaved stereo frames, without whole buffers of silence
// (a test pumps faster than blocks come).
inline std::vector<float> played_left(const std::vector<float>& interleaved, std::size_t frames_per_buffer) {
    std::vector<float> left;
    const std::size_t buffer = 2 * frames_per_buffer;
    for (std::size_t start = 0; buffer > 0 && start + buffer <= interleaved.size(); start += buffer) {
        const auto first = interleaved.begin() + static_cast<std::ptrdiff_t>(start);
        if (std::all_of(first, first + static_cast<std::ptrdiff_t>(buffer), [](float v) { return v == 0.0f; }))
            continue;
        for (std::size_t i = 0; i < buffer; i += 2) left.push_back(first[static_cast<std::ptrdiff_t>(i)]);
    }
    return left;
}

}  // namespace brellix::test
