#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/import_f10k.h"
#include "analysis_fixtures.h"
#include "platform/number_text.h"

namespace brellix {
namespace {

using test::level_of;
using test::medium_wave_job;
using test::mw_bin;

constexpr std::size_t n_bins = 4000;
constexpr std::size_t ch1000 = 50;  // 1000 kHz on the 10 kHz raster from 500 kHz

std::vector<double> flat(double value) { return std::vector<double>(n_bins, value); }

AnalysisRowRecord row(const AnalysisJob& job, std::vector<std::vector<double>> spectra) {
    auto outcome = import_f10k::measure_row(job, job, n_bins, test::memory_spectra(spectra));
    EXPECT_TRUE(outcome.ok()) << outcome.message();
    return outcome.ok() ? outcome.value() : AnalysisRowRecord{};
}

const LevelLists& levels(const AnalysisRowRecord& record) {
    static const LevelLists none;
    const LevelLists* found = record.levels_of("analysis_10k");
    return found ? *found : none;
}

TEST(ImportF10k, RecordCarriesTheJobsKeysAndOneLevelPerChannel) {
    AnalysisJob job = medium_wave_job("f10k");
    const AnalysisRowRecord record = row(job, {flat(0.01)});
    EXPECT_EQ(record.command, "analysis");
    EXPECT_EQ(record.index, 7);
    EXPECT_EQ(record.date, job.date);
    EXPECT_TRUE(record.new_block);
    EXPECT_EQ(record.analysis_list, std::vector<std::string>{"analysis_10k"});
    ASSERT_EQ(record.levels.size(), 1u);
    EXPECT_EQ(levels(record).signal, std::vector<double>(122, -40.0));
    EXPECT_EQ(levels(record).noise, std::vector<double>(122, -40.0));
    EXPECT_EQ(record.noise_average_dbm, level_of(8 * 0.01));
    EXPECT_EQ(record.signal_average_9k, -40.0);
    EXPECT_EQ(record.signal_average_10k, -40.0);
}

TEST(ImportF10k, SignalSearchWidthFollowsDbwWidthMultiplier) {
    // A carrier one bin above the 1000 kHz centre is found from a width of 2 on.
    const struct {
        ParameterNumber width;
        bool found;
    } cases[] = {{std::int64_t{0}, false}, {std::int64_t{1}, false}, {std::int64_t{2}, true},
                 {std::int64_t{3}, true},  {std::int64_t{4}, true},  {2.5, true}};
    for (const auto& c : cases) {
        AnalysisJob job = medium_wave_job("f10k");
        job.dbw_width_multiplier = c.width;
        auto spectrum = flat(0.01);
        spectrum[mw_bin(1000) + 1] = 2.0;
        const auto record = row(job, {spectrum});
        EXPECT_EQ(levels(record).signal[ch1000], c.found ? level_of(2.0) : -40.0) << number_text(c.width);
    }
    // Two bins off is found only from a width of 4.
    for (std::int64_t width : {3, 4}) {
        AnalysisJob job = medium_wave_job("f10k");
        job.dbw_width_multiplier = width;
        auto spectrum = flat(0.01);
        spectrum[mw_bin(1000) - 2] = 2.0;
        EXPECT_EQ(levels(row(job, {spectrum})).signal[ch1000], width == 4 ? level_of(2.0) : -40.0);
    }
}

TEST(ImportF10k, MeasurementsAverageAsAmplitudes) {
    AnalysisJob job = medium_wave_job("f10k", 2);
    auto first = flat(0.01);
    auto second = flat(0.01);
    first[mw_bin(1000)] = 1.0;
    second[mw_bin(1000)] = 3.0;
    EXPECT_EQ(levels(row(job, {first, second})).signal[ch1000], level_of(2.0));
}

TEST(ImportF10k, OffChannelIncludesRaiseButNeverLowerTheirTarget) {
    const std::int64_t dst = mw_bin(1000);
    const std::int64_t src = mw_bin(1003);
    const struct {
        std::vector<OffChannelInclude> includes;
        std::vector<double> values;  // at dst, src, src + 1
        double expected;
    } cases[] = {
        {{}, {0.01, 5.0, 0.01}, 0.01},
        {{{src, dst}}, {0.01, 5.0, 0.01}, 5.0},
        {{{src, dst}}, {3.0, 0.5, 0.01}, 3.0},
        {{{src, dst}, {src + 1, dst}}, {0.01, 5.0, 7.0}, 7.0},
        {{{src + 1, dst}, {src, dst}}, {0.01, 5.0, 7.0}, 7.0},
    };
    for (const auto& c : cases) {
        AnalysisJob job = medium_wave_job("f10k");
        job.off_channel_includes_index_10k = c.includes;
        job.noise_bandwidth_khz = 0;  // the raised bin shows in its 1-kHz piece too
        auto spectrum = flat(0.01);
        spectrum[dst] = c.values[0];
        spectrum[src] = c.values[1];
        spectrum[src + 1] = c.values[2];
        const auto record = row(job, {spectrum});
        EXPECT_EQ(levels(record).signal[ch1000], level_of(c.expected));
        EXPECT_EQ(levels(record).noise[ch1000], level_of(c.expected));
    }
}

TEST(ImportF10k, NoiseIsTheQuietestPieceWithinTheNoiseBandwidth) {
    // Pieces are 2 bins (1 kHz); the noise group of 1000 kHz with width b spans the
    // pieces starting b kHz below to b kHz above the centre.
    const struct {
        std::int64_t b;
        double quiet_khz;  // start of a quiet piece
        double expected;
    } cases[] = {
        {3, 997.0, 0.001}, {3, 1003.0, 0.001}, {3, 996.0, 0.01}, {3, 1004.0, 0.01},
        {0, 1000.0, 0.001}, {0, 999.0, 0.01}, {5, 995.0, 0.001}, {5, 1006.0, 0.01},
    };
    for (const auto& c : cases) {
        AnalysisJob job = medium_wave_job("f10k");
        job.noise_bandwidth_khz = c.b;
        auto spectrum = flat(0.01);
        spectrum[mw_bin(c.quiet_khz)] = spectrum[mw_bin(c.quiet_khz) + 1] = 0.001;
        EXPECT_EQ(levels(row(job, {spectrum})).noise[ch1000], level_of(c.expected))
            << "b " << c.b << " quiet piece at " << c.quiet_khz;
    }
}

TEST(ImportF10k, RowNoiseIsEightTimesTheQuietestPieceOfTheBandWithItsEnvelope) {
    AnalysisJob job = medium_wave_job("f10k", 2);
    auto first = flat(0.01);
    // The first piece, 5 kHz below the first channel, counts; the bin before it does not.
    first[mw_bin(495)] = first[mw_bin(495) + 1] = 0.001;
    first[mw_bin(495) - 1] = 1e-9;
    const auto record = row(job, {first, flat(0.01)});
    EXPECT_EQ(record.noise_average_dbm, level_of(8 * (0.001 + 0.01) / 2));
}

// A NaN bin (from a damaged float recording, say) counts only where a scan would
// start from it: as the first bin of a 1-kHz piece it makes that piece NaN, and a
// NaN piece spoils a noise group or the band noise only where it comes first.
// Elsewhere every maximum and minimum passes over it. (Kept as the import has
// always measured; stored files rely on it.)
TEST(ImportF10k, NaNBinsCountOnlyWhereAScanStartsFromThem) {
    const struct {
        double nan_khz;        // a NaN in the bin of this frequency
        bool channel_noise;    // the 1000 kHz channel's noise is NaN
        bool band_noise;       // the row's band noise is NaN, which its dB form gives as the floor level
    } cases[] = {
        {1000.5, false, false},  // second bin of the centre piece, and in the signal search
        {1000.0, false, false},  // the centre piece: NaN, but not the first of the group
        {997.0, true, false},    // the piece that starts 1000 kHz's noise group
        {495.0, false, true},    // the band's first piece
    };
    for (const auto& c : cases) {
        auto spectrum = flat(0.01);
        spectrum[mw_bin(c.nan_khz)] = std::numeric_limits<double>::quiet_NaN();
        const auto record = row(medium_wave_job("f10k"), {spectrum});
        for (std::size_t k = 0; k < 122; ++k) {
            EXPECT_EQ(levels(record).signal[k], -40.0) << c.nan_khz << " kHz, channel " << k;
            if (k == ch1000 && c.channel_noise)
                EXPECT_TRUE(std::isnan(levels(record).noise[k])) << c.nan_khz;
            else
                EXPECT_EQ(levels(record).noise[k], -40.0) << c.nan_khz << " kHz, channel " << k;
        }
        if (c.band_noise)
            EXPECT_EQ(record.noise_average_dbm, -758.6) << c.nan_khz;
        else
            EXPECT_EQ(record.noise_average_dbm, level_of(8 * 0.01)) << c.nan_khz;
    }
}

TEST(ImportF10k, AveragesLeaveOutTheChannelsBothRastersShare) {
    // Shared channels (540, 630, … kHz) are loud; 500 to 530 kHz count for the 10 kHz average.
    AnalysisJob job = medium_wave_job("f10k");
    auto spectrum = flat(1e-6);
    for (std::int64_t khz = 500; khz <= 1710; khz += 10) spectrum[mw_bin(khz)] = 1.0;
    for (std::int64_t khz = 531; khz <= 1701; khz += 9) spectrum[mw_bin(khz)] = 1.0;
    for (std::int64_t khz = 540; khz <= 1710; khz += 90) spectrum[mw_bin(khz)] = 1000.0;
    for (std::int64_t khz : {500, 510, 520, 530}) spectrum[mw_bin(khz)] = 10.0;
    spectrum[mw_bin(999)] = 10.0;
    const auto record = row(job, {spectrum});
    EXPECT_EQ(record.signal_average_10k, round_decimals(4 * 20.0 / 108, 1));  // 108 of 122 count
    EXPECT_EQ(record.signal_average_9k, round_decimals(20.0 / 118, 1));       // 118 of 131 count
}

TEST(ImportF10k, TheNineKilohertzAverageIsScaled) {
    AnalysisJob job = medium_wave_job("f10k");
    job.scale_factor = 0.01;
    const auto record = row(job, {flat(1.0)});
    EXPECT_EQ(record.signal_average_9k, -40.0);
    EXPECT_EQ(record.signal_average_10k, -40.0);
}

TEST(ImportF10k, SilenceGivesTheFloorLevelEverywhere) {
    const auto record = row(medium_wave_job("f10k"), {flat(0.0)});
    EXPECT_EQ(levels(record).signal, std::vector<double>(122, -758.6));
    EXPECT_EQ(levels(record).noise, std::vector<double>(122, -758.6));
    EXPECT_EQ(record.noise_average_dbm, -758.6);
    EXPECT_EQ(record.signal_average_9k, -758.6);
    EXPECT_EQ(record.signal_average_10k, -758.6);
}

TEST(ImportF10k, RasterWithoutCountedChannelsHasNoAverage) {
    // Both rasters hold only 540 kHz, which they share.
    AnalysisJob job = medium_wave_job("f10k");
    job.frequency_range_10k_khz = FrequencyRangeKhz{540, 540};
    job.num_channels_10k = 1;
    job.fft_first_slot_10k = job.fft_last_slot_10k = mw_bin(540);
    job.frequency_range_9k_khz = FrequencyRangeKhz{540, 540};
    job.num_channels_9k = 1;
    job.fft_first_slot_9k = job.fft_last_slot_9k = mw_bin(540);
    const auto record = row(job, {flat(0.5)});
    EXPECT_FALSE(record.signal_average_9k.has_value());
    EXPECT_FALSE(record.signal_average_10k.has_value());
    EXPECT_EQ(levels(record).signal, std::vector<double>{level_of(0.5)});
}

TEST(ImportF10k, ChannelCountMismatchIsReportedExactly) {
    AnalysisJob job = medium_wave_job("f10k");
    job.num_channels_10k = 118;
    job.fft_last_slot_10k = 800 + 20 * 116;  // a run of 117 channels
    std::vector<std::vector<double>> spectra = {flat(0.01)};
    auto outcome = import_f10k::measure_row(job, job, n_bins, test::memory_spectra(spectra));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.message(),
              "Array size mismatch (1)\ndstlen: 118 srclen: 117\nfft_frames: 4000 fft_measurements_per_khz: 2\n"
              "fft_result_len: 4000\ndbw_width_multiplier: 3");
    job.dbw_width_multiplier = 3.0;
    outcome = import_f10k::measure_row(job, job, n_bins, test::memory_spectra(spectra));
    EXPECT_TRUE(outcome.message().ends_with("\ndbw_width_multiplier: 3.0"));
}

TEST(ImportF10k, JobsThatDoNotFitTheSpectrumFailWithoutReadingOutside) {
    const struct {
        const char* what;
        void (*change)(AnalysisJob&);
        std::string message;
    } cases[] = {
        {"raster below the spectrum",
         [](AnalysisJob& job) {
             job.fft_first_slot_10k = 4;
             job.fft_last_slot_10k = 4 + 20 * 121;
         },
         "The analysis job does not fit its spectrum of 4000 bins: the noise search of the 10 kHz raster reaches bins -6 to 2435"},
        {"raster beyond the spectrum",
         [](AnalysisJob& job) {
             job.fft_first_slot_10k = 1600;
             job.fft_last_slot_10k = 1600 + 20 * 121;
         },
         "The analysis job does not fit its spectrum of 4000 bins: the signal search of the 10 kHz raster reaches bins 1599 to 4021"},
        {"off-channel include outside",
         [](AnalysisJob& job) { job.off_channel_includes_index_10k = {{4000, 1800}}; },
         "The analysis job does not fit its spectrum of 4000 bins: an off-channel include reaches bin 4000"},
        {"noise bandwidth above 5",
         [](AnalysisJob& job) { job.noise_bandwidth_khz = 6; },
         "The analysis job does not fit its spectrum of 4000 bins: noise_bandwidth_khz 6 lies outside 0 to 5"},
        {"9 kHz run of another length",
         [](AnalysisJob& job) { job.num_channels_9k = 130; },
         "The analysis job does not fit its spectrum of 4000 bins: the 9 kHz raster of 130 channels has 131 "
         "channel positions"},
        {"missing raster key", [](AnalysisJob& job) { job.fft_first_slot_9k.reset(); },
         "The analysis job has no fft_first_slot_9k"},
        {"no measurements", [](AnalysisJob& job) { job.measurement_list.clear(); },
         "The analysis job has no measurements"},
    };
    for (const auto& c : cases) {
        AnalysisJob job = medium_wave_job("f10k");
        c.change(job);
        std::vector<std::vector<double>> spectra = {flat(0.01)};
        const auto outcome = import_f10k::measure_row(job, job, n_bins, test::memory_spectra(spectra));
        ASSERT_FALSE(outcome.ok()) << c.what;
        EXPECT_EQ(outcome.message(), c.message) << c.what;
    }
}

}  // namespace
}  // namespace brellix
