/*
 * Resamples a stream of known total length that arrives in pieces, in double precision. start()
 * fixes the length and clears the state, each push() computes the outputs whose input samples have
 * arrived, and take_output() hands them over. Samples are counted from the start of the stream:
 * history_ begins at history_start_, the current piece at fresh_start_, and received_ is the end
 * of both. Between pieces only the samples that later outputs still read are kept, so where the
 * stream is cut does not change which samples an output meets.
 */
#include "signal/streaming_resampler.h"

#include <algorithm>
#include <numeric>
#include <tuple>
#include <utility>
#include <stdexcept>

#include "signal/polyphase_resampler.h"
#include "signal/vector_clones.h"

namespace brellix {

namespace {

// Σ x[i]·g[i] over `run` interleaved doubles: even lanes sum I, odd lanes Q.
// Eight independent sums vectorise without reordering any one sum; the tail is
// summed on its own.
BRELLIX_VECTOR_CLONES std::complex<double> interleaved_dot(const double* x, const double* g, std::size_t run) {
    double s[8] = {};
    const std::size_t whole = run / 8 * 8;
    for (std::size_t i = 0; i < whole; i += 8)
        for (std::size_t lane = 0; lane < 8; ++lane) s[lane] += x[i + lane] * g[i + lane];
    for (std::size_t i = whole; i < run; ++i) s[i % 2] += x[i] * g[i];
    double re = 0.0, im = 0.0;
    for (std::size_t lane = 0; lane < 8; lane += 2) {
        re += s[lane];
        im += s[lane + 1];
    }
    return {re, im};
}

}  // namespace

namespace {

std::pair<std::int64_t, std::int64_t> reduced(std::int64_t up, std::int64_t down) {
    if (up < 1 || down < 1) throw std::invalid_argument("Resampling factors must be positive");
    const std::int64_t divisor = std::gcd(up, down);
    return {up / divisor, down / divisor};
}

}  // namespace

// The factors must be reduced before set_filter(), which lays out its table by up_.
StreamingResampler::StreamingResampler(std::int64_t up, std::int64_t down) {
    std::tie(up_, down_) = reduced(up, down);
    set_filter(PolyphaseResampler::default_filter(up_, down_));
}

StreamingResampler::StreamingResampler(std::int64_t up, std::int64_t down, const std::vector<double>& filter) {
    std::tie(up_, down_) = reduced(up, down);
    // An odd length gives the filter a middle tap, on which half_length_ centres each output. The
    // taps are used as given, with no scaling.
    if (filter.empty() || filter.size() % 2 == 0) throw std::invalid_argument("A resampling filter needs an odd number of taps");
    set_filter(filter);
}

// Splits the filter into up_ rows, one per phase, padded with zeros to equal length.
void StreamingResampler::set_filter(const std::vector<double>& h) {
    half_length_ = (h.size() - 1) / 2;
    const auto u = static_cast<std::size_t>(up_);
    taps_per_phase_ = (h.size() + u - 1) / u;
    const std::size_t k_taps = taps_per_phase_;
    phase_taps_.assign(u * 2 * k_taps, 0.0);
    for (std::size_t p = 0; p < u; ++p) {
        double* row = &phase_taps_[p * 2 * k_taps];
        for (std::size_t m = 0; m < k_taps; ++m) {
            // Taps run backwards so that a row meets the input in increasing order: 5 taps at up 2
            // give rows h[4], h[2], h[0] and 0, h[3], h[1].
            const std::size_t index = p + (k_taps - 1 - m) * u;
            const double tap = index < h.size() ? h[index] : 0.0;
            row[2 * m] = tap;
            row[2 * m + 1] = tap;
        }
    }
}

std::size_t StreamingResampler::output_length(std::size_t input_length) const {
    // Rounds up: 5 samples at 2/3 give (10 + 2) / 3 = 4 outputs.
    const auto product = static_cast<std::int64_t>(input_length) * up_;
    return static_cast<std::size_t>((product + down_ - 1) / down_);
}

void StreamingResampler::start(std::size_t input_length) {
    input_length_ = input_length;
    received_ = 0;
    history_.clear();
    history_start_ = 0;
    fresh_start_ = 0;
    output_.clear();
    output_total_ = output_length(input_length);
    next_output_ = 0;
    compute_ready_outputs();
}

void StreamingResampler::push(std::span<const std::complex<double>> samples) {
    // Samples beyond the length given to start() are ignored.
    const std::size_t taken = std::min(samples.size(), input_length_ - received_);
    // The piece is borrowed, not copied, while its outputs are computed; what must outlast the
    // call goes into history_ below.
    fresh_ = reinterpret_cast<const double*>(samples.data());
    fresh_start_ = received_;
    received_ += taken;
    compute_ready_outputs();
    // Keep only what later outputs meet: the filter's length, not the piece.
    std::size_t keep_from = received_;
    if (next_output_ < output_total_) {
        const std::size_t newest = (next_output_ * static_cast<std::size_t>(down_) + half_length_) / static_cast<std::size_t>(up_);
        // The next output may begin beyond what has arrived, hence the minimum: with 3 taps, up 1
        // and down 10, output 1 reads samples 9 to 11, so after 2 samples nothing is kept and
        // history_ starts at 2.
        keep_from = std::min(received_, newest + 1 > taps_per_phase_ ? newest + 1 - taps_per_phase_ : 0);
    }
    if (keep_from >= fresh_start_) {
        history_.assign(fresh_ + 2 * (keep_from - fresh_start_), fresh_ + 2 * taken);
    } else {
        // The next output still reaches into older samples: drop those before keep_from, then
        // append the whole piece.
        history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(2 * (keep_from - history_start_)));
        history_.insert(history_.end(), fresh_, fresh_ + 2 * taken);
    }
    history_start_ = keep_from;
    fresh_ = nullptr;
}

// Returns `count` consecutive samples as I, Q pairs, copying only when they straddle history_ and
// the piece. The pointer is good until the next call or the end of push().
const double* StreamingResampler::samples_from(std::size_t first, std::size_t count) {
    if (first >= fresh_start_) return fresh_ + 2 * (first - fresh_start_);
    if (first + count <= fresh_start_) return history_.data() + 2 * (first - history_start_);
    // Across the end of the kept samples and the start of the new piece.
    scratch_.assign(history_.begin() + static_cast<std::ptrdiff_t>(2 * (first - history_start_)), history_.end());
    scratch_.insert(scratch_.end(), fresh_, fresh_ + 2 * (first + count - fresh_start_));
    return scratch_.data();
}

// Appends to destination. next_output_ is untouched, so later outputs follow on without a gap.
void StreamingResampler::take_output(std::vector<std::complex<double>>& destination) {
    destination.insert(destination.end(), output_.begin(), output_.end());
    output_.clear();
}

void StreamingResampler::compute_ready_outputs() {
    const std::size_t k_taps = taps_per_phase_;
    const auto u = static_cast<std::size_t>(up_);
    const auto d = static_cast<std::size_t>(down_);
    while (next_output_ < output_total_) {
        const std::size_t t = next_output_ * d + half_length_;
        const std::size_t newest = t / u;  // last input sample that meets a tap
        // Beyond the end of the stream there are only zeros: nothing to wait for.
        const std::size_t last_needed = std::min(newest, input_length_ - 1);
        // Later outputs need samples at least as new, so the first one that must wait ends the
        // loop. At 1/2 with the default 41 taps, output 0 waits for sample 20, or for the last
        // sample of a shorter stream.
        if (last_needed >= received_) break;
        const std::size_t phase = t - newest * u;
        // Tap m meets input sample newest + 1 − k_taps + m; keep m where that sample exists.
        const std::ptrdiff_t first_sample = static_cast<std::ptrdiff_t>(newest + 1) - static_cast<std::ptrdiff_t>(k_taps);
        const std::size_t m0 = first_sample < 0 ? static_cast<std::size_t>(-first_sample) : 0;
        const auto samples_from_first = static_cast<std::ptrdiff_t>(input_length_) - first_sample;
        const std::size_t m1 = std::min(k_taps, static_cast<std::size_t>(std::max<std::ptrdiff_t>(samples_from_first, 0)));
        // Stays zero when the whole row lies past the end: one sample, up 4, down 1 and 3 taps
        // give output 3 newest = 1 with one tap per phase, so m1 is 0.
        std::complex<double> sum{};
        if (m1 > m0) {
            const std::size_t sample = static_cast<std::size_t>(first_sample + static_cast<std::ptrdiff_t>(m0));
            const double* x = samples_from(sample, m1 - m0);
            const double* g = phase_taps_.data() + phase * 2 * k_taps + 2 * m0;
            sum = interleaved_dot(x, g, 2 * (m1 - m0));
        }
        output_.push_back(sum);
        ++next_output_;
    }
}

}  // namespace brellix
