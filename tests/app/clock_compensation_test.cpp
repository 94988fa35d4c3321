// The sampling-clock compensation and its passive estimate.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "app/clock_compensation.h"
#include "app/player_fakes.h"
#include "recording/band_recording.h"
#include "signal/fft.h"
#include "support/fake_scheduler.h"
#include "support/temp_dir.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
using test::FakeHost;
using test::FakeRadio;

const UtcTime kStart = utc_time(2024, 1, 31, 20);

// ---- the estimate on spectra made in the test ----

// Summed magnitudes of fs one-hertz bins with a small ripple everywhere and a
// strong line at every raster frequency shifted by shift(f).
std::vector<double> raster_spectrum(std::int64_t fs, double center, const std::function<double(double)>& shift) {
    const PassiveBand band = passive_band(fs, center);
    std::vector<double> spectrum(static_cast<std::size_t>(fs));
    std::uint32_t seed = 12345;
    for (double& v : spectrum) {
        // Unsigned arithmetic wraps modulo 2^32, so the fixed seed gives the same ripple in each
        // run. The upper 24 bits divided by 2^24 lie in [0, 1), which puts the floor in [1, 2),
        // far below the lines of 1000.
        seed = seed * 1664525u + 1013904223u;
        v = 1.0 + static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    }
    for (const std::int64_t f : passive_raster(band)) {
        // The bin is the raster frequency plus the shift, rounded to whole hertz, less the band's
        // index offset: 999000 Hz with a shift of 3 and an offset of 0 lands in bin 999003.
        // Nothing checks the index here, so shift must keep it inside the spectrum.
        const auto at = static_cast<std::size_t>(f + static_cast<std::int64_t>(std::lround(shift(static_cast<double>(f)))) -
                                                 band.index_offset);
        spectrum[at] = 1000.0;
    }
    return spectrum;
}

// A shift that is equal at each carrier is a line of slope zero. The carriers sit exactly on bins,
// which is why 1e-6 is enough as tolerance.
TEST(PassiveEstimate, CarriersAllThreeHertzHighGiveAnAbsoluteOffsetOfThree) {
    const auto spectrum = raster_spectrum(2000000, 1e6, [](double) { return 3.0; });
    const auto estimate = estimate_from_spectrum(spectrum, 2000000, 1e6);
    ASSERT_TRUE(estimate) << estimate.message();
    EXPECT_NEAR(estimate.value().absolute_hz, 3.0, 1e-6);
    EXPECT_NEAR(estimate.value().linear_hz_per_mhz, 0.0, 1e-6);
}

TEST(PassiveEstimate, ALinearShiftComesBackInHertzPerMegahertz) {
    // 10 Hz per MHz plus 1 Hz, on whole bins.
    const auto spectrum = raster_spectrum(2000000, 1e6, [](double f) { return std::round(1.0 + 10e-6 * f); });
    const auto estimate = estimate_from_spectrum(spectrum, 2000000, 1e6);
    ASSERT_TRUE(estimate) << estimate.message();
    // Rounding to whole bins moves a carrier by up to 0.5 Hz: at 531000 Hz the shift of 6.31
    // becomes 6, at 1602000 Hz 17.02 becomes 17. The fit can therefore just come near 10 and 1.
    EXPECT_NEAR(estimate.value().linear_hz_per_mhz, 10.0, 0.6);
    EXPECT_NEAR(estimate.value().absolute_hz, 1.0, 0.6);
}

TEST(PassiveEstimate, TheBandAndItsRaster) {
    const PassiveBand band = passive_band(2000000, 1e6);
    EXPECT_EQ(band.index_offset, 0);
    EXPECT_EQ(band.hz_min, 10000);
    EXPECT_EQ(band.hz_max, 1990000);
    // The raster runs from 531000 to 1602000 Hz in steps of 9000: 1071000 / 9000 = 119 steps, so
    // 120 frequencies.
    EXPECT_EQ(passive_raster(band).size(), 120u);
    // f − hz_min of 50 is used, 49 not; hz_max − f of 51 is used, 50 not.
    EXPECT_EQ(passive_raster({0, 531000 - 50, 1602000 + 51}).size(), 120u);
    EXPECT_EQ(passive_raster({0, 531000 - 49, 1602000 + 51}).size(), 119u);
    EXPECT_EQ(passive_raster({0, 531000 - 50, 1602000 + 50}).size(), 119u);
    // The FM band has none.
    const auto fm = estimate_from_spectrum(std::vector<double>(2000000, 1.0), 2000000, 98e6);
    ASSERT_FALSE(fm);
    EXPECT_EQ(fm.message(), "Not enough usable frequencies found (0)");
}

TEST(PassiveEstimate, PeaksAreStrictLocalMaximaAndTheStrongestTenthKeepsItsOrder) {
    // The flat floor of 1.0 has no bin above its neighbours, so just the values planted below can
    // count as peaks. With an index offset of 0, bin and frequency are the same number.
    const PassiveBand band{0, 0, 2000000};
    std::vector<double> spectrum(2000000, 1.0);
    const std::int64_t f = 999000;
    spectrum[f + 5] = 7.0;                            // a peak
    spectrum[f - 10] = spectrum[f - 9] = 9.0;         // halfway between two bins: none
    spectrum[f + 51] = 20.0;                          // outside the window
    const std::int64_t raster[] = {f};
    const RasterPeaks peaks = find_raster_peaks(spectrum, band, raster);
    // The pair of 9.0 and the 20.0 are both stronger than the 7.0, so taking the largest value
    // around the slot would fail here.
    EXPECT_EQ(peaks.carrier_hz, std::vector<double>{f + 5.0});

    RasterPeaks many;
    // The levels at 0, 5, 10, 15 and 20 are 100, 95, 90, 85 and 80, the rest 1. A tenth of 25 is
    // taken as two, which leaves the peaks at 0 and 5.
    for (int i = 0; i < 25; ++i) {
        many.carrier_hz.push_back(i);
        many.slot_hz.push_back(i);
        many.level.push_back(i % 5 == 0 ? 100.0 - i : 1.0);
    }
    const RasterPeaks kept = strongest_tenth(many);
    EXPECT_EQ(kept.carrier_hz, (std::vector<double>{0, 5}));
    EXPECT_EQ(strongest_tenth(kept).carrier_hz, kept.carrier_hz);  // fewer than ten: all stay
}

TEST(PassiveEstimate, TrimmingDropsTheWorstFitsDownToTen) {
    const auto peaks = [](int n) {
        RasterPeaks p;
        for (int i = 0; i < n; ++i) {
            const double slot = 531000.0 + 9000.0 * i;
            p.slot_hz.push_back(slot);
            // Peaks whose index is no multiple of three lie exactly 2 Hz above their slot. The
            // others stray further as i grows, by 0.3 Hz at 3 and 2.7 Hz at 27, which gives the
            // fit outliers to drop.
            p.carrier_hz.push_back(slot + 2.0 + (i % 3 == 0 ? 0.1 * i : 0.0));
            p.level.push_back(1.0);
        }
        return p;
    };
    const auto thirty = trimmed_line_fit(peaks(30));
    ASSERT_TRUE(thirty);
    // One peak goes per trim, so 30 down to 10 takes 20 trims.
    EXPECT_EQ(thirty.value().trims, 20);
    EXPECT_EQ(thirty.value().peaks_used, 10u);
    // Eight is already below ten, yet one trim still happens and leaves seven.
    const auto eight = trimmed_line_fit(peaks(8));
    ASSERT_TRUE(eight);
    EXPECT_EQ(eight.value().trims, 1);
    EXPECT_EQ(eight.value().peaks_used, 7u);
    // Three peaks are the fewest that work: one is trimmed and the other two still define a line.
    EXPECT_TRUE(trimmed_line_fit(peaks(3)));
    // Two peaks leave one point after the first trim: no line, a message.
    const auto two = trimmed_line_fit(peaks(2));
    ASSERT_FALSE(two);
    // The count in the message is that of the peaks handed in, not of the one left after trimming.
    EXPECT_EQ(two.message(), "Not enough carriers found (2)");
}

TEST(PassiveEstimate, AFileThatIsMissingOrShortIsAMessage) {
    brellix::test::TempDir dir;
    const auto missing = calculate_samping_rate_offset_passive((dir / "none.wav").string(), "", 0, 5, 2000000, 1e6);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.message(), "File " + (dir / "none.wav").string() + " does not exist");

    BandRecording band;
    band.sampling_rate_hz = 1200000;
    band.center_frequency_hz = 1066500;
    band.start = kStart;
    // Half a second of frames, while the call below asks for a block of one second: the file
    // exists but ends too early.
    band.frames = 1200000 / 2;
    band.noise_rms = 1e-3;
    write_band_recording(dir / "short.wav", band);
    const auto short_read =
        calculate_samping_rate_offset_passive((dir / "short.wav").string(), "", 0, 1, 1200000, 1066500.0);
    ASSERT_FALSE(short_read);
    EXPECT_NE(short_read.message().find("short.wav"), std::string::npos) << short_read.message();
}

// A recording of the whole medium-wave band through a clock 2 ppm fast.
std::filesystem::path clock_error_recording(const std::filesystem::path& folder, std::int64_t seconds) {
    BandRecording band;
    // 1.2 MHz around 1066.5 kHz covers 466.5 to 1666.5 kHz. The centre is the midpoint of 531 and
    // 1602 kHz, so the raster has equal room at both ends.
    band.sampling_rate_hz = 1200000;
    band.center_frequency_hz = 1066500;
    band.start = kStart;
    band.frames = band.sampling_rate_hz * seconds;
    // The error grows with frequency: 2e-6 is 2 Hz at 1 MHz, so the estimate to expect is 2 Hz per
    // MHz with no absolute part.
    band.clock_error = 2e-6;
    band.noise_rms = 1e-4;
    for (int k = 0; k < 120; ++k) band.carriers.push_back({531000.0 + 9000.0 * k, 0.004, 0.37 * k});
    const auto path = folder / "band.wav";
    write_band_recording(path, band);
    return path;
}

TEST(PassiveEstimate, ARecordingThroughAFastClockGivesItsShiftPerMegahertz) {
    set_fft_planning(FftPlanning::estimate);
    brellix::test::TempDir dir;
    const auto path = clock_error_recording(dir.path(), 2);
    const auto estimate = calculate_samping_rate_offset_passive(path.string(), "", 0, 2, 1200000, 1066500.0);
    ASSERT_TRUE(estimate) << estimate.message();
    EXPECT_NEAR(estimate.value().linear_hz_per_mhz, 2.0, 0.5);
    EXPECT_NEAR(estimate.value().absolute_hz, 0.0, 0.6);
}

// ---- the compensation modes ----

struct CompensationTest : ::testing::Test {
    FakeHost host;
    FakeRadio radio;
    brellix::test::FakeScheduler scheduler;
    WindowSettings settings;
    int restarts = 0;
    // Built in SetUp from the members above and declared last, so it is destroyed first, while the
    // host, radio, scheduler and settings it was given still exist.
    std::unique_ptr<ClockCompensation> clock;

    void SetUp() override {
        host.dc = std::make_shared<DataContainer>();
        host.dc->sampling_rate_hz = 1200000;
        host.dc->center_frequency_hz = 1066500;
        host.dc->have_calibration = true;
        // An entry is a time, an absolute offset in Hz and a linear one in Hz per MHz. kStart
        // itself lies before the first of them.
        host.dc->calibration.append_data(kStart + 10min, 1.0, 0.5);
        host.dc->calibration.append_data(kStart + 20min, 2.0, 0.25);
        host.dc->calibration.append_data(kStart + 30min, 3.0, 0.0);
        clock = std::make_unique<ClockCompensation>(host, radio, scheduler, settings, [this] { ++restarts; });
    }
};

TEST_F(CompensationTest, EachModeCorrectsByItsPair) {
    EXPECT_EQ(clock->get_frequency_offset_hz(999.0, kStart), 0.0);
    clock->on_data_loaded();
    EXPECT_EQ(clock->mode(), "FILE");
    // Before the first entry the first, after the last the last, between them
    // the one in force.
    EXPECT_DOUBLE_EQ(clock->get_frequency_offset_hz(1000.0, kStart), 1.5);
    // Frequencies come in kHz: at 25 minutes the entry of minute 20 holds, and 1000 kHz gives 2.0
    // + 0.25 × 1 = 2.25.
    EXPECT_DOUBLE_EQ(clock->get_frequency_offset_hz(1000.0, kStart + 25min), 2.25);
    EXPECT_DOUBLE_EQ(clock->get_frequency_offset_hz(1000.0, kStart + 5h), 3.0);

    settings.sdr_sampling_rate_offset_manual_absolute = 2;
    settings.sdr_sampling_rate_offset_manual_linear = 3;
    const auto manual = clock->on_sdr_sampling_rate_offset_compensation_execute("execute", "MANUAL");
    EXPECT_EQ(manual, (ClockOffsetPair{2, 3}));
    EXPECT_DOUBLE_EQ(clock->get_frequency_offset_hz(1000.0, kStart), 5.0);
    EXPECT_DOUBLE_EQ(clock->get_frequency_offset_hz(500.0, kStart), 3.5);
    // A pair passed along takes effect at once and is also written back to the settings, unlike
    // the call above, which read them. At 2 MHz it gives −1 + 0.5 × 2 = 0.
    clock->on_sdr_sampling_rate_offset_compensation_execute("execute", "MANUAL", ClockOffsetPair{-1, 0.5});
    EXPECT_EQ(settings.sdr_sampling_rate_offset_manual_absolute, -1.0);
    EXPECT_DOUBLE_EQ(clock->get_frequency_offset_hz(2000.0, kStart), 0.0);

    EXPECT_EQ(clock->on_sdr_sampling_rate_offset_compensation_execute("execute", "OFF"), (ClockOffsetPair{0, 0}));
    EXPECT_EQ(clock->get_frequency_offset_hz(999.0, kStart), 0.0);
    // Closing the dialog changes nothing and restarts nothing.
    radio.playing = true;
    // An empty first argument stands for the closed dialog, so the mode passed with it is not
    // taken.
    EXPECT_EQ(clock->on_sdr_sampling_rate_offset_compensation_execute(std::nullopt, "MANUAL"), std::nullopt);
    EXPECT_EQ(clock->mode(), "OFF");
    EXPECT_EQ(restarts, 0);
    // A change while playing stops and restarts at the position.
    clock->on_sdr_sampling_rate_offset_compensation_execute("execute", "FILE");
    EXPECT_EQ(restarts, 1);
    // The radio hears just the stop; the restart goes through the callback given to the
    // constructor, which counts it.
    EXPECT_EQ(radio.calls.back(), "stop");
}

TEST_F(CompensationTest, FileModeAnswersTheEntryAtThePlayPositionOrTheMiddleEntry) {
    const auto answer = clock->on_sdr_sampling_rate_offset_compensation_execute("execute", "FILE");
    // No play position is set yet, so the second of the three entries answers. Once it is set to
    // kStart, which lies before them all, the first one does.
    EXPECT_EQ(answer, (ClockOffsetPair{2.0, 0.25}));
    host.position.set(999.0, kStart);
    EXPECT_EQ(clock->on_sdr_sampling_rate_offset_compensation_execute("execute", "FILE"), (ClockOffsetPair{1.0, 0.5}));
}

TEST(PassiveEstimateInput, FiveSecondsOfTheMiddleRecording) {
    const auto with = [](int recordings, std::int64_t frames) {
        DataContainer dc;
        // At 1000 samples a second, frames read as milliseconds: 60000 are a minute, and 4999 fall
        // one short of five seconds.
        dc.sampling_rate_hz = 1000;
        dc.center_frequency_hz = 1e6;
        for (int i = 0; i < recordings; ++i) {
            dc.append_file("r" + std::to_string(i), kStart + i * 1h, frames);
            dc.file_list.back().path = "/rec/r" + std::to_string(i);
            dc.file_list.back().accessible = true;
        }
        // An entry without a name closes the list and is no recording. If it were counted, a
        // single recording would make a list of two and the middle would be this entry.
        dc.append_file(std::nullopt, kStart + 10h, 0);
        return dc;
    };
    const auto all = [](const std::string&) { return true; };
    EXPECT_EQ(passive_estimate_input(with(1, 60000), all)->filepath, "/rec/r0");
    EXPECT_EQ(passive_estimate_input(with(1, 60000), all)->offset, 0);
    EXPECT_EQ(passive_estimate_input(with(2, 60000), all)->filepath, "/rec/r1");
    EXPECT_EQ(passive_estimate_input(with(3, 60000), all)->filepath, "/rec/r1");
    // The middle is the count divided by 2, rounded down, as an index from 0: 1 gives r0, 2 and 3
    // give r1, 4 gives r2.
    EXPECT_EQ(passive_estimate_input(with(4, 60000), all)->filepath, "/rec/r2");
    EXPECT_EQ(passive_estimate_input(with(1, 60000), all)->blocks, 5);
    // Shorter than 5 s: nothing to measure.
    EXPECT_FALSE(passive_estimate_input(with(1, 4999), all));
    // Exactly 5 s.
    EXPECT_EQ(passive_estimate_input(with(1, 5000), all)->offset, 0);
    // The middle one missing: the first accessible one from its first frame.
    auto dc = with(3, 60000);
    // The flag and the predicate are separate. The middle one, r1, fails the predicate, and the
    // fallback then goes by the flag alone: r0 is passed over, so r1 is found again until its own
    // flag is cleared.
    dc.file_list[0].accessible = false;
    const auto input = passive_estimate_input(dc, [](const std::string& p) { return p != "/rec/r1"; });
    ASSERT_TRUE(input);
    EXPECT_EQ(input->filepath, "/rec/r1");  // marked accessible, first in the list
    dc.file_list[1].accessible = false;
    EXPECT_EQ(passive_estimate_input(dc, [](const std::string& p) { return p != "/rec/r1"; })->filepath, "/rec/r2");
}

TEST_F(CompensationTest, BuiltinWithoutDataToMeasureSaysSoAndStaysUnset) {
    host.dc->file_list.clear();
    EXPECT_EQ(clock->on_sdr_sampling_rate_offset_compensation_execute("execute", "BUILTIN"), std::nullopt);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0], (std::pair<std::string, std::string>{"Calibration Error",
                                                                  "Not enough data available for calibration"}));
    EXPECT_FALSE(clock->builtin());
    EXPECT_EQ(clock->get_frequency_offset_hz(1000.0, kStart), 0.0);
    // No estimate runs, so there is no end to hear of.
    EXPECT_FALSE(clock->when_estimated([](const std::optional<ClockOffsetPair>&) { ADD_FAILURE(); }));
}

TEST_F(CompensationTest, BuiltinIsMeasuredOnceOffTheGuiThreadAndThenRestartsPlayback) {
    set_fft_planning(FftPlanning::estimate);
    brellix::test::TempDir dir;
    const auto path = clock_error_recording(dir.path(), 5);
    host.dc->append_file("band.wav", kStart, 1200000 * 5, "");
    host.dc->file_list.back().path = path.string();
    host.dc->append_file(std::nullopt, kStart + 5s, 0);
    radio.playing = true;

    std::vector<std::optional<ClockOffsetPair>> arrivals;
    // The calling thread stands for the GUI thread: a plan made there would throw.
    std::thread gui_thread([&] {
        forbid_fft_planning_on_this_thread();
        EXPECT_EQ(clock->on_sdr_sampling_rate_offset_compensation_execute("execute", "BUILTIN"), std::nullopt);
        EXPECT_TRUE(clock->estimate_running());
        EXPECT_TRUE(clock->when_estimated([&](const std::optional<ClockOffsetPair>& pair) { arrivals.push_back(pair); }));
        EXPECT_EQ(host.progress_open, 1);
        // The sleep gives the work on the other thread real time, and advance moves the fake
        // scheduler on by the same amount. 600 rounds of 50 ms bound the wait at about 30 seconds,
        // so a stuck estimate fails the test rather than hanging it.
        for (int i = 0; i < 600 && clock->estimate_running(); ++i) {
            std::this_thread::sleep_for(50ms);
            scheduler.advance(50ms);
        }
    });
    // After the join, the arrivals and the host can be read here without racing the lambda.
    gui_thread.join();
    ASSERT_FALSE(clock->estimate_running());
    EXPECT_EQ(host.progress_open, 0);
    ASSERT_TRUE(clock->builtin()) << (host.boxes.empty() ? "" : host.boxes[0].second);
    EXPECT_NEAR(clock->builtin()->linear_hz_per_mhz, 2.0, 0.5);
    EXPECT_NEAR(clock->builtin()->absolute_hz, 0.0, 0.6);
    EXPECT_EQ(restarts, 1);
    // What waited for the estimate heard its pair once.
    EXPECT_EQ(arrivals, (std::vector<std::optional<ClockOffsetPair>>{clock->builtin()}));

    // Chosen again: the stored estimate, nothing read.
    const auto again = clock->on_sdr_sampling_rate_offset_compensation_execute("execute", "BUILTIN");
    EXPECT_EQ(again, clock->builtin());
    EXPECT_FALSE(clock->estimate_running());
    // A new file forgets it.
    clock->on_data_loaded();
    EXPECT_FALSE(clock->builtin());
}

TEST_F(CompensationTest, ANewFileRetiresAnEstimateUnderWay) {
    brellix::test::TempDir dir;
    const auto path = clock_error_recording(dir.path(), 5);
    host.dc->append_file("band.wav", kStart, 1200000 * 5, "");
    host.dc->file_list.back().path = path.string();
    host.dc->append_file(std::nullopt, kStart + 5s, 0);
    clock->on_sdr_sampling_rate_offset_compensation_execute("execute", "BUILTIN");
    ASSERT_TRUE(clock->estimate_running());
    // The estimate is running, so the callback is accepted, but loading new data must drop it
    // unheard.
    ASSERT_TRUE(clock->when_estimated([](const std::optional<ClockOffsetPair>&) { ADD_FAILURE(); }));
    clock->on_data_loaded();
    EXPECT_FALSE(clock->estimate_running());
    EXPECT_EQ(host.progress_open, 0);
    // First real time for the work under way, then scheduler time for whatever is due: a late
    // result would show as a pair, a box or a call of the callback above.
    std::this_thread::sleep_for(100ms);
    scheduler.advance(1000ms);
    EXPECT_FALSE(clock->builtin());
    EXPECT_TRUE(host.boxes.empty());
}

}  // namespace
}  // namespace brellix::app
