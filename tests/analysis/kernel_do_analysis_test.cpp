/*
 * Runs the import kernels through one shared signature: a job and its work data go in, and a row
 * of levels or an error message comes out. The job builders describe small spectra in which a tone
 * sits on one chosen bin, so the expected level follows from amplitude, window and scale factor.
 * Samples come from memory through install_reader, or from a path when the reading itself is
 * tested. The work data outlives single calls and keeps the window of the first one, so it must be
 * created before a reader is installed and passed on to later jobs.
 */
#include <gtest/gtest.h>

#include "analysis/import_f10k.h"
#include "analysis/import_f5k.h"
#include "analysis/import_f9k.h"
#include "analysis/import_ffm.h"
#include "analysis/import_fmw.h"
#include "analysis_fixtures.h"
#include "recording/sdr_data_file.h"
#include "support/recording_writers.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

using test::install_reader;
using test::level_of;
using test::medium_wave_job;
using test::mw_bin;
using test::tone_on_bin;

using Kernel = Outcome<AnalysisRowRecord> (*)(const AnalysisJob&, KernelWorkData&);

// The slots fit together: 10 bins per kHz and 5 kHz per channel make 50 bins a channel, and (1900
// − 100) / 50 + 1 gives the 37 channels.
AnalysisJob short_wave_job() {
    AnalysisJob job;
    job.import_method = "f5k";
    job.fft_frames = 2000;
    job.fft_measurements_per_khz = 10;
    job.dbw_width_multiplier = std::int64_t{3};
    job.noise_bandwidth_khz = 3;
    job.khz_per_channel = 5;
    job.fft_first_slot_sw = 100;
    job.fft_last_slot_sw = 1900;
    job.num_channels_sw = 37;
    return job;
}

// Slots 60 to 190 hold 14 channels, which makes 10 bins a channel and 10 kHz a bin.
AnalysisJob fm_job() {
    AnalysisJob job;
    job.import_method = "ffm";
    job.fft_frames = 240;
    job.dbw_width_multiplier = std::int64_t{5};
    job.num_channels_fm = 14;
    job.fft_first_slot_fm = 60;
    job.fft_last_slot_fm = 190;
    job.khz_per_channel = 100;
    return job;
}

// A tone on one channel's centre bin: its level is the windowed magnitude
// 0.42·(N − 1)·amplitude times the scale factor.
struct ToneCase {
    const char* method;
    Kernel kernel;
    AnalysisJob job;
    // Counted from the lowest frequency, with the recording's centre at bin n / 2.
    std::int64_t tone_bin;
    const char* analysis;
    std::size_t channel;
};

// Each tone must lie exactly on the centre of the named channel: (250 − 100) / 50 is 3 for f5k and
// (120 − 60) / 10 is 6 for ffm. The f9k tone is at 999 kHz because 1000 is no multiple of 9.
std::vector<ToneCase> tone_cases() {
    return {
        {"f10k", import_f10k::do_analysis, medium_wave_job("f10k"), mw_bin(1000), "analysis_10k", 50},
        {"f9k", import_f9k::do_analysis, medium_wave_job("f9k"), mw_bin(999), "analysis_9k", 52},
        {"fmw", import_fmw::do_analysis, medium_wave_job("fmw"), mw_bin(1000), "analysis_10k", 50},
        {"f5k", import_f5k::do_analysis, short_wave_job(), 250, "analysis_5k", 3},
        {"ffm", import_ffm::do_analysis, fm_job(), 120, "analysis_fm", 6},
    };
}

TEST(KernelDoAnalysis, ToneOnAChannelGivesItsWindowedLevelWithEachJobsScaleFactor) {
    for (ToneCase& c : tone_cases()) {
        const auto n = static_cast<std::size_t>(c.job.fft_frames);
        const double amplitude = 0.3;
        // Two rows, the second from a block with another scale factor.
        AnalysisJob first = c.job;
        first.scale_factor = 2.0 / static_cast<double>(n);
        first.measurement_list = test::consecutive_measurements("tone.wav", 2, c.job.fft_frames);
        AnalysisJob second = first;
        // Twice the first scale factor, so the same tone must come out about 6 dB higher. Both
        // jobs share the work data; a factor remembered there would fail the second row.
        second.scale_factor = 4.0 / static_cast<double>(n);
        second.index = first.index + 1;

        KernelWorkData work_data(first);
        auto tone = tone_on_bin(n, c.tone_bin - static_cast<std::int64_t>(n / 2), amplitude);
        tone.insert(tone.end(), tone.begin(), tone.end());
        install_reader(work_data, "tone.wav", tone);

        // For f5k this is 0.42 · 1999 · 0.3 = 251.874, and the first job's factor 2 / 2000 brings
        // it to 0.251874.
        const double magnitude = 0.42 * static_cast<double>(n - 1) * amplitude;
        for (const AnalysisJob& job : {first, second}) {
            const auto outcome = c.kernel(job, work_data);
            ASSERT_TRUE(outcome.ok()) << c.method << ": " << outcome.message();
            const LevelLists* levels = outcome.value().levels_of(c.analysis);
            ASSERT_NE(levels, nullptr) << c.method;
            EXPECT_EQ(levels->signal[c.channel], level_of(magnitude * job.scale_factor)) << c.method;
            EXPECT_LT(levels->signal[c.channel + 1], levels->signal[c.channel] - 60.0) << c.method;
            EXPECT_EQ(outcome.value().index, job.index);
        }
    }
}

TEST(KernelDoAnalysis, FirstCallSetsUpTheWorkDataAndLaterCallsKeepTheWindow) {
    AnalysisJob job = medium_wave_job("f10k");
    KernelWorkData work_data(job);
    AnalysisJob empty = job;
    empty.measurement_list.clear();
    // Without measurements the call fails, yet it must already have set up the path and the
    // window, while no file is open.
    EXPECT_FALSE(import_f10k::do_analysis(empty, work_data).ok());
    ASSERT_TRUE(work_data.current_filepath.has_value());
    EXPECT_EQ(*work_data.current_filepath, "");
    EXPECT_EQ(work_data.file, nullptr);
    ASSERT_TRUE(work_data.window.has_value());
    EXPECT_EQ(work_data.window->size(), 4000u);

    // A later job asking for another length still gets the first job's window.
    install_reader(work_data, "memory.wav", std::vector<std::complex<float>>(4000, {0.1f, 0.0f}));
    AnalysisJob later = job;
    later.fft_frames = 2000;
    EXPECT_TRUE(import_f10k::do_analysis(later, work_data).ok());
    EXPECT_EQ(work_data.window->size(), 4000u);
}

TEST(KernelDoAnalysis, MeasurementOfAnotherLengthIsReported) {
    AnalysisJob job = medium_wave_job("f10k");
    // One sample short. The reader below holds 4000, so the count in the message comes from the
    // job's chunk and not from the end of the recording.
    job.measurement_list = {{Chunk{"memory.wav", 0, 3999}}};
    KernelWorkData work_data(job);
    install_reader(work_data, "memory.wav", std::vector<std::complex<float>>(4000));
    const auto outcome = import_f10k::do_analysis(job, work_data);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.message(), "A measurement holds 3999 samples instead of 4000");
}

TEST(KernelDoAnalysis, RowFromARecordingFile) {
    // A 16-bit WAV recording of one tone on the 1000 kHz channel, two measurements long.
    test::TempDir folder;
    const auto path = (folder / "tone.wav").string();
    const auto tone = tone_on_bin(4000, mw_bin(1000) - 2000, 0.25);
    test::WavSpec spec;
    spec.frames = 8000;
    // Channel 0 carries the real part and channel 1 the imaginary part. An amplitude of 0.25 peaks
    // at 8192, well inside the 16-bit range. The modulo repeats the tone, so both measurements see
    // the same samples.
    spec.sample = [&](std::int64_t frame, int channel) {
        const auto sample = tone[static_cast<std::size_t>(frame % 4000)];
        return std::round((channel == 0 ? sample.real() : sample.imag()) * 32768.0);
    };
    test::write_wav(path, spec);

    AnalysisJob job = medium_wave_job("f10k");
    job.file_format = "SDR#";
    job.scale_factor = 2.0 / 4000;
    job.measurement_list = test::consecutive_measurements(path, 2, 4000);
    KernelWorkData work_data(job);
    const auto outcome = import_f10k::do_analysis(job, work_data);
    ASSERT_TRUE(outcome.ok()) << outcome.message();
    // The level must match exactly, although the samples were rounded to 16 bits on the way
    // through the file.
    EXPECT_EQ(outcome.value().levels_of("analysis_10k")->signal[50], level_of(0.42 * 3999 * 0.25 * 2.0 / 4000));
    EXPECT_EQ(*work_data.current_filepath, path);
}

TEST(KernelDoAnalysis, ReaderFailuresAreThrown) {
    AnalysisJob job = medium_wave_job("f10k");
    job.measurement_list = {{Chunk{"/nonexistent/recording.wav", 0, 4000}}};
    KernelWorkData work_data(job);
    // A recording that cannot be opened throws, unlike a wrong length, which comes back as a
    // failed outcome.
    EXPECT_THROW(import_f10k::do_analysis(job, work_data), std::exception);
}

}  // namespace
}  // namespace brellix
