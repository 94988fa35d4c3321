/*
 * Turns settings in Hz into tap sets, audio band-pass sections and an oscillator table, keeping no
 * state between calls. The IF filters share one method: a real filter is designed around 0 Hz and
 * then shifted to its place. Limits are worked out first and passed to the matching design.
 */
#include "radio/radio_filter_design.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/debug.h"
#include "signal/butterworth.h"
#include "signal/convolution.h"
#include "signal/fir_design.h"

namespace brellix {

// The IF rate is applied last to the width, so it wins even below 500 Hz. Centre 12000 and width
// 200 become 10000 and 500 at a rate of 48000.
ClampedBand clamp_bandpass(double center_hz, double bandwidth_hz, double if_rate_hz) {
    return {std::min(std::max(center_hz, -10000.0), 10000.0), std::min(std::max(bandwidth_hz, 500.0), if_rate_hz)};
}

ComplexTaps design_if_bandpass(ClampedBand band, double if_rate_hz) {
    // The low-pass reaches equally far to both sides of 0 Hz: width 3000 gives cutoff 1500, and a
    // shift to centre 1500 passes 0 to 3000 Hz.
    double cutoff = band.width_hz / 2.0;
    if (cutoff > if_rate_hz / 2.0 - 1.0) {
        debug_print("warning: bandpass cutoff exceeded sample_rate / 2");
        cutoff = if_rate_hz / 2.0 - 1.0;
    }
    const auto lowpass = design_lowpass(kBandpassTaps, cutoff, if_rate_hz);
    return filter_fshift(lowpass, band.center_hz, if_rate_hz);
}

std::pair<double, double> output_bandpass_edges(std::string_view demodulator, double center_hz, double bandwidth_hz,
                                                double highpass_hz, double af_rate_hz) {
    // Centre -1500 and width 3000 give 1500 + 1500 = 3000 Hz, the same as centre 1500.
    double high = demodulator == demodulator_name::FM ? 15000.0 : std::abs(center_hz) + bandwidth_hz / 2.0;
    if (high > af_rate_hz / 2.0 - 1.0) {
        debug_print("warning: output filter high exceeded sample_rate / 2");
        high = af_rate_hz / 2.0 - 1.0;
    }
    return {highpass_hz, high};
}

OutputBandpass design_output_bandpass(double low_hz, double high_hz, double rate_hz) {
    OutputBandpass bandpass;
    bandpass.sections = butterworth_bandpass_sos(4, low_hz, high_hz, rate_hz);
    bandpass.initial_state = sos_step_state(bandpass.sections);
    return bandpass;
}

ComplexTaps design_carrier_oscillator(double carrier_offset_hz, std::int64_t if_rate_hz,
                                      std::int64_t blocks_per_second) {
    const auto rate = static_cast<std::size_t>(if_rate_hz);
    ComplexTaps table(rate);
    const double step = 2.0 * std::numbers::pi * carrier_offset_hz / static_cast<double>(if_rate_hz);
    // Each angle comes from n itself, so rounding errors do not add up along the table.
    for (std::size_t n = 0; n < rate; ++n) table[n] = std::polar(1.0, step * static_cast<double>(n));

    // The two largest real parts; the cut goes at the later of the two.
    std::size_t best = 0, second = rate > 1 ? 1 : 0;
    if (rate > 1 && table[second].real() > table[best].real()) std::swap(best, second);
    for (std::size_t n = 2; n < rate; ++n) {
        if (table[n].real() > table[best].real()) {
            second = best;
            best = n;
        } else if (table[n].real() > table[second].real()) {
            second = n;
        }
    }
    // The sample at the cut is dropped because it nearly repeats sample 0. For 1.5 Hz at rate
    // 48000 the peaks are 0 and 32000, so one whole period stays; for 0 Hz the cut is 1. A cut of
    // 0 would leave an empty table that could never reach the wanted length.
    const std::size_t cut = std::max(std::max(best, second), std::size_t{1});
    debug_print("oscillator cutoff index: " + integer_text(static_cast<std::int64_t>(cut)) +
                " value: " + real_text(table[cut % rate].real()) + ", repetition time: " +
                fixed_text(static_cast<double>(cut) / static_cast<double>(if_rate_hz), 2) + "s");
    table.resize(cut);
    // At rate 48000 with 20 blocks per second this is 4801 samples.
    const auto wanted = static_cast<std::size_t>(2 * if_rate_hz / blocks_per_second + 1);
    while (table.size() < wanted) table.insert(table.end(), table.begin(), table.end());
    return table;
}

std::optional<ComplexTaps> design_bandstop(const std::vector<Notch>& notches, double if_rate_hz) {
    std::optional<ComplexTaps> combined;
    for (const Notch& notch : notches) {
        // The negated test also drops an offset that is not a number.
        if (!(std::abs(notch.offset_hz) < if_rate_hz / 2.0 - 1.0)) {
            debug_print("warning: bandstop exceeding sample_rate / 2 was omitted");
            continue;
        }
        const auto highpass = design_highpass(kBandpassTaps, notch.width_hz / 2.0, if_rate_hz);
        ComplexTaps shifted = filter_fshift(highpass, notch.offset_hz, if_rate_hz);
        if (!combined) {
            combined = std::move(shifted);
            continue;
        }
        // The central 599 of the 1197 values of the full convolution.
        const ComplexTaps full = convolve_full(*combined, shifted);
        // Convolving two filters equals running them in series. Values 299 to 897 stay, which puts
        // the middle value 598 back at index 299, so length and delay do not grow with the number
        // of notches.
        const std::size_t first = (kBandpassTaps - 1) / 2;
        combined = ComplexTaps(full.begin() + static_cast<std::ptrdiff_t>(first),
                               full.begin() + static_cast<std::ptrdiff_t>(first + kBandpassTaps));
    }
    return combined;
}

std::vector<EliminatorDesign> design_eliminators(const std::vector<Eliminator>& eliminators, double if_rate_hz) {
    std::vector<EliminatorDesign> designs;
    for (const Eliminator& e : eliminators) {
        if (std::abs(e.frequency_offset_hz) + std::abs(e.cutoff_hz) > if_rate_hz / 2.0) {
            debug_print("warning: eliminator exceeding sample_rate / 2 was omitted");
            continue;
        }
        const auto lowpass = filter_fshift(design_lowpass(kEliminatorTaps, e.cutoff_hz, if_rate_hz),
                                           e.frequency_offset_hz, if_rate_hz);
        // Not shifted, so it takes out the region around 0 Hz, where the tuned carrier sits,
        // whatever the eliminator's offset.
        const auto carrier_highpass = design_highpass(kEliminatorTaps, kEliminatorCarrierHighpassHz, if_rate_hz);
        const ComplexTaps highpass(carrier_highpass.begin(), carrier_highpass.end());
        designs.push_back({e.frequency_offset_hz, convolve_full(lowpass, highpass), e.strength * 2.0});
    }
    return designs;
}

}  // namespace brellix
