// Whole imports of generated recordings: two recording blocks with a gap, carriers
// at known levels and a known clock error, through start, polling and the data
// file, loaded back by the data model; then cancel and a failing worker.

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sys/resource.h>

#include "analysis/import_output_file.h"
#include "analysis/import_read_ahead.h"
#include "import_test_support.h"
#include "model/data_loader.h"
#include "platform/helpers.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"
#include "recording/sdr_wav_header.h"
#include "support/child_process.h"
#include "support/scoped_time_zone.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kRate = 128000;
constexpr std::int64_t kCentre = 1000000;
constexpr double kClockError = 3e-6;
constexpr std::int64_t kFftFrames = kRate / 50;  // the "f10k" bins of 50 Hz

struct Carrier {
    double khz;
    double amplitude;
};
// On the 10 kHz raster at their own levels, and a carrier on every 9 kHz channel of
// the band (990 kHz lies on both rasters).
const std::vector<Carrier> kTenKhzCarriers = {{950, 0.05}, {1000, 0.1}, {1030, 0.01}, {1050, 0.002}};
constexpr double kNineKhzAmplitude = 0.02;

UtcTime at(const char* text) { return string_to_date(text); }

class ImportOfTwoBlocks : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<test::TempDir>();
        BandRecording spec;
        spec.sampling_rate_hz = kRate;
        spec.center_frequency_hz = kCentre;
        spec.clock_error = kClockError;
        spec.noise_rms = 1e-4;
        for (const Carrier& c : kTenKhzCarriers) spec.carriers.push_back({c.khz * 1000, c.amplitude, 0.3});
        for (int khz = 954; khz <= 1053; khz += 9)
            spec.carriers.push_back({khz * 1000.0, kNineKhzAmplitude, 0.01 * khz});
        // Block one: 40 s from 10:00:00. Block two, 10 s later: two recordings of 20 s.
        spec.start = at("2024-01-31 10:00:00.0");
        const BandRecordingPart parts[] = {{"a.wav", 0, 40}, {"b1.wav", 50, 20}, {"b2.wav", 70, 20}};
        write_band_recording_parts(folder_->path(), spec, parts);
    }
    static void TearDownTestSuite() { folder_.reset(); }

    void TearDown() override {
        for (const auto& item : fs::directory_iterator(folder_->path()))
            if (item.path().extension() != ".wav") fs::remove(item.path());
    }

    static nlohmann::ordered_json parameters(const char* calibration = "OFF") {
        auto p = test::import_parameters("f10k", folder_->path().string());
        p["time_interval_ms"] = 2500;
        p["calibration_method"] = calibration;
        p["calibration_reference1_hz"] = 1000000;
        p["calibration_reference2_hz"] = 1050000;
        return p;
    }

    // Runs an import to its end and loads its data file.
    std::shared_ptr<DataContainer> import(nlohmann::ordered_json p, std::string* path = nullptr) {
        Generator generator(std::move(p), 0);
        const Status started = start_and_wait(generator);
        EXPECT_TRUE(started.ok()) << started.message();
        if (!started) return nullptr;
        EXPECT_EQ(generator.recording_blocks().size(), 2u);
        const PollResult result = test::poll_to_end(generator);
        EXPECT_EQ(result.tag(), "DONE") << result.text;
        EXPECT_FALSE(result.warning.has_value());
        EXPECT_FALSE(generator.is_busy());
        EXPECT_EQ(generator.worker_count(), 0u);
        if (path) *path = result.data_file_path;
        DataLoader loader;
        auto loaded = loader.load_file(result.data_file_path, false);
        EXPECT_TRUE(loaded.ok()) << loaded.message();
        return loaded ? loaded.value() : nullptr;
    }

    // Files in the folder beside the recordings.
    static std::size_t non_recordings() {
        std::size_t count = 0;
        for (const auto& item : fs::directory_iterator(folder_->path())) count += item.path().extension() != ".wav";
        return count;
    }

    static std::unique_ptr<test::TempDir> folder_;
};

std::unique_ptr<test::TempDir> ImportOfTwoBlocks::folder_;

TEST_F(ImportOfTwoBlocks, LevelsGapAndTheTextOfTheDataFile) {
    std::string path;
    const auto dc = import(parameters(), &path);
    ASSERT_TRUE(dc);
    EXPECT_EQ(path, (folder_->path() / "2024-01-31_f10k.brx").string());

    // The text: one line of ASCII in the writer's own form, members in their order.
    const std::string text = test::read_file(path);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; }));
    const nlohmann::ordered_json parsed = parse_json_text(text);
    EXPECT_EQ(json_text(parsed), text);
    std::vector<std::string> keys;
    for (const auto& [key, value] : parsed.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "quarvel_version", "analysis_list", "general", "calibration",
                                              "file_list", "averages", "analysis_10k"}));
    keys.clear();
    for (const auto& [key, value] : parsed["general"].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"import_path", "source_file_format", "qth_name", "sampling_rate_hz",
                                              "center_frequency_hz", "num_iq_channels", "calibration_method",
                                              "calibration_version", "have_calibration", "num_gaps"}));
    EXPECT_EQ(parsed["file_list"].dump(),
              R"([{"name":"a.wav","date":"2024-01-31 10:00:00.000000","num_frames":5120000,"time_gap_seconds":0},)"
              R"({"name":"b1.wav","date":"2024-01-31 10:00:50.000000","num_frames":2560000,"time_gap_seconds":10.0},)"
              R"({"name":"b2.wav","date":"2024-01-31 10:01:10.000000","num_frames":2560000,"time_gap_seconds":0.0},)"
              R"({"name":null,"date":"2024-01-31 10:01:30.000000","num_frames":0}])");

    // Rows: 2.5 s apart in each block, the first row after the gap marked.
    EXPECT_EQ(dc->num_gaps, 1);
    const AnalysisInfo10K& a = dc->analysis_10k;
    ASSERT_EQ(a.data.size(), 30u);
    EXPECT_EQ(date_to_string(a.data[0].date), "2024-01-31 10:00:02.500000");
    EXPECT_EQ(date_to_string(a.data[14].date), "2024-01-31 10:00:37.500000");
    EXPECT_EQ(date_to_string(a.data[15].date), "2024-01-31 10:00:52.500000");
    EXPECT_EQ(date_to_string(a.data[29].date), "2024-01-31 10:01:27.500000");
    for (std::size_t i = 0; i < a.data.size(); ++i) EXPECT_EQ(a.data[i].new_block, i == 15) << i;
    EXPECT_EQ(dc->averages.size(), 30u);

    // Every carrier at its level in every row, within 0.1 dB.
    std::vector<Carrier> expected = kTenKhzCarriers;
    expected.push_back({990, kNineKhzAmplitude});
    const auto& channels = *a.frequency_list_khz;
    for (const Carrier& c : expected) {
        const auto channel =
            static_cast<std::size_t>(std::find(channels.begin(), channels.end(), static_cast<std::int64_t>(c.khz)) -
                                     channels.begin());
        ASSERT_LT(channel, channels.size());
        const double level = band_carrier_level_db(c.amplitude, kFftFrames);
        for (const AnalysisData& row : a.data) EXPECT_NEAR(row.signal[channel], level, 0.1) << c.khz;
    }
}

TEST_F(ImportOfTwoBlocks, KnownReferencesRecoverTheClockError) {
    for (const char* method : {"Known_1", "Known_2"}) {
        const auto dc = import(parameters(method));
        ASSERT_TRUE(dc);
        ASSERT_TRUE(dc->have_calibration);
        const auto& points = dc->calibration.data;
        // A regular point and an end-of-block point in each block, in date order.
        ASSERT_EQ(points.size(), 4u) << method;
        for (std::size_t i = 1; i < points.size(); ++i) EXPECT_LT(points[i - 1].date, points[i].date);
        EXPECT_EQ(date_to_string(points[1].date), "2024-01-31 10:00:38.976000");
        for (const CalibrationData& p : points) {
            for (double f : {950000.0, 1000000.0, 1050000.0})
                EXPECT_NEAR(p.deviation_absolute + p.deviation_linear * f / 1e6, f * kClockError, 0.05) << method;
            if (std::string_view(method) == "Known_1") {
                EXPECT_NEAR(p.deviation_linear, 3.0, 0.05);
            }
        }
    }
}

TEST_F(ImportOfTwoBlocks, PassiveCalibrationFromTheNineKilohertzCarriers) {
    const auto dc = import(parameters("Passive"));
    ASSERT_TRUE(dc);
    ASSERT_EQ(dc->calibration.data.size(), 4u);
    // Peak bins of about 1 Hz over a band of 100 kHz: the line is good near its middle.
    for (const CalibrationData& p : dc->calibration.data)
        EXPECT_NEAR(p.deviation_absolute + p.deviation_linear, 1e6 * kClockError, 0.5);
}

class RecordingExporter : public ImageExporter {
public:
    Status start(const std::string& data_file_path, const std::string& title, const std::string& qth) override {
        calls.push_back({data_file_path, title, qth});
        return failed("Error: No write access to " + data_file_path);
    }
    std::vector<std::vector<std::string>> calls;
};

TEST_F(ImportOfTwoBlocks, AFailedReportImageIsOnlyAWarning) {
    auto exporter = std::make_shared<RecordingExporter>();
    auto p = parameters();
    p["title"] = "Night of the 31st";
    p["qth_name"] = "Home";
    Generator generator(p, 2, exporter);
    ASSERT_TRUE(start_and_wait(generator).ok());
    const PollResult result = test::poll_to_end(generator);
    ASSERT_EQ(result.tag(), "DONE");
    ASSERT_TRUE(result.warning.has_value());
    EXPECT_EQ(*result.warning, "Error: No write access to " + result.data_file_path);
    EXPECT_EQ(exporter->calls, (std::vector<std::vector<std::string>>{{result.data_file_path, "Night of the 31st", "Home"}}));
    EXPECT_TRUE(DataLoader().load_file(result.data_file_path, false).ok());
}

TEST_F(ImportOfTwoBlocks, CancelStopsEveryWorkerAndRemovesTheTemporaryFile) {
    Generator generator(parameters("Passive"), 0);
    ASSERT_TRUE(start_and_wait(generator).ok());
    const std::string path = generator.data_file_path();
    // The running import holds only its temporary file: a crash or kill now never
    // leaves an incomplete file under the data file's name.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
    EXPECT_EQ(non_recordings(), 1u);
    generator.poll_result();
    generator.cancel();
    EXPECT_FALSE(generator.is_busy());
    EXPECT_EQ(generator.worker_count(), 0u);
    EXPECT_EQ(generator.workers_left_running(), 0u);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(non_recordings(), 0u);
    EXPECT_EQ(generator.poll_result().tag(), "QUITTING");
    generator.cancel();  // twice is harmless
    EXPECT_EQ(generator.poll_result().tag(), "QUITTING");
}

TEST(ImportOfManyRecordings, TheWorkersOfTheMachineStayWithinALowOpenFileLimit) {
    // 300 recordings of a second each, imported by one worker per processor with
    // 64 open files allowed at most.
    test::TempDir dir;
    const UtcTime start = at("2024-01-31 20:00:00.0");
    BandRecording spec;  // a carrier without noise: quick to write
    spec.sampling_rate_hz = 48000;
    spec.center_frequency_hz = 1000000;
    spec.frames = 48000;
    spec.carriers = {{1000000.0, 0.01, 0.0}};
    spec.noise_rms = 0.0;
    for (int i = 0; i < 300; ++i) {
        spec.start = start + std::chrono::seconds(i);
        write_band_recording(dir / ("part_" + std::to_string(1000 + i) + ".wav"), spec);
    }
    const int code = test::run_forked([&] {
        const rlimit limit{64, 64};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return 10;
        // What the window holds open besides (its display connection, fonts, pipes).
        for (int i = 0; i < 20; ++i)
            if (::open("/dev/null", O_RDONLY | O_CLOEXEC) < 0) return 13;
        auto p = test::import_parameters("f10k", dir.path().string());
        p["time_interval_ms"] = 2500;
        Generator generator(p, 0);
        if (const Status started = generator.start(); !started) {
            std::fprintf(stderr, "%s\n", started.message().c_str());
            return 11;
        }
        const PollResult result = test::poll_to_end(generator);
        if (result.state != PollState::DONE) std::fprintf(stderr, "%s\n", result.text.c_str());
        return result.state == PollState::DONE ? 0 : 12;
    });
    EXPECT_EQ(code, 0);
}

TEST(ReadAhead, TheOpenFileLimitIsSharedByTheWorkers) {
    // 32 files kept for the program (more when many are open already), 2 read by
    // each worker, the rest shared for the hints.
    EXPECT_EQ(read_ahead_files_per_worker(16, {1024, 10}), ReadAhead::kMaxOpenFiles);
    EXPECT_EQ(read_ahead_files_per_worker(16, {64, 10}), 0u);
    EXPECT_EQ(read_ahead_files_per_worker(4, {64, 10}), 4u);
    EXPECT_EQ(read_ahead_files_per_worker(8, {64, 10}), 2u);
    EXPECT_EQ(read_ahead_files_per_worker(8, {64, 30}), 0u);
    EXPECT_EQ(read_ahead_files_per_worker(0, {20, 0}), 0u);
    EXPECT_EQ(workers_within_file_limit(16, {64, 10}), 16u);
    EXPECT_EQ(workers_within_file_limit(16, {64, 40}), 4u);
    EXPECT_EQ(workers_within_file_limit(16, {40, 0}), 4u);
    EXPECT_EQ(workers_within_file_limit(16, {10, 0}), 1u);
    EXPECT_EQ(workers_within_file_limit(0, {1024, 0}), 1u);
    const OpenFiles mine = open_files_of_this_process();
    EXPECT_GT(mine.limit, 0u);
    EXPECT_GE(mine.open_now, 3u);
}

TEST(ReadAhead, KeepsAFixedNumberOfRecordingsOpen) {
    test::TempDir dir;
    std::vector<Measurement> measurements(1);
    for (int i = 0; i < 10; ++i) {
        const fs::path path = dir / ("r" + std::to_string(i) + ".wav");
        test::write_quiet_recording(path, at("2024-01-31 20:00:00.0"), 1);
        measurements[0].push_back(Chunk{path.string(), 0, 100});
    }
    ReadAhead read_ahead;
    read_ahead.announce("SDR Console", measurements);
    EXPECT_EQ(read_ahead.open_files(), ReadAhead::kMaxOpenFiles);
    ReadAhead none(0);
    none.announce("SDR Console", measurements);
    EXPECT_EQ(none.open_files(), 0u);
}

// Imports the recording at `before` / `name`, moves the folder `before` with the
// recording and the data file to `after`, and loads the data file there.
void import_move_and_load(const fs::path& before, const fs::path& after, const std::string& name,
                          const nlohmann::ordered_json& advanced_settings) {
    auto p = test::import_parameters("f10k", (before / name).string());
    p["time_interval_ms"] = 2500;
    p["advanced_settings"] = advanced_settings;
    Generator generator(p, 2);
    ASSERT_TRUE(generator.start().ok());
    const PollResult result = test::poll_to_end(generator);
    ASSERT_EQ(result.tag(), "DONE") << result.text;

    fs::create_directories(after.parent_path());
    fs::rename(before, after);
    const fs::path data_file = after / fs::path(result.data_file_path).filename();
    DataLoader loader;
    const auto loaded = loader.load_file(data_file.string(), false);
    ASSERT_TRUE(loaded.ok()) << loaded.message();
    const FileInfo& recording = loaded.value()->file_list.front();
    EXPECT_TRUE(recording.accessible);
    EXPECT_EQ(recording.path, (after / name).string());
}

double test_sample(std::int64_t frame, int channel) { return ((frame * 7919 + channel * 104729) % 201) - 100.0; }

TEST(ImportThenMove, RecordingsNamedWithTheirTimeAreFoundEastOfUtc) {
    // The recording's time is in its name, read as UTC by the import; the computer
    // runs two hours east of UTC.
    const test::ScopedTimeZone zone("XXX-2");
    test::TempDir dir;
    const fs::path before = dir / "night";
    fs::create_directories(before);
    const std::string name = "iq_pcm16_cf1000000_sr48000_dt20240131-220000.raw";
    test::write_samples_file(before / name, "", "PCM_16", 2, 48000 * 25, test_sample);
    import_move_and_load(before, dir / "moved", name, default_import_header_settings());
}

TEST(ImportThenMove, RecordingsNamedInLocalTimeInADateFolderAreFoundEastOfUtc) {
    // SDR# names the clock time of the start, its folder the date; the import reads
    // them as local time, two hours east of UTC.
    const test::ScopedTimeZone zone("XXX-2");
    test::TempDir dir;
    const fs::path before = dir / "night" / "2024_01_15";
    fs::create_directories(before);
    const std::string name = "22-00-00_1000000hz.wav";
    test::WavSpec wav;
    wav.frames = 48000 * 25;
    wav.sample = test_sample;
    test::write_wav(before / name, wav);
    import_move_and_load(before, dir / "moved" / "2024_01_15", name, {{"sdrsharp_filenametime_mode", "LOCAL"}});
}

TEST(ImportFailure, AWorkerThatFailsEndsTheImportWithItsCrashReport) {
    test::TempDir dir;
    // Ten hours of silence (a sparse file), cut short once the import runs.
    const fs::path recording = dir / "night.wav";
    test::WavSpec wav;
    wav.sampling_rate_hz = 48000;
    wav.frames = 48000LL * 36000;
    wav.sparse_samples = true;
    wav.chunks = {test::sdr_console_auxi(1000000, 48000, at("2024-01-31 20:00:00.0"))};
    const test::WrittenWav written = test::write_wav(recording, wav);
    Generator generator(test::import_parameters("f10k", dir.path().string()), 1);
    ASSERT_TRUE(start_and_wait(generator).ok());
    fs::resize_file(recording, static_cast<std::uintmax_t>(written.data_start_pos + 4 * 48000 * 60));

    const PollResult result = test::poll_to_end(generator);
    ASSERT_EQ(result.tag(), "ERROR");
    EXPECT_FALSE(result.start_refused);
    EXPECT_TRUE(result.text.starts_with("Crash in process _worker_func\n")) << result.text;
    EXPECT_TRUE(result.text.ends_with("\n"));
    // The user learns which recording failed, and where.
    EXPECT_NE(result.text.find("Exception: "), std::string::npos) << result.text;
    EXPECT_NE(result.text.find(" in " + recording.string() + " at byte "), std::string::npos) << result.text;
    EXPECT_FALSE(generator.is_busy());
    EXPECT_EQ(generator.worker_count(), 0u);
    EXPECT_FALSE(fs::exists(generator.data_file_path()));
}

}  // namespace
}  // namespace brellix
