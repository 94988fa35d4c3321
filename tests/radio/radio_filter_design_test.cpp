#include <gtest/gtest.h>

#include "radio/radio_filter_design.h"
#include <complex>
#include <numbers>

namespace brellix {
namespace {

// The filter's gain at a frequency (Hz, negative below the centre), straight
// from the taps: |sum of h[n] e^(-j 2 pi f n / rate)|.
double gain(const ComplexTaps& taps, double frequency_hz, double rate) {
    std::complex<double> sum = 0.0;
    for (std::size_t n = 0; n < taps.size(); ++n)
        sum += taps[n] * std::polar(1.0, -2.0 * std::numbers::pi * frequency_hz * static_cast<double>(n) / rate);
    return std::abs(sum);
}

// Passes (gain 1 within 2 %) or stops (below `stop_below`) each frequency listed.
void expect_response(const ComplexTaps& taps, double rate, std::initializer_list<double> passed,
                     std::initializer_list<double> stopped, double stop_below = 0.01) {
    for (const double f : passed) EXPECT_NEAR(gain(taps, f, rate), 1.0, 0.02) << f << " Hz passes";
    for (const double f : stopped) EXPECT_LT(gain(taps, f, rate), stop_below) << f << " Hz is stopped";
}

TEST(RadioFilterDesign, IfBandpassPassesItsBandAroundTheCentre) {
    // Centre 0, 3 kHz wide: 1.5 kHz either side, all taps real.
    const ComplexTaps narrow = design_if_bandpass(clamp_bandpass(0, 3000, 48000), 48000);
    ASSERT_EQ(narrow.size(), 599u);
    expect_response(narrow, 48000, {0, 1000, -1000}, {2500, -2500, 6000});
    for (const auto& tap : narrow) ASSERT_EQ(tap.imag(), 0.0);
    // Off centre: the band moves with the centre.
    expect_response(design_if_bandpass(clamp_bandpass(5000, 3000, 48000), 48000), 48000, {5000, 6000, 4000},
                    {0, 2500, 7500});
    const ClampedBand wide = clamp_bandpass(12000, 60000, 48000);
    EXPECT_EQ(wide.center_hz, 10000);
    EXPECT_EQ(wide.width_hz, 48000);
    // The whole rate wide: everything passes around the centre.
    expect_response(design_if_bandpass(wide, 48000), 48000, {10000, 0, -10000, 20000}, {});
    EXPECT_EQ(clamp_bandpass(-12000, 200, 48000).center_hz, -10000);
    EXPECT_EQ(clamp_bandpass(-12000, 200, 48000).width_hz, 500);
}

TEST(RadioFilterDesign, AudioBandpassEdges) {
    struct Case {
        const char* demodulator;
        double center, width, af_rate, high;
    };
    const Case cases[] = {
        {"AM", 0, 6000, 24000, 3000},     {"USB", 1750, 3480, 24000, 3490},
        {"LSB", -1750, 3480, 24000, 3490}, {"FM", 0, 3000, 48000, 15000},
        {"AM", 0, 28000, 24000, 11999},  // held one hertz below half the rate
    };
    for (const Case& c : cases) {
        const auto [low, high] = output_bandpass_edges(c.demodulator, c.center, c.width, 100, c.af_rate);
        EXPECT_EQ(low, 100) << c.demodulator;
        EXPECT_EQ(high, c.high) << c.demodulator << " " << c.width;
    }
    const OutputBandpass bandpass = design_output_bandpass(100, 3000, 24000);
    EXPECT_EQ(bandpass.sections.size(), 4u);
    EXPECT_EQ(bandpass.initial_state.size(), 4u);
}

TEST(RadioFilterDesign, CarrierOscillatorHoldsWholePeriodsAndCoversTwoBlocks) {
    const ComplexTaps tone = design_carrier_oscillator(1000, 48000, 20);
    EXPECT_EQ(tone.size() % 48, 0u);
    EXPECT_GE(tone.size(), 4801u);
    EXPECT_LT(std::abs(tone[48] - tone[0]), 1e-12);  // one period is 48 samples

    // 0 Hz and offsets below 1 Hz give a constant table: the cut falls at index 1.
    for (double offset : {0.0, 0.5, -0.3}) {
        const ComplexTaps constant = design_carrier_oscillator(offset, 48000, 20);
        EXPECT_EQ(constant.size(), 8192u) << offset;
        for (const auto& v : constant) ASSERT_EQ(v, std::complex<double>(1.0, 0.0)) << offset;
    }
    // At 192 kHz the table covers ⌊2·192000/20⌋ + 1 = 19201 samples.
    EXPECT_GE(design_carrier_oscillator(1234, 192000, 20).size(), 19201u);
}

TEST(RadioFilterDesign, NotchesCombineIntoOne599TapFilter) {
    EXPECT_FALSE(design_bandstop({}, 48000).has_value());
    // A notch 200 Hz wide at 1 kHz: its centre down by more than 20 dB, what lies
    // 500 Hz off passed.
    const ComplexTaps one = *design_bandstop({{1000, 200}}, 48000);
    ASSERT_EQ(one.size(), 599u);
    expect_response(one, 48000, {0, 500, 1500, -1000, 10000}, {1000}, 0.1);

    const ComplexTaps two = *design_bandstop({{1000, 200}, {-3000, 500}}, 48000);
    ASSERT_EQ(two.size(), 599u);
    expect_response(two, 48000, {0, 2000, -2000, 10000}, {1000, -3000, -3100, -2900}, 0.1);

    // A notch at or beyond half the rate is left out; one that lies only there gives none.
    EXPECT_FALSE(design_bandstop({{23999, 100}}, 48000).has_value());
    const ComplexTaps kept = *design_bandstop({{23999, 100}, {1000, 200}}, 48000);
    for (std::size_t i = 0; i < kept.size(); ++i) ASSERT_NEAR(std::abs(kept[i] - one[i]), 0.0, 1e-15) << i;
}

TEST(RadioFilterDesign, EliminatorsKeepWhatFitsBelowHalfTheRate) {
    const auto kept = design_eliminators({{-9000, 10000, 0.5}, {20000, 6000, 0.7}}, 48000);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].frequency_offset_hz, -9000);
    EXPECT_EQ(kept[0].factor, 1.0);
    ASSERT_EQ(kept[0].taps.size(), 597u);
    // The neighbour's band, 10 kHz either side of -9 kHz, beyond it nothing; the
    // own carrier at 0 Hz down by more than 12 dB.
    expect_response(kept[0].taps, 48000, {-9000, -15000, -3000}, {5000, 8000});
    EXPECT_LT(gain(kept[0].taps, 0, 48000), 0.25);
    EXPECT_EQ(design_eliminators({{4000, 20000, 1.0}}, 48000).size(), 1u);  // exactly half the rate stays
    EXPECT_TRUE(design_eliminators({}, 48000).empty());
}

}  // namespace
}  // namespace brellix
