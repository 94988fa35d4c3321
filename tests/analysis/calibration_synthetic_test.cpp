/*
 * Runs the whole calibration on recordings made in memory, where the clock error is known
 * beforehand, and checks that the measured line gives that error back. Tones are shifted by the
 * error and turned into samples, a reader serving them is installed in the work data, and
 * do_calibration or acquire_data then reads them through the job's measurement list. The work data
 * is made from a job first and can then serve a second job of the same size. The later tests pin
 * down the scale of the summed spectrum, jobs without measurements and the refusal of unknown
 * methods.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>

#include "analysis/import_calibration.h"
#include "analysis_fixtures.h"

namespace brellix {
namespace {

using test::install_reader;
using test::Tone;
using test::tone_samples;

// A calibration job on a recording held in memory. A sampling rate that is a power
// of two gives 1 Hz bins, so the absolute bin numbers are exact.
CalibrationJob synthetic_job(std::string method, double sampling_rate_hz, double center_frequency_hz,
                             std::int64_t measurements) {
    CalibrationJob job;
    job.calibration.method = std::move(method);
    job.file_format = "memory";
    job.center_frequency_hz = center_frequency_hz;
    // One frame per sample of a second makes the resolution exactly 1 Hz for a whole sampling
    // rate; a fraction would be cut off here and leave bins slightly off 1 Hz.
    job.fft_frames = static_cast<std::int64_t>(sampling_rate_hz);
    job.fft_resolution_hz = sampling_rate_hz / static_cast<double>(job.fft_frames);
    // The absolute bin of the band's lower edge. With 131072 Hz centred on 1 MHz it is 1000000 −
    // 65536 = 934464, so a carrier at 940000 Hz sits at spectrum index 5536.
    job.fft_index_offset =
        static_cast<std::int64_t>((center_frequency_hz - sampling_rate_hz / 2) / job.fft_resolution_hz);
    job.index = 1;
    job.measurement_list = test::consecutive_measurements("synthetic.wav", measurements, job.fft_frames);
    return job;
}

// Carriers of nominal frequency f appear at f·(1 + error).
std::vector<Tone> carriers_with_clock_error(const std::vector<double>& nominal_hz, const std::vector<double>& amplitudes,
                                            double center_frequency_hz, double clock_error) {
    // The tones are given relative to the centre: 940000 Hz with an error of 3e-6 lies at
    // 940002.82 Hz, so its tone is at −59997.18 Hz. There must be at least as many amplitudes as
    // frequencies.
    std::vector<Tone> tones;
    for (std::size_t i = 0; i < nominal_hz.size(); ++i)
        tones.push_back({amplitudes[i], nominal_hz[i] * (1.0 + clock_error) - center_frequency_hz,
                         0.7 * static_cast<double>(i)});
    return tones;
}

// The error the measured line gives at f, against the true f·error.
double line_error_hz(const CalibrationRecord& record, double f, double clock_error) {
    // The slope is in parts per million, hence the division by 1e6. A slope of 3 at 940000 Hz
    // gives 2.82 Hz, which cancels against a clock error of 3e-6.
    return record.deviation_absolute + record.deviation_linear * f / 1e6 - f * clock_error;
}

TEST(CalibrationSynthetic, KnownReferencesRecoverTheClockError) {
    const double fs = 131072;
    const double centre = 1000000;
    // One fast and one slow clock, so that a lost sign shows up.
    for (double clock_error : {3e-6, -4.5e-6}) {
        const std::vector<Tone> tones =
            carriers_with_clock_error({940000, 1060000}, {0.1, 0.05}, centre, clock_error);
        // Two seconds of samples, enough for the two consecutive measurements of fs frames that
        // both jobs below ask for.
        const auto samples = tone_samples(2 * static_cast<std::size_t>(fs), fs, tones, 1e-3);

        CalibrationJob two = synthetic_job("Known_2", fs, centre, 2);
        two.calibration.reference1_hz = 940000;
        two.calibration.reference2_hz = 1060000;
        CalibrationWorkData work_data(two);
        install_reader(work_data, "synthetic.wav", samples);
        const auto outcome = import_calibration::do_calibration(two, work_data);
        ASSERT_TRUE(outcome.ok()) << outcome.message();
        const CalibrationRecord& record = outcome.value();
        ASSERT_FALSE(record.no_measurement.has_value()) << *record.no_measurement;
        // The interpolation between bins is good to about 1 % of a bin.
        EXPECT_NEAR(record.deviation_linear, clock_error * 1e6, 0.15);
        // The line is checked at both references and midway between them. The references are just
        // 120 kHz apart, so errors of 0.01 Hz in opposite directions would tilt the slope by 0.02
        // / 0.12 ≈ 0.17 ppm; that is why the slope has a wide tolerance and the line itself a
        // narrow one.
        for (double f : {940000.0, 1000000.0, 1060000.0}) EXPECT_NEAR(line_error_hz(record, f, clock_error), 0.0, 0.01);
        EXPECT_NEAR(*record.measured_ref_1_hz, 940000 * (1 + clock_error), 0.01);
        EXPECT_GT(*record.measured_snr_1_db, 20.0);

        // One reference and a line through the origin, on the same work data.
        CalibrationJob one = synthetic_job("Known_1", fs, centre, 2);
        // A single reference fixes the slope alone. The origin is 1.06 MHz away, so 0.01 Hz is
        // worth about 0.0094 ppm, and the tolerance can be much tighter than with two references.
        one.calibration.reference1_hz = 1060000;
        one.calibration.sdr_clock_deviation = 1.0;
        const auto single = import_calibration::do_calibration(one, work_data);
        ASSERT_TRUE(single.ok());
        ASSERT_FALSE(single.value().no_measurement.has_value());
        EXPECT_EQ(single.value().deviation_absolute, 0.0);
        EXPECT_NEAR(single.value().deviation_linear, clock_error * 1e6, 0.01);
        EXPECT_NEAR(*single.value().measured_ref_1_hz, 1060000 * (1 + clock_error), 0.01);
    }
}

TEST(CalibrationSynthetic, PassiveCalibrationRecoversTheClockErrorFromTheMediumWaveCarriers) {
    // 2^21 samples per second centred in the band: 1 Hz bins over 531 to 1602 kHz.
    const double fs = 2097152;
    // Midway between 531 and 1602 kHz. The band reaches 1048576 Hz to either side, from 17924 to
    // 2115076 Hz, so the 120 carriers lie well inside it.
    const double centre = 1066500;
    const double clock_error = 3e-6;
    std::vector<double> nominal;
    std::vector<double> amplitudes;
    // The fixed seed repeats the same strengths from run to run with a given standard library.
    // Passive calibration fits the strongest tenth of its peaks, so the strengths decide which
    // carriers carry the line.
    std::mt19937 generator(7);
    std::uniform_real_distribution<double> strength(0.002, 0.01);
    for (int k = 0; k < 120; ++k) {
        nominal.push_back(531000.0 + 9000.0 * k);
        amplitudes.push_back(strength(generator));
    }
    const auto samples =
        tone_samples(static_cast<std::size_t>(fs), fs, carriers_with_clock_error(nominal, amplitudes, centre, clock_error),
                     1e-3);
    CalibrationJob job = synthetic_job("Passive", fs, centre, 1);
    // The range may reach beyond the last carrier at 1602 kHz without harming the fit.
    job.frequency_range_9k_khz = FrequencyRangeKhz{531, 1701};
    CalibrationWorkData work_data(job);
    install_reader(work_data, "synthetic.wav", samples);
    const auto outcome = import_calibration::do_calibration(job, work_data);
    ASSERT_TRUE(outcome.ok()) << outcome.message();
    const CalibrationRecord& record = outcome.value();
    ASSERT_FALSE(record.no_measurement.has_value()) << *record.no_measurement;
    // Peaks are taken at whole bins, so the line is good to about half a bin.
    EXPECT_NEAR(record.deviation_linear, clock_error * 1e6, 0.6);
    // The offsets sought are small against a bin: 1.593 Hz at 531 kHz and 4.806 Hz at 1602 kHz,
    // read from 1 Hz bins.
    for (double f : {531000.0, 1066500.0, 1602000.0}) EXPECT_NEAR(line_error_hz(record, f, clock_error), 0.0, 0.6) << f;
}

// No reader is installed, since a job with no measurements has nothing to read. Its spectrum is
// zero throughout and so holds no peaks. Finding too few is a successful outcome that carries a
// reason, and the record still bears the job's index.
TEST(CalibrationSynthetic, PassiveWithoutCarriersGivesNoMeasurement) {
    const double fs = 2097152;
    CalibrationJob job = synthetic_job("Passive", fs, 1066500, 0);
    job.frequency_range_9k_khz = FrequencyRangeKhz{531, 1701};
    CalibrationWorkData work_data(job);
    const auto outcome = import_calibration::do_calibration(job, work_data);
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.value().no_measurement, "Passive calibration found 0 carrier peaks; it needs at least 30");
    EXPECT_EQ(outcome.value().index, 1);
}

// The spectrum is centred: index n / 2 stands for the centre frequency and negative offsets come
// before it. With n = 1024 the tones at 37, −100 and 0 peak at 549, 412 and 512.
TEST(AcquireData, ToneOnABinPeaksAtItsCentredIndexAndMeasurementsAdd) {
    const std::size_t n = 1024;
    for (std::int64_t m : {37, -100, 0}) {
        CalibrationJob job = synthetic_job("Known_2", static_cast<double>(n), 1e6, 1);
        CalibrationWorkData work_data(job);
        auto samples = test::tone_on_bin(n, m, 0.5);
        samples.insert(samples.end(), samples.begin(), samples.end());
        install_reader(work_data, "synthetic.wav", samples);
        const auto once = import_calibration::acquire_data(job, work_data);
        ASSERT_TRUE(once.ok());
        const auto peak = std::max_element(once.value().begin(), once.value().end()) - once.value().begin();
        EXPECT_EQ(peak, static_cast<std::ptrdiff_t>(n / 2) + m);
        // The height is 0.42 · 1023 · 0.5 = 214.83: the amplitude 0.5 times 0.42 · (n − 1), which
        // equals the sum of a symmetric n-point Blackman window.
        EXPECT_NEAR(once.value()[static_cast<std::size_t>(peak)], 0.42 * (n - 1) * 0.5, 1e-5);  // float samples

        job.measurement_list = test::consecutive_measurements("synthetic.wav", 2, static_cast<std::int64_t>(n));
        const auto twice = import_calibration::acquire_data(job, work_data);
        ASSERT_TRUE(twice.ok());
        // Measurements are summed, not averaged, so two equal ones give twice the value of one.
        for (std::size_t i = 0; i < n; i += 31) EXPECT_NEAR(twice.value()[i], 2 * once.value()[i], 1e-9);
    }
}

TEST(AcquireData, WindowIsMadeOnceAndAnEmptyJobGivesZeros) {
    CalibrationJob job = synthetic_job("Known_2", 512, 1e6, 0);
    CalibrationWorkData work_data(job);
    const auto zeros = import_calibration::acquire_data(job, work_data);
    ASSERT_TRUE(zeros.ok());
    EXPECT_EQ(zeros.value(), std::vector<double>(512, 0.0));
    ASSERT_TRUE(work_data.window.has_value());
    // The work data keeps the size it was made with. Changing the job afterwards does not resize
    // the spectrum, so a job of another size needs its own work data.
    job.fft_frames = 256;
    EXPECT_EQ(import_calibration::acquire_data(job, work_data).value().size(), 512u);

    // This chunk matches the job's present 256 frames but not the 512 of the work data, and the
    // latter decides. A short measurement is an error and is not padded with zeros.
    job.measurement_list = {{Chunk{"synthetic.wav", 0, 256}}};
    install_reader(work_data, "synthetic.wav", std::vector<std::complex<float>>(512));
    const auto short_measurement = import_calibration::acquire_data(job, work_data);
    ASSERT_FALSE(short_measurement.ok());
    EXPECT_EQ(short_measurement.message(), "A measurement holds 256 samples instead of 512");
}

TEST(DoCalibration, UnknownMethodsAreRefusedByName) {
    // Names are matched exactly, so "known_1" is refused although "Known_1" is a method.
    for (const char* method : {"known_1", "SDR_HW", "OFF", ""}) {
        CalibrationJob job = synthetic_job(method, 512, 1e6, 0);
        CalibrationWorkData work_data(job);
        try {
            (void)import_calibration::do_calibration(job, work_data);
            // Reached just when nothing was thrown. A wrong method is reported by an exception,
            // while measurements that fail come back in the outcome.
            ADD_FAILURE() << method;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()), std::string("Unknown calibration method ") + method);
        }
    }
}

}  // namespace
}  // namespace brellix
