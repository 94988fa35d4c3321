#include <gtest/gtest.h>

#include "radio/radio_filter_design.h"
#include "signal/convolution.h"
#include "signal/fir_design.h"

namespace brellix {
namespace {

void expect_taps_near(const ComplexTaps& actual, const ComplexTaps& expected, double tolerance = 1e-15) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) ASSERT_LE(std::abs(actual[i] - expected[i]), tolerance) << i;
}

ComplexTaps as_complex(const std::vector<double>& taps) { return {taps.begin(), taps.end()}; }

TEST(RadioFilterDesign, IfBandpassIsTheClampedShiftedLowpass) {
    // Centre 0: the plain low-pass at half the width, all taps real.
    expect_taps_near(design_if_bandpass(clamp_bandpass(0, 3000, 48000), 48000),
                     as_complex(design_lowpass(599, 1500, 48000)));
    const ClampedBand wide = clamp_bandpass(12000, 60000, 48000);
    EXPECT_EQ(wide.center_hz, 10000);
    EXPECT_EQ(wide.width_hz, 48000);
    // Cut-off held one hertz below half the rate.
    expect_taps_near(design_if_bandpass(wide, 48000), filter_fshift(design_lowpass(599, 23999, 48000), 10000, 48000));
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
    const ComplexTaps one = filter_fshift(design_highpass(599, 100, 48000), 1000, 48000);
    expect_taps_near(*design_bandstop({{1000, 200}}, 48000), one);

    const ComplexTaps two = filter_fshift(design_highpass(599, 250, 48000), -3000, 48000);
    const ComplexTaps full = convolve_full(one, two);
    ASSERT_EQ(full.size(), 1197u);
    expect_taps_near(*design_bandstop({{1000, 200}, {-3000, 500}}, 48000),
                     ComplexTaps(full.begin() + 299, full.begin() + 898), 1e-12);

    // A notch at or beyond half the rate is left out; one that lies only there gives none.
    EXPECT_FALSE(design_bandstop({{23999, 100}}, 48000).has_value());
    expect_taps_near(*design_bandstop({{23999, 100}, {1000, 200}}, 48000), one);
}

TEST(RadioFilterDesign, EliminatorsKeepWhatFitsBelowHalfTheRate) {
    const auto kept = design_eliminators({{-9000, 10000, 0.5}, {20000, 6000, 0.7}}, 48000);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].frequency_offset_hz, -9000);
    EXPECT_EQ(kept[0].factor, 1.0);
    ASSERT_EQ(kept[0].taps.size(), 597u);
    const ComplexTaps lowpass = filter_fshift(design_lowpass(299, 10000, 48000), -9000, 48000);
    expect_taps_near(kept[0].taps, convolve_full(lowpass, as_complex(design_highpass(299, 150, 48000))), 1e-12);
    EXPECT_EQ(design_eliminators({{4000, 20000, 1.0}}, 48000).size(), 1u);  // exactly half the rate stays
    EXPECT_TRUE(design_eliminators({}, 48000).empty());
}

}  // namespace
}  // namespace brellix
