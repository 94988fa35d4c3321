/*
 * Checks the 9 kHz import and the combined medium-wave import, which measures the 9 and 10 kHz
 * rasters from one spectrum. Tests take a medium-wave job, shape a flat spectrum at chosen bins
 * and compare the record's levels, row noise and averages with values worked out by hand. f9k_row
 * and fmw_row pass their kernel to a shared helper that unwraps a successful outcome; tests of
 * refusals call the kernel directly. The last test gives job and params different contents to show
 * which of the two each setting is read from.
 */
#include <gtest/gtest.h>

#include "analysis/import_f9k.h"
#include "analysis/import_fmw.h"
#include "analysis_fixtures.h"
#include "platform/number_text.h"

namespace brellix {
namespace {

using test::level_of;
using test::medium_wave_job;
using test::mw_bin;

constexpr std::size_t n_bins = 4000;
constexpr std::size_t ch999 = 52;    // 999 kHz on the 9 kHz raster from 531 kHz
constexpr std::size_t ch1000 = 50;   // 1000 kHz on the 10 kHz raster from 500 kHz

std::vector<double> flat(double value) { return std::vector<double>(n_bins, value); }

// The kernel is a parameter so that both imports share one helper. The job is passed twice, as the
// job and as the params, so geometry and scale agree here.
template <typename Kernel>
AnalysisRowRecord row(Kernel measure_row, const AnalysisJob& job, std::vector<std::vector<double>> spectra) {
    auto outcome = measure_row(job, job, n_bins, test::memory_spectra(spectra));
    EXPECT_TRUE(outcome.ok()) << outcome.message();
    return outcome.ok() ? outcome.value() : AnalysisRowRecord{};
}

AnalysisRowRecord f9k_row(const AnalysisJob& job, std::vector<std::vector<double>> spectra) {
    return row(import_f9k::measure_row, job, std::move(spectra));
}

AnalysisRowRecord fmw_row(const AnalysisJob& job, std::vector<std::vector<double>> spectra) {
    return row(import_fmw::measure_row, job, std::move(spectra));
}

TEST(ImportF9k, WorkedExampleGeometry) {
    // 999 kHz: centre bin 1798, signal from bins 1797 to 1799, noise from the pieces
    // covering bins 1792 to 1805.
    const struct {
        std::int64_t bin;
        double signal;
        double noise;
    } cases[] = {
        {1797, 4.0, 1.0}, {1799, 4.0, 1.0}, {1796, 1.0, 1.0}, {1800, 1.0, 1.0},
    };
    for (const auto& c : cases) {
        AnalysisJob job = medium_wave_job("f9k");
        auto spectrum = flat(1.0);
        // Bins 1797 and 1799 are the edges of the search and 1796 and 1800 the first bins outside
        // it. A hit reads 4.0 or 12.0 dB, a miss the flat 1.0 or 0 dB.
        spectrum[c.bin] = 4.0;
        const auto record = f9k_row(job, {spectrum});
        EXPECT_EQ(record.levels_of("analysis_9k")->signal[ch999], level_of(c.signal)) << c.bin;
    }
    const struct {
        std::int64_t quiet_piece_start;
        bool in_group;
    } pieces[] = {{1792, true}, {1804, true}, {1790, false}, {1806, false}};
    // Pieces are two bins long, so the group's seven pieces start at bins 1792 to 1804; starts at
    // 1790 and 1806 are the nearest ones outside.
    for (const auto& c : pieces) {
        auto spectrum = flat(1.0);
        spectrum[c.quiet_piece_start] = spectrum[c.quiet_piece_start + 1] = 0.001;
        const auto record = f9k_row(medium_wave_job("f9k"), {spectrum});
        EXPECT_EQ(record.levels_of("analysis_9k")->noise[ch999], c.in_group ? -60.0 : 0.0) << c.quiet_piece_start;
    }
}

TEST(ImportF9k, RecordHoldsTheNineKilohertzAnalysis) {
    const auto record = f9k_row(medium_wave_job("f9k"), {flat(0.01)});
    EXPECT_EQ(record.analysis_list, std::vector<std::string>{"analysis_9k"});
    ASSERT_EQ(record.levels.size(), 1u);
    // From 531 to 1701 kHz in steps of 9 there are 1170 / 9 + 1 = 131 channels.
    EXPECT_EQ(record.levels_of("analysis_9k")->signal.size(), 131u);
    EXPECT_EQ(record.levels_of("analysis_9k")->noise, std::vector<double>(131, -40.0));
    EXPECT_EQ(record.noise_average_dbm, level_of(8 * 0.01));
}

TEST(ImportF9k, TheTenKilohertzAverageStaysUnscaled) {
    AnalysisJob job = medium_wave_job("f9k");
    // This import applies the scale to its own raster's average only: an amplitude of 1.0 stays at
    // 0 dB for 10 kHz and becomes 0.01 or -40 dB for 9 kHz.
    job.scale_factor = 0.01;
    const auto record = f9k_row(job, {flat(1.0)});
    EXPECT_EQ(record.signal_average_10k, 0.0);
    EXPECT_EQ(record.signal_average_9k, -40.0);
}

TEST(ImportF9k, AveragesLeaveOutTheChannelsBothRastersShare) {
    AnalysisJob job = medium_wave_job("f9k");
    // A width of 1 makes each channel read just its centre bin.
    job.dbw_width_multiplier = std::int64_t{1};
    auto spectrum = flat(1.0);
    // These channels repeat every 90 kHz, the least common multiple of 9 and 10. Fourteen of them
    // lie on the 10 kHz raster, leaving 122 - 14 = 108; 1710 kHz is past the end of the 9 kHz
    // raster, which leaves 131 - 13 = 118.
    for (std::int64_t khz = 540; khz <= 1710; khz += 90) spectrum[mw_bin(khz)] = 1000.0;
    for (std::int64_t khz : {500, 510, 520, 530}) spectrum[mw_bin(khz)] = 10.0;
    spectrum[mw_bin(999)] = 10.0;
    const auto record = f9k_row(job, {spectrum});
    // Averages are taken over dB levels: four channels at 20 dB among 108 give 0.7, and one among
    // 118 gives 0.2. Counting a single shared channel, at 60 dB, would lift the first to about
    // 1.3.
    EXPECT_EQ(record.signal_average_10k, round_decimals(4 * 20.0 / 108, 1));
    EXPECT_EQ(record.signal_average_9k, round_decimals(20.0 / 118, 1));
}

TEST(ImportF9k, SingleChannelJobWithALongerRunIsAMismatch) {
    AnalysisJob job = medium_wave_job("f9k");
    // The slots still describe all 131 channels, so a count of 1 must not pass as a valid
    // one-channel job. A mismatch in the import's own raster has this wording, unlike the misfit
    // in the combined import below.
    job.num_channels_9k = 1;
    std::vector<std::vector<double>> spectra = {flat(0.01)};
    const auto outcome = import_f9k::measure_row(job, job, n_bins, test::memory_spectra(spectra));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.message(),
              "Array size mismatch (1)\ndstlen: 1 srclen: 131\nfft_frames: 4000 fft_measurements_per_khz: 2\n"
              "fft_result_len: 4000\ndbw_width_multiplier: 3");
}

TEST(ImportFmw, OneSpectrumGivesBothAnalyses) {
    AnalysisJob job = medium_wave_job("fmw");
    auto spectrum = flat(0.01);
    // The peaks are at bins 1800 and 1797. The 1000 kHz channel searches 1799 to 1801 and the 999
    // kHz channel 1797 to 1799, so each raster finds its own peak and misses the other.
    spectrum[mw_bin(1000)] = 2.0;
    spectrum[mw_bin(999) - 1] = 4.0;
    const auto record = fmw_row(job, {spectrum});
    ASSERT_EQ(record.levels.size(), 2u);
    EXPECT_EQ(record.levels[0].first, "analysis_10k");
    EXPECT_EQ(record.levels[1].first, "analysis_9k");
    // The names are listed with 9 kHz first, the reverse of the order of the levels. The outer
    // parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(record.analysis_list, (std::vector<std::string>{"analysis_9k", "analysis_10k"}));
    EXPECT_EQ(record.levels_of("analysis_10k")->signal.size(), 122u);
    EXPECT_EQ(record.levels_of("analysis_9k")->signal.size(), 131u);
    EXPECT_EQ(record.levels_of("analysis_10k")->signal[ch1000], level_of(2.0));
    EXPECT_EQ(record.levels_of("analysis_9k")->signal[ch999], level_of(4.0));
    EXPECT_TRUE(record.signal_average_9k.has_value());
    EXPECT_TRUE(record.signal_average_10k.has_value());
}

TEST(ImportFmw, OffChannelIncludesReachTheNineKilohertzRasterWhereItSharesTheBin) {
    AnalysisJob job = medium_wave_job("fmw");
    // The include raises the 540 kHz bin to the 5.0 found at 543 kHz. Both rasters have a channel
    // centred on that bin, so an entry in the 10 kHz list shows in both analyses.
    job.off_channel_includes_index_10k = {{mw_bin(543), mw_bin(540)}};
    auto spectrum = flat(0.01);
    spectrum[mw_bin(543)] = 5.0;
    const auto record = fmw_row(job, {spectrum});
    EXPECT_EQ(record.levels_of("analysis_10k")->signal[4], level_of(5.0));  // 540 kHz
    EXPECT_EQ(record.levels_of("analysis_9k")->signal[1], level_of(5.0));   // 540 kHz
}

TEST(ImportFmw, RowNoiseComesFromTheTenKilohertzBand) {
    // 495 kHz lies in the 10 kHz raster's envelope only.
    auto spectrum = flat(0.01);
    // This piece is 5 kHz below the first 10 kHz channel, where the band noise starts. The noise
    // group of that channel starts at 497 kHz, so the quiet piece lowers the row noise but no
    // channel's noise.
    spectrum[mw_bin(495)] = spectrum[mw_bin(495) + 1] = 0.001;
    const auto record = fmw_row(medium_wave_job("fmw"), {spectrum});
    EXPECT_EQ(record.noise_average_dbm, level_of(8 * 0.001));
    EXPECT_EQ(record.levels_of("analysis_9k")->noise, std::vector<double>(131, -40.0));
    EXPECT_EQ(record.levels_of("analysis_10k")->noise, std::vector<double>(122, -40.0));
}

TEST(ImportFmw, SilenceAndAMisfitRaster) {
    // Zero amplitude has no finite level in dB, so silence is reported as the fixed floor of
    // -758.6.
    const auto record = fmw_row(medium_wave_job("fmw"), {flat(0.0)});
    EXPECT_EQ(record.signal_average_9k, -758.6);
    EXPECT_EQ(record.levels_of("analysis_9k")->noise, std::vector<double>(131, -758.6));

    AnalysisJob job = medium_wave_job("fmw");
    // The slots are left alone and still span 122 positions, one more than the count now says.
    job.num_channels_10k = 121;
    std::vector<std::vector<double>> spectra = {flat(0.01)};
    const auto outcome = import_fmw::measure_row(job, job, n_bins, test::memory_spectra(spectra));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.message(),
              "The analysis job does not fit its spectrum of 4000 bins: the 10 kHz raster of 121 channels has 122 "
              "channel positions");
}

// A worker's kernel reads the import's geometry from the first job it ran
// (`params`); of the job itself only its measurements and its scale factor count.
TEST(MediumWaveKernels, GeometryComesFromTheParamsAndTheScaleFromTheJob) {
    using MeasureRow = Outcome<AnalysisRowRecord> (*)(const AnalysisJob&, const AnalysisJob&, std::int64_t,
                                                      const kernel::SpectrumSource&);
    const std::pair<const char*, MeasureRow> kernels[] = {{"fmw", &import_fmw::measure_row},
                                                          {"f9k", &import_f9k::measure_row}};
    auto spectrum = flat(0.01);
    spectrum[mw_bin(1000)] = 2.0;
    spectrum[mw_bin(999) - 1] = 4.0;
    spectrum[mw_bin(543)] = 5.0;
    std::vector<std::vector<double>> spectra = {spectrum, flat(0.02)};
    for (const auto& [method, measure_row] : kernels) {
        const AnalysisJob params = medium_wave_job(method);
        AnalysisJob job = params;
        // Reading these from the job would show: 121 and 130 channels do not match the slots, and
        // the includes would raise 540 kHz to the peak at 543 kHz.
        job.num_channels_10k = 121;
        job.num_channels_9k = 130;
        job.fft_measurements_per_khz = 3;
        job.off_channel_includes_index_10k = {{mw_bin(543), mw_bin(540)}};
        job.off_channel_includes_index_9k = {{mw_bin(543), mw_bin(540)}};
        job.scale_factor = params.scale_factor * 4;
        // The reference differs from the params in its scale factor alone, so equal results mean
        // that none of the job's changed geometry was used.
        AnalysisJob expected_job = params;
        expected_job.scale_factor = job.scale_factor;

        const auto got = measure_row(job, params, n_bins, test::memory_spectra(spectra));
        const auto expected = measure_row(expected_job, expected_job, n_bins, test::memory_spectra(spectra));
        ASSERT_TRUE(got.ok()) << method << ": " << got.message();
        ASSERT_TRUE(expected.ok()) << method;
        EXPECT_EQ(got.value().levels, expected.value().levels) << method;
        EXPECT_EQ(got.value().noise_average_dbm, expected.value().noise_average_dbm) << method;
        EXPECT_EQ(got.value().signal_average_9k, expected.value().signal_average_9k) << method;
        EXPECT_EQ(got.value().signal_average_10k, expected.value().signal_average_10k) << method;
        // The scale is the job's: four times the amplitude is 12 dB more.
        const auto unscaled = measure_row(params, params, n_bins, test::memory_spectra(spectra));
        ASSERT_TRUE(unscaled.ok());
        // A factor of 4 is 20 * log10(4) = 12.04 dB. Both levels are rounded to one decimal, so
        // their difference can be off by up to 0.1. Row noise follows the scale in both kernels,
        // while the 10 kHz average of f9k does not.
        EXPECT_NEAR(got.value().noise_average_dbm - unscaled.value().noise_average_dbm, 12.04, 0.1) << method;
    }
}

}  // namespace
}  // namespace brellix
