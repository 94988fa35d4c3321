// The analysis data file as written: its exact text, which members appear for each
// method and calibration, and how it replaces the test-written file.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>
#include <sstream>

#include <sched.h>
#include <sys/mount.h>

#include "analysis/import_data_file_writer.h"
#include "analysis/import_output_file.h"
#include "import_test_support.h"
#include "platform/helpers.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

UtcTime at(const char* text) { return string_to_date(text); }

// The frame count follows from the duration: 60 s at 192000 Hz gives 11520000 frames, the number
// expected in the file text.
RecordingEntry recording(const char* name, const char* start, double seconds, double gap) {
    RecordingEntry e;
    e.path = std::string("/rec/") + name;
    e.name = name;
    e.date = at(start);
    e.duration_seconds = seconds;
    e.sampling_rate_hz = 192000;
    e.center_frequency_hz = 1000000;
    e.num_frames = static_cast<std::int64_t>(seconds * 192000);
    e.file_format = "SDR Console";
    e.time_gap_seconds = gap;
    return e;
}

// The noise list gets the length of the signal list, so a row fits the parameters as long as
// signal has one value per channel.
AnalysisRowRecord row(std::int64_t index, const char* date, bool new_block, std::vector<double> signal) {
    AnalysisRowRecord r;
    r.command = "analysis";
    r.index = index;
    r.date = at(date);
    r.new_block = new_block;
    r.signal_average_9k = -101.5;
    r.signal_average_10k = -99.0;
    r.noise_average_dbm = -110.2;
    r.levels.emplace_back("analysis_10k", LevelLists{signal, std::vector<double>(signal.size(), -120.0)});
    r.analysis_list = {"analysis_10k"};
    return r;
}

// Only the linear deviation varies; the other values are finite, so a test can spoil a single one
// and know why the point is dropped.
CalibrationRecord point(std::int64_t index, const char* date, double linear) {
    CalibrationRecord r;
    r.command = "calibration";
    r.index = index;
    r.date = at(date);
    r.deviation_absolute = 0.0;
    r.deviation_linear = linear;
    r.measured_ref_1_hz = 1000003.000001;
    r.measured_snr_1_db = 41.5;
    return r;
}

class DataFileWriter : public ::testing::Test {
protected:
    // Each test starts from a complete f10k import and changes only what it is about. SetUp adds
    // the values that describe the recordings and the channel raster.
    nlohmann::ordered_json parameters = test::import_parameters("f10k", "/rec");
    // The second recording starts 61.23456 s after the first, which lasts 60 s, hence the gap of
    // 1.23456 s.
    std::vector<RecordingEntry> files = {recording("a.wav", "2024-01-31 22:00:00.000000", 60, 0),
                                         recording("b.wav", "2024-01-31 22:01:01.234560", 60, 1.23456)};
    // Two rows at indices 0 and 1, with calibration points appended behind them by the tests.
    // Several tests read every entry as an AnalysisRowRecord, which throws once a calibration
    // point is in the list.
    std::vector<std::optional<ImportResult>> results;

    void SetUp() override {
        parameters["file_format"] = "SDR Console";
        parameters["num_iq_channels"] = 1;
        parameters["center_frequency_hz"] = 1000000;
        // Range and channel count must agree with each other and with the rows: 990, 1000 and 1010
        // kHz are three channels, and the 9 kHz range gives 990, 999 and 1008.
        parameters["frequency_range_10k_khz"] = {{"first", 990}, {"last", 1010}};
        parameters["num_channels_10k"] = 3;
        parameters["frequency_range_9k_khz"] = {{"first", 990}, {"last", 1008}};
        parameters["num_channels_9k"] = 3;
        parameters["hidden_channels_10k_khz"] = {1000};
        results = {row(0, "2024-01-31 22:00:07.500000", false, {-93.45, -60.0, 1.5}),
                   row(1, "2024-01-31 22:01:15.000000", true, {-93.4, -61.0, 2.0})};
    }

    // Writes from the fixture's present state, so a test changes the members first and then calls
    // this again for the new text.
    std::string text() {
        std::ostringstream out;
        write_data_file_text(out, DataFileContent{parameters, files, results, 1492});
        return out.str();
    }
};

TEST_F(DataFileWriter, TheWholeTextOfASmallImport) {
    // The nameless last entry of file_list marks the end of the recordings: 22:01:01.234560 plus
    // 60 s is 22:02:01.234560, with 0 frames and no gap member. The gap 1.23456 appears as 1.235,
    // while a zero gap is written as 0 and not 0.0. The count of gaps is 1, as only b.wav has one.
    EXPECT_EQ(text(),
              R"({"id": "quarvel data file v1", "quarvel_version": 1492, "analysis_list": ["analysis_10k"], )"
              R"("general": {"import_path": "/rec", "source_file_format": "SDR Console", "qth_name": "not set", )"
              R"("sampling_rate_hz": 192000, "center_frequency_hz": 1000000, "num_iq_channels": 1, )"
              R"("calibration_method": "OFF", "calibration_version": 3, "have_calibration": false, "num_gaps": 1}, )"
              R"("calibration": [], )"
              R"("file_list": [{"name": "a.wav", "date": "2024-01-31 22:00:00.000000", "num_frames": 11520000, )"
              R"("time_gap_seconds": 0}, {"name": "b.wav", "date": "2024-01-31 22:01:01.234560", )"
              R"("num_frames": 11520000, "time_gap_seconds": 1.235}, )"
              R"({"name": null, "date": "2024-01-31 22:02:01.234560", "num_frames": 0}], )"
              R"("averages": [{"signal_average_9k": -101.5, "signal_average_10k": -99.0, "noise_average_dbm": -110.2}, )"
              R"({"signal_average_9k": -101.5, "signal_average_10k": -99.0, "noise_average_dbm": -110.2}], )"
              R"("analysis_10k": {"data": [{"date": "2024-01-31 22:00:07.500000", "new_block": false, )"
              R"("signal": [-93.45, -60.0, 1.5], "noise": [-120.0, -120.0, -120.0]}, )"
              R"({"date": "2024-01-31 22:01:15.000000", "new_block": true, "signal": [-93.4, -61.0, 2.0], )"
              R"("noise": [-120.0, -120.0, -120.0]}], "khz_first": 990, "khz_last": 1010, "contrast_minimum": 4, )"
              R"("contrast_highlight": 18, "contrast_maximum": 24, "hidden_channels_khz": [1000]}})");
}

TEST_F(DataFileWriter, CalibrationMembersByMethod) {
    parameters["calibration_method"] = "Known_1";
    parameters["qth_locator"] = "JO62qm";
    parameters["qth_name"] = "Hütte";
    results.push_back(point(2, "2024-01-31 22:00:07.500000", 3.0));
    const std::string known_1 = text();
    EXPECT_NE(known_1.find(R"("qth_name": "H\u00fctte", "qth_locator": "JO62qm", "sampling_rate_hz")"),
              std::string::npos);
    EXPECT_NE(known_1.find(R"("calibration_version": 3, "calibration_reference1_hz": 460000, )"
                           R"("calibration_sdr_clock_deviation": 1.0, "have_calibration": true, "num_gaps": 1})"),
              std::string::npos);
    EXPECT_NE(known_1.find(R"("calibration": [{"command": "calibration", "index": 2, "date": "2024-01-31 22:00:07.500000", )"
                           R"("deviation_absolute": 0.0, "deviation_linear": 3.0, "measured_ref_1_hz": 1000003.000001, )"
                           R"("measured_snr_1_db": 41.5}], "file_list")"),
              std::string::npos);

    // With two references the second frequency takes the place of the clock deviation member, so
    // have_calibration follows it directly.
    parameters["calibration_method"] = "Known_2";
    EXPECT_NE(text().find(R"("calibration_reference1_hz": 460000, "calibration_reference2_hz": 1766400, "have_calibration")"),
              std::string::npos);
}

TEST_F(DataFileWriter, OnlyMeasuredFinitePointsInDateOrder) {
    parameters["calibration_method"] = "Passive";
    // Its numbers are finite, so only the no_measurement text can keep this point out of the file.
    CalibrationRecord none = point(2, "2024-01-31 22:00:30.000000", 0.0);
    none.no_measurement = "Too few carriers";
    // JSON has no number for infinity or NaN, so one such value in any place drops the whole
    // point. Here it is the deviation, in the next point the measured signal-to-noise ratio.
    CalibrationRecord infinite = point(3, "2024-01-31 22:00:40.000000", std::numeric_limits<double>::infinity());
    CalibrationRecord nan_snr = point(4, "2024-01-31 22:00:50.000000", 1.0);
    nan_snr.measured_snr_1_db = std::nan("");
    // Pushed before index 6 but dated 45.5 s later, so neither the order of arrival nor the index
    // gives the expected order; only the date does.
    results.push_back(point(5, "2024-01-31 22:02:00.500000", 2.5));  // an end-of-block point
    results.push_back(point(6, "2024-01-31 22:01:15.000000", 2.0));
    results.push_back(none);
    results.push_back(infinite);
    results.push_back(nan_snr);
    const std::string written = text();
    const auto first = written.find(R"("index": 6)");
    const auto second = written.find(R"("index": 5)");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    for (const char* absent : {R"("index": 2)", R"("index": 3)", R"("index": 4)", "Infinity", "NaN"})
        EXPECT_EQ(written.find(absent), std::string::npos) << absent;

    // No measured point at all: no calibration.
    results.resize(2);
    results.push_back(none);
    EXPECT_NE(text().find(R"("have_calibration": false)"), std::string::npos);
}

TEST_F(DataFileWriter, MembersOfTheOtherMethods) {
    // "fmw": both analyses, 9 kHz first, both with hidden channels.
    for (auto& result : results) {
        auto& r = std::get<AnalysisRowRecord>(*result);
        // The 9 kHz levels come second in levels but first in analysis_list. The file must follow
        // the latter, or analysis_10k would be written first.
        r.levels.emplace_back("analysis_9k", LevelLists{{1, 2, 3}, {4, 5, 6}});
        r.analysis_list = {"analysis_9k", "analysis_10k"};
    }
    // An empty list of hidden channels must still be written, as []. The contrasts all get 5
    // below, to tell them from the 10 kHz ones.
    parameters["hidden_channels_9k_khz"] = nlohmann::ordered_json::array();
    for (const char* key : {"contrast_minimum_9k", "contrast_highlight_9k", "contrast_maximum_9k"}) parameters[key] = 5;
    std::string written = text();
    EXPECT_NE(written.find(R"("analysis_list": ["analysis_9k", "analysis_10k"], "general")"), std::string::npos);
    const auto member_9k = written.find(R"("analysis_9k": {"data")");
    const auto member_10k = written.find(R"("analysis_10k": {"data")");
    ASSERT_NE(member_9k, std::string::npos);
    EXPECT_LT(member_9k, member_10k);
    EXPECT_NE(written.find(R"("khz_first": 990, "khz_last": 1008, "contrast_minimum": 5, "contrast_highlight": 5, )"
                           R"("contrast_maximum": 5, "hidden_channels_khz": []})"),
              std::string::npos);

    // "f5k": the short-wave analysis without hidden channels, averages of noise only.
    parameters = test::import_parameters("f5k", "/rec");
    // The parameter set was replaced as a whole, so what SetUp had added is gone and the needed
    // values are set again for the short-wave raster: 15, 20 and 25 kHz.
    parameters["file_format"] = "SDR Console";
    parameters["num_iq_channels"] = 1;
    parameters["frequency_range_sw_khz"] = {{"first", 15}, {"last", 25}};
    parameters["num_channels_sw"] = 3;
    for (auto& result : results) {
        auto& r = std::get<AnalysisRowRecord>(*result);
        // An average without a value is left out of the row's entry, not written as null.
        r.signal_average_9k.reset();
        r.signal_average_10k.reset();
        r.levels = {{"analysis_5k", LevelLists{{1, 2, 3}, {4, 5, 6}}}};
        r.analysis_list = {"analysis_5k"};
    }
    written = text();
    EXPECT_NE(written.find(R"("averages": [{"noise_average_dbm": -110.2}, {"noise_average_dbm": -110.2}])"),
              std::string::npos);
    EXPECT_NE(written.find(R"("khz_first": 15, "khz_last": 25, "contrast_minimum": 1, "contrast_highlight": 18, )"
                           R"("contrast_maximum": 36}})"),
              std::string::npos);
}

TEST_F(DataFileWriter, GapsRoundToThreeDecimals) {
    // Recordings may overlap: a negative gap keeps its sign and gets no padding to three decimals.
    files[1].time_gap_seconds = -0.5;
    EXPECT_NE(text().find(R"("time_gap_seconds": -0.5})"), std::string::npos);
    // From the exact binary value: 0.1235 lies just below the half, 3.0005 just above.
    files[1].time_gap_seconds = 0.1235;
    EXPECT_NE(text().find(R"("time_gap_seconds": 0.123})"), std::string::npos);
    files[1].time_gap_seconds = 3.0005;
    EXPECT_NE(text().find(R"("time_gap_seconds": 3.001})"), std::string::npos);
}

TEST_F(DataFileWriter, ResultsThatDoNotFitAreRefusedAndTheOldFileStays) {
    test::TempDir dir;
    const std::string path = (dir / "x_f10k.brx").string();
    test::write_file(path, "old");
    // A fourth signal value in a row of three channels. Only the second row is wrong, so checking
    // the first one alone would not be enough.
    std::get<AnalysisRowRecord>(*results[1]).levels[0].second.signal.push_back(0.0);
    EXPECT_THROW(write_data_file(path, DataFileContent{parameters, files, results, 1492}), DataFileWriteError);
    EXPECT_EQ(test::read_file(path), "old");
    // Makes the row fit again, so the next refusal can come only from the erased frequency range.
    std::get<AnalysisRowRecord>(*results[1]).levels[0].second.signal.pop_back();
    parameters.erase("frequency_range_10k_khz");
    EXPECT_THROW(write_data_file(path, DataFileContent{parameters, files, results, 1492}), DataFileWriteError);
    EXPECT_EQ(test::read_file(path), "old");
    // Only the data file is in the folder: no temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A full disk during the write: the failure names the cause and the file, not only
// "writing the JSON text failed". A real full file system: a small tmpfs mounted in
// a mount namespace of a forked copy (skipped where namespaces are not allowed).
TEST_F(DataFileWriter, AFullDiskIsNamedWithTheFile) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "small");
    const std::string path = (dir / "small" / "x_f10k.brx").string();
    // The text has to outgrow the 64 KiB file system: 20000 values of about 7 characters for
    // signal and 8 for noise, in two rows, come to some 600000 bytes.
    for (auto& r : results) std::get<AnalysisRowRecord>(*r).levels[0].second.signal.resize(20000, -90.0);
    for (auto& r : results) std::get<AnalysisRowRecord>(*r).levels[0].second.noise.resize(20000, -120.0);
    // Must match the resized lists, or the write would be refused for its row lengths before the
    // disk is full.
    parameters["num_channels_10k"] = 20000;
    const DataFileContent content{parameters, files, results, 1492};
    // The exit code is the child's only answer: 77 when it may not mount, 0 when the failure reads
    // as expected, 1 otherwise. The skip has to happen in the parent, from that code.
    const int code = test::run_forked([&] {
        if (::unshare(CLONE_NEWNS) != 0) return 77;
        // A new namespace may still share mount events with the old one. Making every mount
        // private first keeps the small tmpfs out of the parent's view.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
        if (::mount("tmpfs", (dir / "small").c_str(), "tmpfs", 0, "size=64k") != 0) return 77;
        try {
            write_data_file(path, content);
        } catch (const DataFileWriteError& error) {
            const std::string expected = "No space left on device (writing " + path + ")";
            // The folder was empty before the write, so anything in it now would be a partial or
            // temporary file left by the failed write.
            if (error.what() == expected && std::filesystem::is_empty(dir / "small")) return 0;
            std::fprintf(stderr, "message: %s\n", error.what());
            return 1;
        }
        std::fprintf(stderr, "no failure\n");
        return 1;
    });
    if (code == 77) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(code, 0);
}

TEST_F(DataFileWriter, ANameNearTheLengthLimitIsWritten) {
    // A recording name of 240 characters gives a data file name of 249.
    test::TempDir dir;
    // Linux file systems commonly allow 255 bytes in a name, which leaves 6 beyond these 249. A
    // temporary name made by adding a longer suffix would fail here although the final name fits.
    const std::string path = (dir / (std::string(240, 'r') + "_f10k.brx")).string();
    write_data_file(path, DataFileContent{parameters, files, results, 1492});
    EXPECT_EQ(test::read_file(path), text());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(DataFileWriter, AKilledWriterLeavesACompleteFileAndTheNextWriteClearsItsTemporary) {
    test::TempDir dir;
    const std::string path = (dir / "x_f10k.brx").string();
    // Two contents of some size, so that kills land inside writes too.
    for (auto& r : results) std::get<AnalysisRowRecord>(*r).levels[0].second.signal.resize(20000, -90.0);
    for (auto& r : results) std::get<AnalysisRowRecord>(*r).levels[0].second.noise.resize(20000, -120.0);
    parameters["num_channels_10k"] = 20000;
    const std::string first = text();
    write_data_file(path, DataFileContent{parameters, files, results, 1492});
    // Differs from the first content only in the version number, 1493 instead of 1492. Both texts
    // have the same length, so the size alone could not tell them apart or reveal a mix.
    const auto second_content = DataFileContent{parameters, files, results, 1493};
    std::ostringstream second_text;
    write_data_file_text(second_text, second_content);

    // A fixed seed gives the same delays in each run, though where a kill lands still depends on
    // the machine.
    std::mt19937 random(12345);
    long writes = 0;
    for (int round = 0; round < 30; ++round) {
        // The last round runs long enough for whole writes, however busy the machine.
        const long delay = round == 29 ? 1000000 : std::uniform_int_distribution<long>(0, 30000)(random);
        // Even rounds write version 1492 and odd ones 1493. The file holds 1492 at the start of
        // every round, so in an odd round it shows whether a replacement went through before the
        // kill.
        writes += test::run_forked_until_killed(
            [&] { write_data_file(path, DataFileContent{parameters, files, results, 1492 + round % 2}); }, delay);
        const std::string now = test::read_file(path);
        // Either text is right, as the kill may come before or after the replacement. A shortened
        // or mixed text means that the file was changed in place.
        ASSERT_TRUE(now == first || now == second_text.str()) << "round " << round << ": " << now.size() << " bytes";
        // The next write removes what the killed one left.
        write_data_file(path, DataFileContent{parameters, files, results, 1492});
        // The complete write just above has put version 1492 back and must leave the data file as
        // the folder's single entry.
        ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "round " << round;
    }
    // Without a finished write the loop would prove little: the old file would simply have stayed
    // in every round.
    EXPECT_GT(writes, 0);
}

}  // namespace
}  // namespace brellix
