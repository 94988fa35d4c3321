/*
 * Checks the steps of the calibration on hand-made spectra, without samples or a Fourier
 * transform, so the expected results can be worked out on paper. The carrier search and the
 * signal-to-noise ratio come first, then the lines drawn through one or two known references, then
 * the passive line fitted to many channel carriers. Spectra are indexed from an absolute bin
 * offset, which has to agree between the spectrum and the job. Most expected lines are an offset
 * in Hz plus a slope in parts per million.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "analysis/import_calibration.h"
#include "analysis/import_helpers.h"
#include "analysis_fixtures.h"
#include "platform/number_text.h"

namespace brellix {
namespace {

using import_calibration::find_reference_carrier;
using import_calibration::get_snr;

// The value is exact in binary, so a product with a bin number adds no error of its own beyond
// rounding.
constexpr double resolution_2mhz = 0.95367431640625;  // 2 MHz sampling, 2^21 points

// A spectrum of `size` bins (index 0 = absolute bin `offset`) holding Gaussian
// peaks (vertex in absolute bins, height, deviation 1.5 bins) on a tiny floor.
std::vector<double> gaussian_peaks(std::size_t size, std::int64_t offset,
                                   const std::vector<std::pair<double, double>>& peaks) {
    // The floor must be above zero, because the interpolation has no finite value when a bin
    // beside the peak is zero.
    std::vector<double> spectrum(size, 1e-12);
    for (const auto& [vertex, height] : peaks) {
        // The cast cuts off the fraction, which matters just for the range of bins filled: a
        // vertex at 1000.3 fills 960 to 1039. The bounds below clip a peak near either end.
        const auto centre = static_cast<std::int64_t>(vertex) - offset;
        for (std::int64_t i = std::max<std::int64_t>(0, centre - 40);
             i < std::min<std::int64_t>(static_cast<std::int64_t>(size), centre + 40); ++i) {
            // The distance keeps the fraction of the vertex. For 1000.3 and height 50, bin 1000
            // gets 50 · exp(−0.02) ≈ 49.0 and bin 1001 gets 50 · exp(−0.109) ≈ 44.8, and from this
            // imbalance the vertex can be found again.
            const double d = static_cast<double>(i + offset) - vertex;
            spectrum[static_cast<std::size_t>(i)] += height * std::exp(-d * d / (2 * 1.5 * 1.5));
        }
    }
    return spectrum;
}

// An ordered_json iterates in insertion order, so the result shows the order in which the row's
// keys were written, not a sorted one.
std::vector<std::string> key_order(const nlohmann::ordered_json& row) {
    std::vector<std::string> keys;
    for (auto it = row.begin(); it != row.end(); ++it) keys.push_back(it.key());
    return keys;
}

// No frame count or measurement list is set, because the functions tested with this job are handed
// a finished spectrum. The index and date are there to be found again in the record and its row.
CalibrationJob calibration_job(std::string method, double resolution, std::int64_t offset) {
    CalibrationJob job;
    job.calibration.method = std::move(method);
    job.fft_resolution_hz = resolution;
    job.fft_index_offset = offset;
    job.index = 3;
    job.date = utc_time(2024, 3, 1, 21, 0, 0);
    return job;
}

// The search may start up to five bins below or ten above the peak and must still end at the same
// place. The logarithms of a Gaussian lie on a parabola, so interpolating three of them is exact,
// which allows a tolerance of 1e-9.
TEST(FindReferenceCarrier, GaussianPeakIsFoundBetweenBinsFromAnywhereNearIt) {
    const auto spectrum = gaussian_peaks(2000, 0, {{1000.3, 50.0}});
    for (int expected_bin = 995; expected_bin <= 1010; ++expected_bin) {
        const auto found = find_reference_carrier(spectrum, expected_bin * resolution_2mhz, resolution_2mhz, 0, 100.0);
        ASSERT_TRUE(found.ok()) << found.message();
        EXPECT_NEAR(found.value(), 1000.3 * resolution_2mhz, 1e-9) << expected_bin;
    }
    // The same with the spectrum starting at another absolute bin.
    const auto shifted = gaussian_peaks(2000, 1047000, {{1047530.3, 50.0}});
    // 999000 Hz is absolute bin 1047527.4, about three bins below the peak, which sits near index
    // 530 of the spectrum. A search that ignored the offset would look far beyond the 2000 bins.
    const auto found = find_reference_carrier(shifted, 999000.0, resolution_2mhz, 1047000, 100.0);
    ASSERT_TRUE(found.ok()) << found.message();
    EXPECT_NEAR(found.value(), 1047530.3 * resolution_2mhz, 1e-6);
}

TEST(FindReferenceCarrier, EqualSidesGiveTheCentreBin) {
    std::vector<double> spectrum(400, 1.0);
    // Equal neighbours cancel the correction between bins, so the answer is bin 200 itself.
    spectrum[199] = spectrum[201] = 3.0;
    spectrum[200] = 9.0;
    const auto found = find_reference_carrier(spectrum, 200.0, 1.0, 0, 100.0);
    ASSERT_TRUE(found.ok());
    EXPECT_DOUBLE_EQ(found.value(), 200.0);
}

// The edge cases have 400 bins of 1 Hz. Even half of the 100 Hz argument to each side would reach
// −20 from 30 Hz and 430 from 380 Hz, so these searches fail instead of being cut short. The
// message writes the reference without decimals.
TEST(FindReferenceCarrier, NoCentroidOrPeakIsAFailureNotANumber) {
    const struct {
        std::vector<double> spectrum;
        double reference_hz;
        std::string message;
    } cases[] = {
        {std::vector<double>(400, 0.0), 200.0, "No carrier near 200 Hz: the spectrum is silent there"},
        {std::vector<double>(400, 1.0), 30.0, "The carrier search near 30 Hz leaves the spectrum"},
        {std::vector<double>(400, 1.0), 380.0, "The carrier search near 380 Hz leaves the spectrum"},
    };
    for (const auto& c : cases) {
        const auto found = find_reference_carrier(c.spectrum, c.reference_hz, 1.0, 0, 100.0);
        ASSERT_FALSE(found.ok());
        EXPECT_EQ(found.message(), c.message);
    }
    // A zero beside the centre leaves the interpolation without a finite value.
    std::vector<double> spectrum(400, 0.0);
    spectrum[200] = 5.0;
    const auto found = find_reference_carrier(spectrum, 200.0, 1.0, 0, 100.0);
    ASSERT_FALSE(found.ok());
    // The spectrum is not silent here, so the message differs from the one for silence.
    EXPECT_EQ(found.message(), "No carrier peak near 200 Hz");
}

TEST(GetSnr, StrongestOtherStrictPeakInTheWindow) {
    // Carrier at bin 1000: the window is 948 … 1051 and leaves out 999 to 1001.
    const double floor_snr = 20 * std::log10(1000.0 / get_smallest_normal32());
    // A peak of 10 against the carrier's 1000 gives 20 · log10(100) = 40 dB. The pairs 1051 and
    // 1052, 948 and 947, and 1002 and 1001 test both sides of each limit. The equal bins 1020 and
    // 1021 do not count, since neither is higher than the other.
    const struct {
        std::vector<std::int64_t> peak_bins;  // each 10 high, on a flat 1
        double expected;
    } cases[] = {
        {{}, floor_snr},           {{1051}, 40.0},          {{1052}, floor_snr},
        {{948}, 40.0},             {{947}, floor_snr},      {{1001}, floor_snr},
        {{1002}, 40.0},            {{998}, 40.0},           {{1020, 1021}, floor_snr},
    };
    for (const auto& c : cases) {
        std::vector<double> spectrum(2000, 1.0);
        spectrum[1000] = 1000.0;
        for (std::int64_t bin : c.peak_bins) spectrum[static_cast<std::size_t>(bin)] = 10.0;
        const auto snr = get_snr(spectrum, 1000 * resolution_2mhz, resolution_2mhz, 0, 100.0);
        ASSERT_TRUE(snr.ok());
        EXPECT_NEAR(snr.value(), c.expected, 1e-9) << (c.peak_bins.empty() ? -1 : c.peak_bins[0]);
    }
    std::vector<double> silent(2000, 1.0);
    silent[1000] = 0.0;
    // 20 · log10(2^−126): a silent carrier also meets the lower limit, so the result is a very low
    // number and not minus infinity.
    EXPECT_NEAR(get_snr(silent, 1000 * resolution_2mhz, resolution_2mhz, 0, 100.0).value(), -758.5955890732326, 1e-9);
    // Bin 20 is closer to the start than the 52 bins the window reaches down, so there is no value
    // at all.
    EXPECT_FALSE(get_snr(silent, 20 * resolution_2mhz, resolution_2mhz, 0, 100.0).ok());
}

// The references are off by 1.2 and 2.0 Hz over 800 kHz, a slope of 0.8 / 800000 = 1 ppm. At 600
// kHz this accounts for 0.6 Hz, which leaves 0.6 Hz as the absolute part. The comparisons are
// exact, so a change in rounding shows up here.
TEST(KnownReferences, TwoReferencesGiveTheLineThroughBothOffsets) {
    CalibrationJob job = calibration_job("Known_2", 1.0, 500000);
    job.calibration.reference1_hz = 600000;
    job.calibration.reference2_hz = 1400000;
    const auto spectrum = gaussian_peaks(1000000, 500000, {{600001.2, 100.0}, {1400002.0, 100.0}});
    const CalibrationRecord record = import_calibration::known_2_from_spectrum(job, spectrum);
    ASSERT_FALSE(record.no_measurement.has_value()) << *record.no_measurement;
    EXPECT_EQ(record.command, "calibration");
    EXPECT_EQ(record.index, 3);
    EXPECT_EQ(record.deviation_linear, 1.0);
    EXPECT_EQ(record.deviation_absolute, 0.6);
    EXPECT_EQ(record.measured_ref_1_hz, 600001.2);
    EXPECT_EQ(record.measured_ref_2_hz, 1400002.0);
    EXPECT_TRUE(record.measured_snr_1_db.has_value());
    EXPECT_TRUE(record.measured_snr_2_db.has_value());
    const auto row = calibration_row_json(record);
    // The order of the keys is compared too, with each reference followed by its own ratio.
    const std::vector<std::string> keys = key_order(row);
    EXPECT_EQ(keys, (std::vector<std::string>{"command", "index", "date", "deviation_absolute", "deviation_linear",
                                              "measured_ref_1_hz", "measured_snr_1_db", "measured_ref_2_hz",
                                              "measured_snr_2_db"}));
    EXPECT_EQ(row["date"], "2024-03-01 21:00:00.000000");
}

// The spectrum starts at 500 kHz, so a search at 0 Hz could not succeed. The origin counts as
// measured without error, and the slope is 2.5 Hz over 1 MHz, or 2.5 ppm.
TEST(KnownReferences, OriginAsFirstReferenceIsNotSearchedAndStoredAsIntegerZero) {
    CalibrationJob job = calibration_job("Known_2", 1.0, 500000);
    job.calibration.reference1_hz = 0;
    job.calibration.reference2_hz = 1000000;
    const auto spectrum = gaussian_peaks(1000000, 500000, {{1000002.5, 100.0}});
    const CalibrationRecord record = import_calibration::known_2_from_spectrum(job, spectrum);
    ASSERT_FALSE(record.no_measurement.has_value());
    EXPECT_EQ(record.deviation_absolute, 0.0);
    EXPECT_EQ(record.deviation_linear, 2.5);
    const auto row = calibration_row_json(record);
    // An integer zero is written to the file as 0 and a floating one as 0.0, so the type changes
    // the text.
    EXPECT_TRUE(row["measured_ref_1_hz"].is_number_integer());
    EXPECT_TRUE(row["measured_snr_1_db"].is_number_integer());
    EXPECT_EQ(row["measured_ref_2_hz"], 1000002.5);
}

TEST(KnownReferences, OneReferenceWithFactorOneIsALineThroughTheOrigin) {
    CalibrationJob job = calibration_job("Known_1", 1.0, 500000);
    job.calibration.reference1_hz = 1000000;
    job.calibration.sdr_clock_deviation = 1.0;
    const auto spectrum = gaussian_peaks(1000000, 500000, {{1000002.5, 100.0}});
    const CalibrationRecord record = import_calibration::known_1_from_spectrum(job, spectrum);
    ASSERT_FALSE(record.no_measurement.has_value());
    EXPECT_EQ(record.deviation_absolute, 0.0);
    EXPECT_EQ(record.deviation_linear, 2.5);
    EXPECT_EQ(record.measured_ref_1_hz, 1000002.5);
    // The second reference stays unset, and its keys are then left out of the row rather than
    // written as null.
    EXPECT_FALSE(record.measured_ref_2_hz.has_value());
    EXPECT_FALSE(record.measured_snr_2_db.has_value());
    const std::vector<std::string> keys = key_order(calibration_row_json(record));
    EXPECT_EQ(keys, (std::vector<std::string>{"command", "index", "date", "deviation_absolute", "deviation_linear",
                                              "measured_ref_1_hz", "measured_snr_1_db"}));
}

TEST(KnownReferences, OneReferenceWithAClockFactorUsesTheCentreFrequency) {
    CalibrationJob job = calibration_job("Known_1", 1.0, 500000);
    job.calibration.reference1_hz = 1000000;
    job.calibration.sdr_clock_deviation = 1.01;
    job.center_frequency_hz = 1000000;
    const auto spectrum = gaussian_peaks(1000000, 500000, {{1000001.0, 100.0}});
    const CalibrationRecord record = import_calibration::known_1_from_spectrum(job, spectrum);
    ASSERT_FALSE(record.no_measurement.has_value());
    // The divisor is reference − (1 − factor) · centre = 1000000 + 0.01 · 1000000 = 1010000, so m
    // is 0.9901. The line has an absolute part of 1000001 − 990100 = 9901 Hz and a slope of −9900
    // ppm, which at the reference add up to the measured 1 Hz.
    const double m = 1000001.0 / 1010000.0;
    EXPECT_NEAR(record.deviation_absolute, round_decimals(1000001.0 - m * 1000000.0, 6), 1e-6);
    EXPECT_NEAR(record.deviation_linear, round_decimals((m - 1.0) * 1e6, 6), 1e-6);
    EXPECT_NEAR(record.deviation_absolute, 9901.0, 0.02);
    EXPECT_NEAR(record.deviation_linear, -9900.0, 0.02);
}

TEST(KnownReferences, UnmeasurablePointsSayWhy) {
    CalibrationJob same = calibration_job("Known_2", 1.0, 500000);
    // Equal references leave no distance to divide the difference of the offsets by.
    same.calibration.reference1_hz = same.calibration.reference2_hz = 1000000;
    const auto peak = gaussian_peaks(1000000, 500000, {{1000002.5, 100.0}});
    EXPECT_EQ(import_calibration::known_2_from_spectrum(same, peak).no_measurement,
              "The two reference frequencies are the same");

    CalibrationJob silent = calibration_job("Known_1", 1.0, 500000);
    silent.calibration.reference1_hz = 1000000;
    const auto record = import_calibration::known_1_from_spectrum(silent, std::vector<double>(1000000, 0.0));
    EXPECT_EQ(record.no_measurement, "No carrier near 1000000 Hz: the spectrum is silent there");

    CalibrationJob pole = calibration_job("Known_1", 1.0, 500000);
    pole.calibration.reference1_hz = 1000000;
    pole.calibration.sdr_clock_deviation = 0.5;
    // The divisor becomes 1000000 − 0.5 · 2000000 = 0. The spectrum does hold a carrier near the
    // reference, so silence cannot be the cause. Just the presence of a reason is checked, not its
    // wording.
    pole.center_frequency_hz = 2000000;  // (1 − 0.5) × 2 MHz is the reference itself
    EXPECT_TRUE(import_calibration::known_1_from_spectrum(pole, peak).no_measurement.has_value());
}

// Three of the points lie on 0.2 Hz + 1 ppm: 0.2 + 0.531 = 0.731, 0.2 + 0.747 = 0.947 and 0.2 +
// 1.206 = 1.406. The one at 999 kHz is off by 5 Hz where the line gives 1.199. The exact result
// shows that it was left out and not merely given less weight.
TEST(PassiveCalibration, TheWorstFittingPeakIsDropped) {
    const CalibrationJob job = calibration_job("Passive", 1.0, 0);
    const CalibrationRecord record = import_calibration::passive_line(
        job, {531000, 747000, 999000, 1206000}, {531000.731, 747000.947, 999005.0, 1206001.406});
    ASSERT_FALSE(record.no_measurement.has_value());
    EXPECT_EQ(record.deviation_absolute, 0.2);
    EXPECT_EQ(record.deviation_linear, 1.0);
    EXPECT_FALSE(record.measured_ref_1_hz.has_value());
}

// Single-bin peaks (absolute bin = Hz) on a flat floor over the medium-wave band.
struct PeakSpectrum {
    // The first absolute bin. The 1200000 values reach up to 1699999 Hz, and peak() does not check
    // its argument, so frequencies must stay within that span.
    static constexpr std::int64_t offset = 500000;
    std::vector<double> values = std::vector<double>(1200000, 1.0);
    // Sets the bin instead of adding to it, so a second peak at the same frequency replaces the
    // first. A bin still at 1.0 is unused, which a test below relies on.
    void peak(std::int64_t hz, double height) { values[static_cast<std::size_t>(hz - offset)] = height; }
};

CalibrationJob passive_job() {
    // The offset must be that of PeakSpectrum, or the peaks would be looked for at the wrong
    // frequencies.
    CalibrationJob job = calibration_job("Passive", 1.0, PeakSpectrum::offset);
    job.frequency_range_9k_khz = FrequencyRangeKhz{531, 1602};
    return job;
}

// The channel frequencies 531, 540, … kHz.
std::int64_t channel_hz(int k) { return 531000 + 9000 * k; }

TEST(PassiveCalibration, StrongestTenthOfThePeaksIsFitted) {
    // 30 peaks keep 3: one dropped, the line through the other two.
    PeakSpectrum thirty;
    // These weak peaks bring the count to 30 but are too low to be among the three kept. If one
    // got into the fit, its offset of −20 Hz would spoil the line.
    for (int k = 1; k <= 27; ++k) thirty.peak(channel_hz(k) - 20, 2.0);
    thirty.peak(531001, 100.0);
    // The one to be dropped: 10 Hz off, while its neighbours at 531 and 1602 kHz are off by 1 and
    // 3 Hz. The remaining two are 1071 kHz apart and differ by 2 Hz.
    thirty.peak(999010, 100.0);
    thirty.peak(1602003, 100.0);
    const auto record = import_calibration::passive_from_spectrum(passive_job(), thirty.values);
    ASSERT_TRUE(record.ok());
    ASSERT_FALSE(record.value().no_measurement.has_value()) << *record.value().no_measurement;
    const double slope = 2.0 / 1071000.0;
    EXPECT_EQ(record.value().deviation_linear, round_decimals(slope * 1e6, 6));
    EXPECT_NEAR(record.value().deviation_absolute, round_decimals(1.0 - slope * 531000.0, 6), 1e-6);

    // 29 peaks keep 2: too few.
    PeakSpectrum twenty_nine;
    // These peaks agree perfectly on an offset of 1 Hz and are refused all the same, since the
    // number of peaks is what counts.
    for (int k = 1; k <= 29; ++k) twenty_nine.peak(channel_hz(k) + 1, 100.0);
    const auto too_few = import_calibration::passive_from_spectrum(passive_job(), twenty_nine.values);
    ASSERT_TRUE(too_few.ok());
    EXPECT_EQ(too_few.value().no_measurement, "Passive calibration found 29 carrier peaks; it needs at least 30");
}

TEST(PassiveCalibration, OutliersAreDroppedUntilTenPointsRemain) {
    // 250 peaks keep the 25 strong ones: 10 on the line offset = 2 + (f − 531 kHz) / 108 kHz
    // and 15 that lie 35 Hz above or below their channel.
    PeakSpectrum spectrum;
    std::vector<std::int64_t> on_line;
    for (int i = 0; i < 10; ++i) {
        on_line.push_back(channel_hz(12 * i));
        // Twelve channels are 108 kHz, so the offset grows by 1 Hz from one of these peaks to the
        // next, from 2 to 11 Hz.
        spectrum.peak(channel_hz(12 * i) + 2 + i, 100.0);
    }
    int outliers = 0;
    for (int k = 3; k < 120 && outliers < 15; k += 7) {
        // Multiples of 12 already hold a peak that lies on the line. The steps of 7 meet two of
        // them, 24 and 108, and still reach 15 outliers at k = 115.
        if (k % 12 == 0) continue;
        // The signs alternate, so the outliers pull the first fit up and down in turn and not to
        // one side.
        spectrum.peak(channel_hz(k) + (outliers % 2 == 0 ? 35 : -35), 100.0);
        ++outliers;
    }
    int weak = 0;
    for (int k = 0; k < 120 && weak < 225; ++k)
        for (int d : {-40, -30, 30, 40})
            if (weak < 225 && spectrum.values[static_cast<std::size_t>(channel_hz(k) + d - PeakSpectrum::offset)] == 1.0 &&
                std::abs(d) != 35) {
                // Weak peaks sit 30 and 40 Hz from the channel, clear of the outliers at 35 Hz and
                // of the line's peaks at 2 to 11 Hz. Direct neighbours would no longer be separate
                // peaks.
                spectrum.peak(channel_hz(k) + d, 2.0);
                ++weak;
            }
    // These two checks guard the set-up: 10 + 15 + 225 = 250 peaks are needed for the strongest
    // tenth to be exactly the 25 strong ones.
    ASSERT_EQ(outliers, 15);
    ASSERT_EQ(weak, 225);
    const auto record = import_calibration::passive_from_spectrum(passive_job(), spectrum.values);
    ASSERT_TRUE(record.ok());
    ASSERT_FALSE(record.value().no_measurement.has_value()) << *record.value().no_measurement;
    // The slope is 1 Hz per 108 kHz, or 9.259259 ppm, and the absolute part 2 − 531 / 108 =
    // −2.916667 Hz. An outlier left in the fit would shift both.
    EXPECT_EQ(record.value().deviation_linear, round_decimals(1e6 / 108000.0, 6));
    EXPECT_EQ(record.value().deviation_absolute, round_decimals(2.0 - 531000.0 / 108000.0, 6));
}

TEST(PassiveCalibration, RangeAboveTheCandidatesFindsNothing) {
    CalibrationJob job = passive_job();
    job.frequency_range_9k_khz = FrequencyRangeKhz{1611, 1701};
    PeakSpectrum spectrum;
    // A strong peak on the 9 kHz raster and inside the requested range, yet it is not counted,
    // because 1611 kHz lies one channel above the last candidate.
    spectrum.peak(1611000, 100.0);
    const auto record = import_calibration::passive_from_spectrum(job, spectrum.values);
    ASSERT_TRUE(record.ok());
    EXPECT_EQ(record.value().no_measurement, "Passive calibration found 0 carrier peaks; it needs at least 30");
    // A job without a range is an error of the call, unlike too few peaks, which give a valid
    // record with a reason.
    job.frequency_range_9k_khz.reset();
    EXPECT_FALSE(import_calibration::passive_from_spectrum(job, spectrum.values).ok());
}

}  // namespace
}  // namespace brellix
