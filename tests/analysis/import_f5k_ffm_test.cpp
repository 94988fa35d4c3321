/*
 * Runs the short-wave and FM import kernels on made-up amplitude spectra and checks the dB levels,
 * row noise, analysis names and refusal texts in the results. Tests start from short_wave_job or
 * fm_job, change the fields under test and place peaks or quiet bins at positions worked out from
 * the job's slots. sw_row and fm_row unwrap an import that should succeed, while the refusal tests
 * call measure_row directly to read its message.
 */
#include <gtest/gtest.h>

#include "analysis/import_f5k.h"
#include "analysis/import_ffm.h"
#include "analysis_fixtures.h"

namespace brellix {
namespace {

using test::level_of;

// Short wave: 2000 bins of 100 Hz (p = 10), channels from bin 100 to bin 1900.
AnalysisJob short_wave_job(std::int64_t khz_per_channel) {
    AnalysisJob job;
    job.import_method = khz_per_channel == 5 ? "f5k" : "f1k";
    job.fft_frames = 2000;
    job.fft_measurements_per_khz = 10;
    job.dbw_width_multiplier = std::int64_t{3};
    job.noise_bandwidth_khz = 3;
    job.khz_per_channel = khz_per_channel;
    job.fft_first_slot_sw = 100;
    job.fft_last_slot_sw = 1900;
    // The count must match the slots, with both ends included: 1800 / 50 + 1 = 37 channels at 5
    // kHz and 1800 / 10 + 1 = 181 at 1 kHz.
    job.num_channels_sw = 1800 / (khz_per_channel * 10) + 1;
    job.measurement_list = test::consecutive_measurements("memory.wav", 1, 2000);
    return job;
}

AnalysisRowRecord sw_row(const AnalysisJob& job, std::vector<std::vector<double>> spectra) {
    auto outcome = import_f5k::measure_row(job, job, 2000, test::memory_spectra(spectra));
    // EXPECT is used because ASSERT needs a function that returns void, so a failed import is
    // reported here and the caller gets an empty record.
    EXPECT_TRUE(outcome.ok()) << outcome.message();
    return outcome.ok() ? outcome.value() : AnalysisRowRecord{};
}

TEST(ImportF5k, SpacingNamesTheAnalysis) {
    for (std::int64_t k : {5, 1}) {
        const auto record = sw_row(short_wave_job(k), {std::vector<double>(2000, 0.01)});
        const std::string name = k == 5 ? "analysis_5k" : "analysis_1k";
        EXPECT_EQ(record.analysis_list, std::vector<std::string>{name});
        ASSERT_NE(record.levels_of(name), nullptr);
        EXPECT_EQ(record.levels_of(name)->signal.size(), k == 5 ? 37u : 181u);
        EXPECT_FALSE(record.signal_average_9k.has_value());
        EXPECT_FALSE(record.signal_average_10k.has_value());
        // Row noise is eight times the quietest piece, whatever the channel spacing, so it lies
        // above the -40 dB of the flat spectrum.
        EXPECT_EQ(record.noise_average_dbm, level_of(8 * 0.01));
    }
}

TEST(ImportF5k, ChannelsStepByTheirSpacing) {
    auto spectrum = std::vector<double>(2000, 0.01);
    // Channel 3 is centred on bin 250, and a width of 3 searches bins 249 to 251. The peak at 251
    // is therefore just inside, and channel 2 at bin 200 stays at the background level.
    spectrum[100 + 50 * 3 + 1] = 2.0;  // one bin above channel 3 of the 5 kHz raster
    const auto record = sw_row(short_wave_job(5), {spectrum});
    EXPECT_EQ(record.levels_of("analysis_5k")->signal[3], level_of(2.0));
    EXPECT_EQ(record.levels_of("analysis_5k")->signal[2], -40.0);
}

TEST(ImportF5k, WidestNoiseGroupOfTheOneKilohertzRaster) {
    // With b = 5 the noise of channel c is the quietest of the pieces c … c + 10,
    // that is from 5 kHz below to 5 kHz above its centre.
    AnalysisJob job = short_wave_job(1);
    job.noise_bandwidth_khz = 5;
    // Channel 40 is centred on bin 100 + 40 * 10 = 500. Pieces starting at bins 450 and 550 are
    // the outermost that count; those at 440 and 560 are one piece too far.
    for (const auto& [piece_start_bin, counts] :
         std::vector<std::pair<std::int64_t, bool>>{{500 - 50, true}, {500 + 50, true}, {500 - 60, false}, {500 + 60, false}}) {
        auto spectrum = std::vector<double>(2000, 0.01);
        // All ten bins of the piece are lowered, so that it is quiet as a whole.
        std::fill(spectrum.begin() + piece_start_bin, spectrum.begin() + piece_start_bin + 10, 0.001);
        const auto record = sw_row(job, {spectrum});
        EXPECT_EQ(record.levels_of("analysis_1k")->noise[40], counts ? -60.0 : -40.0) << piece_start_bin;
    }
}

TEST(ImportF5k, ZeroSpacingIsRefused) {
    AnalysisJob job = short_wave_job(5);
    // The spacing is cleared only after the job is built, because short_wave_job divides by it.
    job.khz_per_channel = 0;
    std::vector<std::vector<double>> spectra = {std::vector<double>(2000, 0.01)};
    const auto outcome = import_f5k::measure_row(job, job, 2000, test::memory_spectra(spectra));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.message(),
              "The analysis job does not fit its spectrum of 2000 bins: khz_per_channel 0 is below 1");
}

// The FM example: 240 bins of 10 kHz from 96.8 MHz, channels 97.4 to 98.7 MHz.
AnalysisJob fm_job() {
    AnalysisJob job;
    job.import_method = "ffm";
    job.fft_frames = 240;
    // A bin of 10 kHz is wider than 1 kHz, so the whole number of bins per kHz is 0 and the
    // channel step cannot be derived from it.
    job.fft_measurements_per_khz = 0;
    job.dbw_width_multiplier = std::int64_t{5};
    job.scale_factor = 0.01;
    job.num_channels_fm = 14;
    // Channels lie 10 bins apart, so bins 60 to 190 hold 130 / 10 + 1 = 14 channels.
    job.fft_first_slot_fm = 60;
    job.fft_last_slot_fm = 190;
    job.khz_per_channel = 100;
    job.measurement_list = test::consecutive_measurements("memory.wav", 1, 240);
    return job;
}

AnalysisRowRecord fm_row(const AnalysisJob& job, std::vector<std::vector<double>> spectra) {
    auto outcome = import_ffm::measure_row(job, job, 240, test::memory_spectra(spectra));
    EXPECT_TRUE(outcome.ok()) << outcome.message();
    return outcome.ok() ? outcome.value() : AnalysisRowRecord{};
}

TEST(ImportFfm, WorkedExample) {
    auto spectrum = std::vector<double>(240, 0.001);
    // Bin 120 is the centre of channel 6 (60 + 6 * 10). Scaled by 0.01, the peak gives 0.005 or
    // -46.0 dB and the background 0.00001 or -100 dB. Noise is five times the quietest bin,
    // 0.00005 or -86.0 dB.
    spectrum[119] = spectrum[120] = spectrum[121] = 0.5;
    const auto record = fm_row(fm_job(), {spectrum});
    std::vector<double> signal(14, -100.0);
    signal[6] = -46.0;
    EXPECT_EQ(record.levels_of("analysis_fm")->signal, signal);
    EXPECT_EQ(record.levels_of("analysis_fm")->noise, std::vector<double>(14, -86.0));
    EXPECT_EQ(record.noise_average_dbm, -86.0);
    EXPECT_EQ(record.analysis_list, std::vector<std::string>{"analysis_fm"});
    EXPECT_FALSE(record.signal_average_9k.has_value());
}

TEST(ImportFfm, SignalSearchAndNoisePiecesPerChannel) {
    // The search reaches half the width, rounded down, to either side: widths 5 and 4 reach two
    // bins, 3 reaches one, and 1 reads the centre alone.
    const struct {
        std::int64_t width;
        std::int64_t offset;
        bool found;
    } cases[] = {{5, 2, true}, {4, -2, true}, {3, 2, false}, {3, 1, true}, {1, 1, false}, {1, 0, true}};
    for (const auto& c : cases) {
        AnalysisJob job = fm_job();
        job.dbw_width_multiplier = c.width;
        auto spectrum = std::vector<double>(240, 0.001);
        spectrum[120 + c.offset] = 0.5;
        EXPECT_EQ(fm_row(job, {spectrum}).levels_of("analysis_fm")->signal[6], c.found ? -46.0 : -100.0)
            << c.width << " " << c.offset;
    }
    // A quiet bin lowers the noise of the channels whose 50 bins below the centre hold it.
    auto spectrum = std::vector<double>(240, 0.001);
    // Channel 6 searches bins 70 to 119 and channel 10 bins 110 to 159, so both hold bin 119,
    // while channel 11 starts at bin 120. Five times 0.0001, scaled by 0.01, gives -106.0 dB.
    spectrum[119] = 0.0001;
    const auto noise = fm_row(fm_job(), {spectrum}).levels_of("analysis_fm")->noise;
    for (std::size_t k = 0; k < 14; ++k) EXPECT_EQ(noise[k], k >= 6 && k <= 10 ? -106.0 : -86.0) << k;
}

TEST(ImportFfm, SingleChannelAndMeanOverMeasurements) {
    AnalysisJob job = fm_job();
    job.num_channels_fm = 1;
    job.fft_last_slot_fm = 60;
    job.measurement_list = test::consecutive_measurements("memory.wav", 2, 240);
    auto first = std::vector<double>(240, 0.001);
    auto second = std::vector<double>(240, 0.003);
    first[60] = 0.2;
    second[60] = 0.4;
    // The two measurements are averaged as amplitudes before the dB step: 0.2 and 0.4 give a
    // signal of 0.3, and 0.001 and 0.003 give a background of 0.002.
    const auto record = fm_row(job, {first, second});
    EXPECT_EQ(record.levels_of("analysis_fm")->signal, std::vector<double>{level_of(0.3 * 0.01)});
    EXPECT_EQ(record.levels_of("analysis_fm")->noise, std::vector<double>{level_of(5 * 0.002 * 0.01)});
    EXPECT_EQ(record.noise_average_dbm, level_of(5 * 0.002 * 0.01));
}

TEST(ImportFfm, AnotherBinWidthIsRefusedNotReadOutside) {
    AnalysisJob job = fm_job();
    // With the step still 10 bins, the slots span 260 / 10 + 1 = 27 positions against 14 channels,
    // and the last slot, 320, lies past the 240 bins.
    job.fft_last_slot_fm = 60 + 260;  // 5 kHz bins: twice the stepped positions
    std::vector<std::vector<double>> spectra = {std::vector<double>(240, 0.001)};
    const auto outcome = import_ffm::measure_row(job, job, 240, test::memory_spectra(spectra));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.message(),
              "The analysis job does not fit its spectrum of 240 bins: the FM raster of 14 channels has 27 channel "
              "positions");
}

}  // namespace
}  // namespace brellix
