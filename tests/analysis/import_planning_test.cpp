// The arithmetic of an import's planning: block alignment, the frequency grid, the
// data file name, the snippets of analysis and calibration jobs, and the dealing of
// jobs to the workers.

#include <gtest/gtest.h>

#include <filesystem>

#include "analysis/import_constants.h"
#include "analysis/import_file_set.h"
#include "analysis/import_frequency_grid.h"
#include "analysis/import_job_planning.h"
#include "analysis/import_output_file.h"
#include "platform/helpers.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

// The duration is a division of whole numbers, so part seconds are dropped: 3000000 frames at 2
// MHz count as 1 s, and 1000 frames as 0 s. Tests that need an exact end set the duration
// themselves. A path without a slash is its own name, because npos + 1 wraps to 0.
RecordingEntry entry(std::string path, UtcTime date, std::int64_t rate, std::int64_t frames) {
    RecordingEntry e;
    e.path = std::move(path);
    e.name = e.path.substr(e.path.rfind('/') + 1);
    e.date = date;
    e.sampling_rate_hz = rate;
    e.center_frequency_hz = 1000000;
    e.num_frames = frames;
    e.duration_seconds = static_cast<double>(frames / rate);
    e.file_format = "SDR Console";
    return e;
}

UtcTime at(const char* text) { return string_to_date(text); }

// Rows of 7.5 s at 120 measurements a minute make 7.5 × 2 = 15 snippets per row, and 50 Hz bins at
// 2 MHz make 40000 frames per snippet. Most expected numbers in the job tests rest on these two
// results.
ImportSettings f10k_settings() {
    ImportSettings s;
    s.command = s.analysis_name = "f10k";
    s.time_interval_ms = 7500;
    s.measurements_per_minute = 120;
    s.fft_resolution_hz = 50;
    s.dbw_width_multiplier = std::int64_t{3};
    s.noise_bandwidth_khz = 3;
    s.khz_per_channel = 10;
    s.calibration_method = "OFF";
    s.calibration_interval_minutes = 5;
    s.calibration_measurements_per_interval = 2;
    s.calibration_reference1_hz = 460000;
    s.calibration_reference2_hz = 1766400;
    return s;
}

// A refusal is reported here, but the value is read all the same, so this suits only settings that
// the grid accepts. Refusals are tested on frequency_grid directly.
FrequencyGrid grid_of(const ImportSettings& s, std::int64_t rate, std::int64_t centre) {
    auto grid = frequency_grid({s.analysis_name, rate, centre, s.fft_resolution_hz, s.khz_per_channel,
                                s.calibration_method});
    EXPECT_TRUE(grid.ok()) << grid.message();
    return grid.value();
}

TEST(ImportPlanning, BlockTimesAlignToMinutesPlusWholeIntervals) {
    struct Case {
        const char* start;
        const char* end;
        // The first multiple of the interval within the minute that lies more than half an
        // interval after the start. With a start at 3.750 s, the point at 7.5 s is exactly half an
        // interval away, so the block begins at 15 s.
        const char* time_start;
        const char* time_end;
        // Frames from the start of the block to half an interval before the first row, plus one.
        // In the first case 7.5 - 3.75 = 3.75 s, which is 0.5 s after the start at 3.25 s: 0.5 ×
        // 2000000 + 1 = 1000001.
        std::int64_t frame_offset_initial;
    } cases[] = {
        {"2024-01-31 10:00:03.250000", "2024-01-31 11:00:03.250000", "2024-01-31 10:00:07.500000",
         "2024-01-31 11:00:00.000000", 1000001},
        {"2024-01-31 10:00:00.000000", "2024-01-31 11:00:00.000000", "2024-01-31 10:00:07.500000",
         "2024-01-31 11:00:00.000000", 7500001},
        // Just after a grid point: the next one, 3.751 s after the start at the earliest.
        {"2024-01-31 10:00:03.749000", "2024-01-31 10:10:00.000000", "2024-01-31 10:00:07.500000",
         "2024-01-31 10:10:00.000000", 2001},
        {"2024-01-31 10:00:03.750000", "2024-01-31 10:09:59.999999", "2024-01-31 10:00:15.000000",
         "2024-01-31 10:09:52.500000", 15000001},
    };
    for (const Case& c : cases) {
        RecordingEntry e = entry("/rec/a.wav", at(c.start), 2000000, 0);
        // The entry has no frames, so its own duration would be 0. The end of the block is given
        // through the duration alone, which lets a case end at a fraction of a second.
        e.duration_seconds = seconds_between(at(c.start), at(c.end));
        const RecordingEntry block[] = {e};
        const BlockTiming timing = align_block_times(block, 7500);
        EXPECT_EQ(date_to_string(timing.time_start), c.time_start) << c.start;
        EXPECT_EQ(date_to_string(timing.time_end), c.time_end) << c.start;
        EXPECT_EQ(timing.frame_offset_initial, c.frame_offset_initial) << c.start;
        EXPECT_EQ(timing.time_step, Microseconds(7500000));
    }
}

TEST(ImportPlanning, FrequencyGridOfTheWorkedExamples) {
    struct Case {
        const char* method;
        std::int64_t rate, centre;
        double resolution;
        std::int64_t khz_per_channel;
        // Compared below with the band start and with the first and last usable frequency, all in
        // Hz. For 192 kHz around 1 MHz the band starts at 1000000 - 96000 = 904000; the usable
        // part begins 11 kHz above that and ends 10 kHz below the upper edge of 1096000.
        std::int64_t S, U, L;
        // A fit holds the first and last channel in kHz, the number of channels, and the bins of
        // both ends counted from the band start. For 920 to 1080 kHz in steps of 10 that is 17
        // channels, from bin (920000 - 904000) / 50 = 320 to 3520. It stays empty for a raster
        // that the method does not use.
        std::optional<RasterFit> r10, r9, fm, sw;
    } cases[] = {
        {"f10k", 2000000, 1000000, 50, 10, 0, 11000, 1990000, RasterFit{{500, 1710}, 122, 10000, 34200},
         RasterFit{{531, 1701}, 131, 10620, 34020}, {}, {}},
        {"f10k", 192000, 1000000, 50, 10, 904000, 915000, 1086000, RasterFit{{920, 1080}, 17, 320, 3520},
         RasterFit{{918, 1080}, 19, 280, 3520}, {}, {}},
        {"ffm", 2400000, 98000000, 10000, 100, 96800000, 97400000, 98700000, {}, {},
         RasterFit{{97400, 98700}, 14, 60, 190}, {}},
        {"f5k", 2000000, 1000000, 100, 5, 0, 11000, 1990000, {}, {}, {}, RasterFit{{15, 1990}, 396, 150, 19900}},
        // Below half the rate: the usable band starts at 10 kHz.
        {"f5k", 2000000, 500000, 100, 5, -500000, 10000, 1490000, {}, {}, {},
         RasterFit{{10, 1490}, 297, 5100, 19900}},
        // An odd rate: the band edges are truncated toward zero.
        {"f10k", 192001, 1000000, 50, 10, 903999, 914000, 1086000, RasterFit{{920, 1080}, 17, 320, 3520},
         RasterFit{{918, 1080}, 19, 280, 3520}, {}, {}},
        {"f10k", 96000, 600000, 50, 10, 552000, 563000, 638000, RasterFit{{570, 630}, 7, 360, 1560},
         RasterFit{{567, 630}, 8, 300, 1560}, {}, {}},
    };
    for (const Case& c : cases) {
        const auto grid = frequency_grid({c.method, c.rate, c.centre, c.resolution, c.khz_per_channel, "OFF"});
        ASSERT_TRUE(grid.ok()) << grid.message();
        const FrequencyGrid& g = grid.value();
        EXPECT_EQ(g.fft_frequency_start_hz, c.S) << c.method << " " << c.rate;
        EXPECT_EQ(g.fft_first_full_usable_khz_hz, c.U) << c.method << " " << c.rate;
        EXPECT_EQ(g.fft_last_full_usable_khz_hz, c.L) << c.method << " " << c.rate;
        EXPECT_EQ(g.raster_10k, c.r10) << c.method << " " << c.rate;
        EXPECT_EQ(g.raster_9k, c.r9) << c.method << " " << c.rate;
        EXPECT_EQ(g.raster_fm, c.fm) << c.method << " " << c.rate;
        EXPECT_EQ(g.raster_sw, c.sw) << c.method << " " << c.rate;
    }
}

TEST(ImportPlanning, FrequencyGridRefusals) {
    struct Case {
        const char* method;
        std::int64_t rate, centre;
        double resolution;
        std::int64_t khz_per_channel;
        const char* calibration;
        // The MHz in a message are the limits of the usable range, not of the band: 5 MHz at a
        // rate of 2 MHz covers 4 to 6 MHz and is reported as 4.011-5.990. In the last case the
        // range from 1000 to 1005 kHz still holds the 10 kHz channel 1000, but falls between 999
        // and 1008 on the 9 kHz raster.
        const char* message;  // empty: accepted
    } cases[] = {
        {"f10k", 2000000, 5000000, 50, 10, "OFF",
         "Error: Medium Wave not in frequency range of recording (4.011-5.990 MHz)"},
        {"f9k", 400000, 300000, 500, 10, "OFF",
         "Error: Medium Wave not in frequency range of recording (0.111-0.490 MHz)"},
        // Nine 9 kHz channels (963 to 1035 kHz) are too few for passive calibration, ten are enough.
        {"f10k", 100000, 1000000, 50, 10, "Passive",
         "Error: Available bandwidth is too small to support passive calibration"},
        {"f10k", 110000, 1000000, 50, 10, "Passive", ""},
        {"f10k", 100000, 1000000, 50, 10, "Known_1", ""},
        {"f5k", 2000000, 1000000, 100, 5, "Passive", "Error: Passive calibration needs a medium wave import method"},
        // A band the raster does not reach.
        {"ffm", 2400000, 50000000, 10000, 100, "OFF",
         "Error: No channel of the FM raster lies in the usable frequency range of the recording (49.400-50.700 MHz)"},
        {"f10k", 26000, 1002500, 50, 10, "OFF",
         "Error: No channel of the 9 kHz raster lies in the usable frequency range of the recording (1.000-1.005 MHz)"},
    };
    for (const Case& c : cases) {
        const auto grid = frequency_grid({c.method, c.rate, c.centre, c.resolution, c.khz_per_channel, c.calibration});
        // An accepted case prints the refusal it got by mistake; comparing messages would show the
        // text but not that the grid was refused.
        if (std::string_view(c.message).empty())
            EXPECT_TRUE(grid.ok()) << c.method << " " << c.rate << ": " << grid.message();
        else
            EXPECT_EQ(grid.message(), c.message) << c.method << " " << c.rate;
    }
}

// The numbers are those of the 192 kHz case among the worked examples, now read back through their
// keys. Rasters without a fit leave no key at all, so a reader of the parameters must test for the
// key before using it.
TEST(ImportPlanning, GridKeysGoIntoTheParameterSet) {
    nlohmann::ordered_json parameters = DefaultParameters()["f10k"];
    store_frequency_grid(grid_of(f10k_settings(), 192000, 1000000), parameters);
    EXPECT_EQ(parameters["fft_frequency_start_hz"], 904000);
    EXPECT_EQ(parameters["frequency_range_10k_khz"].dump(), R"({"first":920,"last":1080})");
    EXPECT_EQ(parameters["num_channels_9k"], 19);
    EXPECT_EQ(parameters["fft_last_slot_9k"], 3520);
    EXPECT_FALSE(parameters.contains("num_channels_sw"));
    EXPECT_FALSE(parameters.contains("num_channels_fm"));
}

TEST(ImportPlanning, DataFileNames) {
    test::TempDir dir;
    const std::string rec = (dir / "band_0115.wav").string();
    const UtcTime end = at("2024-01-16 00:30:00.000000");
    struct Case {
        // With one recording, the name comes from that recording without its last extension, so
        // "rec.2024.wav" keeps ".2024". With several it is the date of the end time, here the
        // 16th. An underscore goes before the suffix unless it starts with one, and a taken name
        // gets _1, then _2.
        std::string first;
        std::size_t count;
        std::string suffix;
        std::vector<std::string> existing;
        std::string expected;
    } cases[] = {
        {rec, 1, "", {}, "band_0115_f10k.brx"},
        {rec, 1, "night", {}, "band_0115_f10k_night.brx"},
        {rec, 1, "_night", {"band_0115_f10k_night.brx"}, "band_0115_f10k_night_1.brx"},
        {rec, 1, "_", {}, "band_0115_f10k_.brx"},
        {(dir / "rec.2024.wav").string(), 1, "", {}, "rec.2024_f10k.brx"},
        {rec, 3, "", {}, "2024-01-16_f10k.brx"},
        {rec, 3, "", {"2024-01-16_f10k.brx", "2024-01-16_f10k_1.brx"}, "2024-01-16_f10k_2.brx"},
    };
    for (const Case& c : cases) {
        // The taken names exist only for the length of their case; left in place, they would push
        // the next case on to a higher number. The recordings themselves are never written, as the
        // name is worked out from the path alone.
        for (const auto& name : c.existing) test::write_file(dir / name, "{}");
        EXPECT_EQ(free_data_file_path({c.first, c.count, end, "f10k", c.suffix}), (dir / c.expected).string());
        for (const auto& name : c.existing) std::filesystem::remove(dir / name);
    }
    // A folder of that name is not a taken file name.
    std::filesystem::create_directory(dir / "band_0115_f10k.brx");
    EXPECT_EQ(free_data_file_path({rec, 1, end, "f10k", ""}), (dir / "band_0115_f10k.brx").string());
    // A recording without folder part: the name is relative too.
    EXPECT_EQ(free_data_file_path({"no_such_recording.wav", 1, end, "f9k", ""}), "no_such_recording_f9k.brx");
}

TEST(ImportPlanning, ALinkAtTheNameTakesItEvenWhenItLeadsNowhere) {
    test::TempDir dir;
    const std::string rec = (dir / "band.wav").string();
    // The target does not exist, and std::filesystem::exists follows links, so a plain test for
    // existence would call this name free. The search has to look at the link itself.
    std::filesystem::create_symlink(dir / "gone.brx", dir / "band_f10k.brx");
    EXPECT_EQ(free_data_file_path({rec, 1, UtcTime{}, "f10k", ""}), (dir / "band_f10k_1.brx").string());
}

TEST(ImportPlanning, AFileSuffixWithAPathSeparatorIsRefused) {
    // Dots are allowed, even "..", because without a separator they are only characters within a
    // file name and cannot lead to another folder.
    for (const char* suffix : {"", "night", "_2024-01-31", "..", "a.b"}) EXPECT_TRUE(check_file_suffix(suffix).ok()) << suffix;
    for (const char* suffix : {"/../../etc/x", "a/b", "a\\b", "/"})
        EXPECT_EQ(check_file_suffix(suffix).message(),
                  std::string("Error: The file suffix must not contain a path separator: ") + suffix);
    // The length is given because a view made from the bare literal would end at the zero byte and
    // test only "a". A zero byte is refused like a separator.
    EXPECT_FALSE(check_file_suffix(std::string_view("a\0b", 3)).ok());
}

TEST(ImportPlanning, TheTestWriteNeverPutsAFileUnderTheName) {
    test::TempDir dir;
    const std::string path = (dir / "x_f10k.brx").string();
    {
        // The result holds a temporary file in place of the data file, and lives only to the end
        // of this block. The empty folder checked after it shows that dropping the result removes
        // the temporary file.
        auto written = test_write_data_file(path, dir.path().string(), "/rec");
        ASSERT_TRUE(written.ok()) << written.message();
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(written.value()->target(), path);
        EXPECT_TRUE(std::filesystem::exists(written.value()->temporary_path()));
    }
    // An import that ends without its data file leaves nothing.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

    // A folder in the way is told as such: the folder it stands in may be written.
    const std::string blocked = (dir / "blocked.brx").string();
    std::filesystem::create_directory(blocked);
    // Two plain strings make a JSON array, and the import path text shows it as a bracketed list
    // with single quotes, as the refusal below expects.
    const nlohmann::ordered_json list = {"/rec/a.wav", "/rec/b.wav"};
    const std::string refusal = "Error: No write access to /rec\nImport path: ['/rec/a.wav', '/rec/b.wav']";
    EXPECT_EQ(test_write_data_file(blocked, dir.path().string(), "x").message(),
              "Error: A folder is in the way of the data file " + blocked + "\nImport path: x");
    // The parent folder "missing" does not exist, so no temporary file can be made there. The
    // message names the folder passed as second argument, not the parent of the data file.
    EXPECT_EQ(test_write_data_file((dir / "missing" / "y.brx").string(), "/rec", import_path_text(list)).message(),
              refusal);
}

TEST(ImportPlanning, TheDataFileNeverReplacesOneThatTookItsNameMeanwhile) {
    test::TempDir dir;
    const OutputNameInputs inputs{(dir / "x.wav").string(), 1, UtcTime{}, "f10k", ""};
    const std::string chosen = free_data_file_path(inputs);
    auto written = test_write_data_file(chosen, dir.path().string(), "/rec");
    ASSERT_TRUE(written.ok());
    // Goes to the temporary file, so the chosen name is still free for the other import to take.
    written.value()->write("second");
    // An import beside this one finished first under the same name.
    test::write_file(chosen, "first");
    // The commit gets the naming inputs again because the name chosen earlier may be gone by now:
    // it moves on to _1 and returns the path really used, which callers must take over. The two
    // entries counted at the end show that no temporary file stays behind.
    EXPECT_EQ(commit_data_file(*written.value(), inputs), (dir / "x_f10k_1.brx").string());
    EXPECT_EQ(test::read_file(chosen), "first");
    EXPECT_EQ(test::read_file(dir / "x_f10k_1.brx"), "second");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

// Plans jobs for recordings at 2 MHz around 1 MHz, a band from 0 to 2 MHz in which bin numbers are
// simply frequency / resolution. Tests change the settings or the grid first and then call
// context(), which is built anew each time and so carries the changes to the planner.
class AnalysisJobs : public ::testing::Test {
protected:
    static constexpr std::int64_t rate = 2000000;
    // Must stay above the grid: members are initialised in the order of their declaration, and the
    // grid is computed from these settings.
    ImportSettings settings = f10k_settings();
    FrequencyGrid grid = grid_of(settings, rate, 1000000);
    PlanContext context() const { return PlanContext{settings, grid, "SDR Console", rate, 1000000}; }

    // One block of recordings of the given frame counts, starting at 10:00:00.
    std::vector<RecordingEntry> block(std::vector<std::int64_t> frames) {
        std::vector<RecordingEntry> list;
        UtcTime date = at("2024-01-31 10:00:00.000000");
        for (std::size_t i = 0; i < frames.size(); ++i) {
            list.push_back(entry("/rec/r" + std::to_string(i) + ".wav", date, rate, frames[i]));
            // At 2 MHz two frames last one microsecond, so each recording starts where the one
            // before ends and no gap splits the block. The halving ties this helper to that rate
            // and to even frame counts.
            date += Microseconds(frames[i] / 2);
        }
        form_recording_blocks(list);
        return list;
    }
};

TEST_F(AnalysisJobs, SnippetsOfTheDefaultsAt2MHz) {
    const auto list = block({rate * 3600});
    const BlockTiming timing = align_block_times(list, 7500);
    const auto jobs = create_analysis_jobs(context(), list, false, timing);
    ASSERT_TRUE(jobs.ok()) << jobs.message();
    // 10:00:07.5 ... 10:59:52.5; 11:00:00 itself gets no row.
    ASSERT_EQ(jobs.value().size(), 479u);
    // Row 2 is 2 × 7.5 s after the first row at 10:00:07.5. Its frames follow from the 50 Hz bins:
    // 2000000 / 50 = 40000 frames, 1000 / 50 = 20 bins per kHz, and a scale of 2 / 40000 =
    // 0.00005.
    const AnalysisJob& row2 = jobs.value()[2];
    EXPECT_EQ(row2.index, 2);
    EXPECT_EQ(date_to_string(row2.date), "2024-01-31 10:00:22.500000");
    EXPECT_EQ(row2.fft_frames, 40000);
    EXPECT_EQ(row2.fft_measurements_per_khz, 20);
    EXPECT_DOUBLE_EQ(row2.scale_factor, 0.00005);
    ASSERT_EQ(row2.measurement_list.size(), 15u);
    // Row 2 starts 2 × 15000000 frames after the first. Snippets within a row are 15000000 / 16 =
    // 937500 frames apart, so number 3 lies 2812500 frames further: 7500001 + 30000000 + 2812500 =
    // 40312501.
    EXPECT_EQ(row2.measurement_list[3],
              (Measurement{Chunk{"/rec/r0.wav", timing.frame_offset_initial + 30000000 + 2812500, 40000}}));
    EXPECT_EQ(row2.import_method, "f10k");
    EXPECT_FALSE(row2.khz_per_channel.has_value());
    EXPECT_EQ(row2.off_channel_includes_index_9k, std::vector<OffChannelInclude>{});
}

TEST_F(AnalysisJobs, MeasurementsPerRow) {
    struct Case {
        std::int64_t interval_ms;
        double per_minute;
        std::size_t snippets;
        // The interval divided by one more than the number of snippets, rounded down: 2.5 s are
        // 5000000 frames, and 5000000 / 6 = 833333. Rates that give less than one snippet per row
        // still give one (7 a minute × 7.5 s = 0.875), and then there is no spacing to check.
        std::int64_t spacing;
    } cases[] = {{2500, 120, 5, 833333}, {7500, 120, 15, 937500}, {2500, 20, 1, 0}, {7500, 7, 1, 0}};
    for (const Case& c : cases) {
        settings.time_interval_ms = c.interval_ms;
        settings.measurements_per_minute = c.per_minute;
        const auto list = block({rate * 600});
        const auto jobs = create_analysis_jobs(context(), list, false, align_block_times(list, c.interval_ms));
        ASSERT_TRUE(jobs.ok());
        const auto& measurements = jobs.value()[1].measurement_list;
        ASSERT_EQ(measurements.size(), c.snippets) << c.interval_ms << " " << c.per_minute;
        if (c.snippets > 1) {
            EXPECT_EQ(measurements[1][0].frame_pos - measurements[0][0].frame_pos, c.spacing);
        }
    }
}

TEST_F(AnalysisJobs, RowsBeforeTheEndAndTheBlockFlag) {
    const auto list = block({rate * 600});
    BlockTiming timing = align_block_times(list, 7500);
    // The end is exclusive: ten steps after the first row give rows 0 to 9, and the row that would
    // fall on the end itself is not planned. Only the first row of a block may carry the block
    // flag.
    timing.time_end = timing.time_start + 10 * timing.time_step;
    for (bool new_block : {false, true}) {
        const auto jobs = create_analysis_jobs(context(), list, new_block, timing);
        ASSERT_EQ(jobs.value().size(), 10u);
        EXPECT_EQ(jobs.value().back().date, timing.time_start + 9 * timing.time_step);
        EXPECT_EQ(jobs.value()[0].new_block, new_block);
        for (std::size_t i = 1; i < 10; ++i) EXPECT_FALSE(jobs.value()[i].new_block);
    }
}

TEST_F(AnalysisJobs, SnippetsAcrossTheRecordingsOfABlock) {
    std::vector<RecordingEntry> list = block({rate * 60, rate * 60});
    const BlockFrames frames(list);
    // Passed in and out of snippet(): it moves forward to the recording in which the snippet
    // starts, and stays there when the snippet runs on into the next, because a later snippet may
    // still start in the earlier one. A start past the last frame leaves it at the number of
    // recordings.
    std::size_t file_index = 0;
    const std::int64_t end_of_first = rate * 60;
    // 100 frames before the end of a recording with a successor: two chunks.
    EXPECT_EQ(frames.snippet(end_of_first - 100, 40000, file_index),
              (Measurement{{"/rec/r0.wav", end_of_first - 100, 100}, {"/rec/r1.wav", 0, 39900}}));
    EXPECT_EQ(file_index, 0u);
    // Exactly at a recording's end: the next recording from its first frame.
    EXPECT_EQ(frames.snippet(end_of_first, 40000, file_index), (Measurement{{"/rec/r1.wav", 0, 40000}}));
    EXPECT_EQ(file_index, 1u);
    // Ending exactly at the block's last frame, and one frame beyond it.
    EXPECT_EQ(frames.snippet(2 * end_of_first - 40000, 40000, file_index),
              (Measurement{{"/rec/r1.wav", end_of_first - 40000, 40000}}));
    // One frame too many is enough for no snippet at all; it is never shortened. The index stays
    // at 1 since the start still lies in the second recording.
    EXPECT_FALSE(frames.snippet(2 * end_of_first - 39999, 40000, file_index).has_value());
    EXPECT_EQ(file_index, 1u);
    EXPECT_FALSE(frames.snippet(2 * end_of_first, 40000, file_index).has_value());
    EXPECT_EQ(file_index, 2u);

    // A recording shorter than the rest of a snippet: the snippet runs on into the next.
    list = block({rate * 60, 10, rate * 60});
    const BlockFrames short_middle(list);
    // Back to the first recording, as the index has run to the end of the former list. The three
    // chunks below add up to the snippet: 100 + 10 + 39890 = 40000.
    file_index = 0;
    EXPECT_EQ(short_middle.snippet(end_of_first - 100, 40000, file_index),
              (Measurement{{"/rec/r0.wav", end_of_first - 100, 100}, {"/rec/r1.wav", 0, 10}, {"/rec/r2.wav", 0, 39890}}));
}

TEST_F(AnalysisJobs, TheBlocksLastRowKeepsTheSnippetsThatFit) {
    // 90 s: rows up to 10:01:22.5; the last one's interval reaches past the end.
    const auto list = block({rate * 90});
    BlockTiming timing = align_block_times(list, 7500);
    // Twenty steps ask for rows far beyond the 180000000 frames. Row 11 starts at 7500001 + 11 ×
    // 15000000 = 172500001; its snippet 7 ends at 179102501 and still fits, while snippet 8 would
    // end at 180040001. The row therefore keeps eight, and rows without a snippet give no job.
    timing.time_end = timing.time_start + 20 * timing.time_step;
    const auto jobs = create_analysis_jobs(context(), list, false, timing);
    ASSERT_TRUE(jobs.ok());
    const AnalysisJob& last = jobs.value().back();
    EXPECT_LT(last.measurement_list.size(), 15u);
    EXPECT_GE(last.measurement_list.size(), 1u);
    const Chunk& final_chunk = last.measurement_list.back().back();
    EXPECT_LE(final_chunk.frame_pos + final_chunk.frame_count, rate * 90);
    for (std::size_t i = 0; i + 1 < jobs.value().size(); ++i) EXPECT_EQ(jobs.value()[i].measurement_list.size(), 15u);

    // A block whose first row starts beyond its frames.
    const auto tiny = block({1000});
    const auto none = create_analysis_jobs(context(), tiny, false, align_block_times(tiny, 7500));
    EXPECT_EQ(none.message(), "Recording is too short for analysis");
}

TEST_F(AnalysisJobs, OffChannelIncludesInTheUsableRange) {
    // Each pair is the bin of the extra frequency and that of its 10 kHz channel. 1484 kHz goes to
    // 1480 (29680 and 29600), while 1485 and 1475 lie halfway and go up, to 1490 and 1480. 2000
    // kHz is above the usable range and is left out; the others keep their order.
    settings.off_channel_includes_khz = {1485, 1484, 2000, 1475};
    grid.fft_first_full_usable_khz_hz = 530000;
    grid.fft_last_full_usable_khz_hz = 1700000;
    const auto list = block({rate * 600});
    const auto jobs = create_analysis_jobs(context(), list, false, align_block_times(list, 7500));
    // S = 0 and 50 Hz bins: bin = frequency / 50.
    EXPECT_EQ(*jobs.value()[0].off_channel_includes_index_10k,
              (std::vector<OffChannelInclude>{{29700, 29800}, {29680, 29600}, {29500, 29600}}));
}

TEST_F(AnalysisJobs, CalibrationJobGeometry) {
    struct Case {
        std::int64_t rate;
        std::int64_t centre;
        // The smallest power of two that is not below the sampling rate, so a bin is never wider
        // than 1 Hz: for 192000 it is 262144, with bins of 192000 / 262144 = 0.732421875 Hz.
        std::int64_t fft_frames;
        double resolution;
        // The start of the band in bins, rounded down. For 2 MHz around 1.1 MHz: 100000 /
        // 0.95367431640625 = 104857.6, hence 104857.
        std::int64_t index_offset;
    } cases[] = {{2000000, 1100000, 2097152, 0.95367431640625, 104857},
                 {192000, 1000000, 262144, 0.732421875, 1234261},
                 {1048576, 1000000, 1048576, 1.0, 475712}};
    settings.calibration_method = "Known_1";
    for (const Case& c : cases) {
        // The centre lies inside the band at each rate, so the reference check cannot refuse a
        // case that is about the geometry.
        settings.calibration_reference1_hz = static_cast<double>(c.centre);
        const FrequencyGrid g = grid_of(settings, c.rate, c.centre);
        const PlanContext ctx{settings, g, "SDR Console", c.rate, c.centre};
        RecordingEntry e = entry("/rec/a.wav", at("2024-01-31 10:00:00.000000"), c.rate, c.rate * 600);
        const RecordingEntry list[] = {e};
        const auto jobs = create_calibration_jobs(ctx, list, align_block_times(list, 7500));
        ASSERT_TRUE(jobs.ok()) << jobs.message();
        const CalibrationJob& job = jobs.value()[0];
        EXPECT_EQ(job.fft_frames, c.fft_frames);
        EXPECT_EQ(job.fft_resolution_hz, c.resolution);
        EXPECT_EQ(job.fft_index_offset, c.index_offset);
        EXPECT_EQ(job.frequency_range_9k_khz, g.raster_9k->range);
        EXPECT_EQ(job.calibration.method, "Known_1");
    }
}

TEST_F(AnalysisJobs, CalibrationReferencesInsideTheBand) {
    const auto list = block({rate * 600});
    const BlockTiming timing = align_block_times(list, 7500);
    // 1 MHz ± (1 MHz − 200 Hz).
    const double low = 200, high = 1999800;
    // Both limits are themselves accepted, and 1 Hz beyond them is refused. Known_1 looks at the
    // first reference only, Passive at neither, even at -5 or 5e9. When both are outside under
    // Known_2, the first one is reported.
    struct Case {
        const char* method;
        double reference1, reference2;
        const char* message;
    } cases[] = {
        {"Known_1", low, 0, ""},
        {"Known_1", high, 0, ""},
        {"Known_1", low - 1, 0, "Reference frequency #1 is outside of the frequency range of the recording"},
        {"Known_1", high + 1, 0, "Reference frequency #1 is outside of the frequency range of the recording"},
        {"Known_2", 0, high, ""},
        {"Known_2", 0, high + 1, "Reference frequency #2 is outside of the frequency range of the recording"},
        {"Known_2", high + 1, high + 1, "Reference frequency #1 is outside of the frequency range of the recording"},
        {"Passive", -5, 5e9, ""},
    };
    for (const Case& c : cases) {
        settings.calibration_method = c.method;
        settings.calibration_reference1_hz = c.reference1;
        settings.calibration_reference2_hz = c.reference2;
        const auto jobs = create_calibration_jobs(context(), list, timing);
        if (std::string_view(c.message).empty())
            EXPECT_TRUE(jobs.ok()) << c.method << " " << c.reference1 << ": " << jobs.message();
        else
            EXPECT_EQ(jobs.message(), c.message) << c.method << " " << c.reference1;
    }
}

TEST_F(AnalysisJobs, CalibrationJobsOfAnHourAndTheEndOfBlockJob) {
    settings.calibration_method = "Passive";
    // 10:00:03.25 to 11:00:03.25: rows from 10:00:07.5, aligned end 11:00:00.
    RecordingEntry e = entry("/rec/a.wav", at("2024-01-31 10:00:03.250000"), rate, rate * 3600);
    e.duration_seconds = 3600;
    const RecordingEntry list[] = {e};
    const BlockTiming timing = align_block_times(list, 7500);
    const auto planned = create_calibration_jobs(context(), list, timing);
    ASSERT_TRUE(planned.ok());
    const auto& jobs = planned.value();
    // One job every five minutes from 10:00:07.5 to 10:55:07.5 makes 12; the next would be at
    // 11:00:07.5, after the aligned end of 11:00:00. The end-of-block job is the 13th.
    ASSERT_EQ(jobs.size(), 13u);
    for (std::size_t k = 0; k < 12; ++k) {
        EXPECT_EQ(jobs[k].index, static_cast<std::int64_t>(k));
        EXPECT_EQ(jobs[k].date, timing.time_start + std::chrono::minutes(5 * k));
        // Five minutes are 600000000 frames. The two measurements of a job follow each other
        // directly, the second starting 2097152 frames after the first.
        const std::int64_t first = timing.frame_offset_initial + rate * 300 * static_cast<std::int64_t>(k);
        EXPECT_EQ(jobs[k].measurement_list,
                  (std::vector<Measurement>{{{"/rec/a.wav", first, 2097152}}, {{"/rec/a.wav", first + 2097152, 2097152}}}));
    }
    // The end-of-block job: the last 2 × 2097152 frames, dated at their middle.
    const CalibrationJob& end = jobs[12];
    EXPECT_EQ(end.index, 12);
    // Counted back from the real end of the recording, not from the aligned one: 7200000000 -
    // 4194304 = 7195805696. The middle of these frames is 3598.951424 s after 10:00:03.25, which
    // gives the date below. Such positions exceed 32 bits, so they need std::int64_t.
    const std::int64_t last_frames = rate * 3600 - 2 * 2097152;
    EXPECT_EQ(end.measurement_list, (std::vector<Measurement>{{{"/rec/a.wav", last_frames, 2097152}},
                                                              {{"/rec/a.wav", last_frames + 2097152, 2097152}}}));
    EXPECT_EQ(date_to_string(end.date), "2024-01-31 11:00:02.201424");
    EXPECT_GT(end.date, jobs[11].date);
}

TEST_F(AnalysisJobs, EndOfBlockJobStartsInTheRecordingBefore) {
    settings.calibration_method = "Passive";
    const auto list = block({rate * 120, 3000000});
    const auto jobs = create_calibration_jobs(context(), list, align_block_times(list, 7500));
    const CalibrationJob& end = jobs.value().back();
    // The job needs 4194304 frames and the last recording has 3000000, so 1194304 come from the
    // one before. The first measurement takes 902848 frames of the last recording, and the second
    // runs from there to its final frame, 902848 + 2097152 = 3000000.
    const std::int64_t missing = 2 * 2097152 - 3000000;
    EXPECT_EQ(end.measurement_list,
              (std::vector<Measurement>{{{"/rec/r0.wav", rate * 120 - missing, missing}, {"/rec/r1.wav", 0, 2097152 - missing}},
                                        {{"/rec/r1.wav", 2097152 - missing, 2097152}}}));
    // A block shorter than one job's frames: the end job measures what fits from its start.
    const auto short_list = block({3000000});
    BlockTiming timing = align_block_times(short_list, 7500);
    timing.time_end = timing.time_start;  // no regular job
    const auto short_jobs = create_calibration_jobs(context(), short_list, timing);
    ASSERT_TRUE(short_jobs.ok());
    // The second measurement would end at frame 4194304 of 3000000, so it is dropped and the job
    // keeps one. Code that uses a job cannot count on the configured number of measurements.
    EXPECT_EQ(short_jobs.value().back().measurement_list,
              (std::vector<Measurement>{{{"/rec/r0.wav", 0, 2097152}}}));
}

// The worker is the whole part of n × workers / jobs: job 3 of 10 with 4 workers goes to 12 / 10 =
// 1. Neighbouring jobs thus mostly share a worker, which can go on reading the recording it has
// open. With fewer jobs than workers, some get none: 3 jobs go to workers 0, 2 and 5 of 8.
TEST(ImportPlanning, JobsAreDealtInContiguousRuns) {
    auto dealt = [](std::size_t jobs, std::size_t workers) {
        std::vector<std::size_t> to;
        for (std::size_t n = 0; n < jobs; ++n) to.push_back(worker_for_job(n, jobs, workers));
        return to;
    };
    EXPECT_EQ(dealt(10, 4), (std::vector<std::size_t>{0, 0, 0, 1, 1, 2, 2, 2, 3, 3}));
    EXPECT_EQ(dealt(1, 4), (std::vector<std::size_t>{0}));
    EXPECT_EQ(dealt(3, 8), (std::vector<std::size_t>{0, 2, 5}));
    EXPECT_EQ(dealt(0, 4), (std::vector<std::size_t>{}));
}

}  // namespace
}  // namespace brellix
