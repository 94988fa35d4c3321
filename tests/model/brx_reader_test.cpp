/*
 * Feeds .brx files to DataLoader and compares the container, message or exception that comes back.
 * The input is either a stored fixture or the document from small_brx, changed in a few places and
 * written to a temporary directory that lives as long as the test. The second argument of
 * load_file decides how a fault of the content shows: true turns it into a short message, false
 * lets the exception out. Unreadable text and a too old build number come back as messages in both
 * modes. Two tests skip the file and call channel_frequencies and correct_calibration_outliers
 * directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "model/data_loader.h"
#include "model_fixtures.h"
#include "platform/helpers.h"
#include "platform/json_reader.h"

namespace brellix {
namespace {

using Json = nlohmann::ordered_json;
using test::TempDir;

// Loads with the release flag off, so a content fault leaves here as an exception and fails the
// calling test with its full text. A refusal by message gives a recorded failure and a null
// pointer instead, which is why callers assert the pointer before they use it. The callback
// answers nullopt for every name, so no time can come from it.
std::shared_ptr<DataContainer> load_ok(const std::string& path) {
    DataLoader loader([](const std::string&, FileNameTime) -> std::optional<UtcTime> { return std::nullopt; });
    auto result = loader.load_file(path, false);
    // EXPECT, not ASSERT: the fatal macros return without a value and do not compile in a function
    // that returns one.
    EXPECT_TRUE(result.ok()) << result.message();
    return result.ok() ? result.value() : nullptr;
}

// What a release build reports and what a development build does with it.
std::string release_message(const std::string& path) {
    // The word "loaded" stands for success, so a table of expected outcomes needs one string per
    // case whether the file loads or not.
    DataLoader loader;
    auto result = loader.load_file(path, true);
    return result.ok() ? std::string("loaded") : result.message();
}

TEST(BrxReader, CurrentGenerationWithKnownReference) {
    const auto dc = load_ok(test::model_fixture("current_f10k_known1.brx").string());
    ASSERT_TRUE(dc);
    EXPECT_EQ(dc->analysis_list, (std::vector<std::string>{"analysis_10k"}));
    EXPECT_TRUE(dc->have_calibration);
    EXPECT_EQ(dc->num_gaps, 1);
    EXPECT_EQ(dc->num_iq_channels, 1);
    EXPECT_EQ(dc->import_path, "/recordings/mw band");
    EXPECT_EQ(dc->sampling_rate_hz, 2000000.0);
    EXPECT_EQ(dc->center_frequency_hz, 1000000.0);
    EXPECT_EQ(dc->qth_name, "K\xc3\xb6ln \xf0\x9f\x93\xa1");
    EXPECT_EQ(dc->calibration.calibration_method, "Known_1");
    EXPECT_EQ(dc->calibration.reference_frequencies_hz, (std::vector<double>{999000.0}));

    // Two recordings and a closing entry. The closing entry has a date but neither name nor path,
    // and its date becomes date_end.
    ASSERT_EQ(dc->file_list.size(), 3u);
    EXPECT_EQ(dc->file_list[0].name, "rec1.wav");
    EXPECT_EQ(dc->file_list[0].frames, 120000000);
    EXPECT_EQ(dc->file_list[1].date, string_to_date("2024-03-05 21:02:00.0"));
    for (const FileInfo& f : dc->file_list) EXPECT_EQ(f.file_format, "Perseus SDR");
    // The path is put together from import_path and the name even though the recording cannot be
    // reached; accessible carries that second fact.
    EXPECT_EQ(dc->file_list[0].path, "/recordings/mw band/rec1.wav");
    EXPECT_FALSE(dc->file_list[0].accessible);
    EXPECT_FALSE(dc->file_list[2].name);
    EXPECT_FALSE(dc->file_list[2].path);
    EXPECT_EQ(dc->date_begin, string_to_date("2024-03-05 21:00:00.0"));
    EXPECT_EQ(dc->date_end, string_to_date("2024-03-05 21:02:30.0"));  // the end entry, not the last start
    EXPECT_EQ(dc->averages.size(), 3u);
    EXPECT_EQ(dc->averages[2]["noise_average_dbm"], -110.0);

    ASSERT_EQ(dc->calibration.data.size(), 2u);
    const CalibrationData& p = dc->calibration.data[0];
    EXPECT_EQ(p.deviation_absolute, 1.5);  // version 3: stored as is
    EXPECT_EQ(p.deviation_linear, 0.25);
    // Comparing the dumped text checks the order of the members as well as their values, since
    // ordered_json keeps the order of insertion. The date and the two deviations have fields of
    // their own and must not turn up here.
    EXPECT_EQ(p.diagnostics.dump(), R"({"measured_ref_1_hz":999001.75,"measured_snr_1_db":32.1})");

    const AnalysisInfo10K& a = dc->analysis_10k;
    ASSERT_EQ(a.data.size(), 3u);
    EXPECT_EQ(a.khz_first, 530);
    EXPECT_EQ(a.khz_last, 560);
    EXPECT_EQ(a.num_channels, 4);
    // Both ends of the range are channels: (560 - 530) / 10 + 1 = 4.
    EXPECT_EQ(a.frequency_list_khz, (std::vector<std::int64_t>{530, 540, 550, 560}));
    EXPECT_EQ(a.contrast.db_min, 3.0);
    EXPECT_EQ(a.contrast.db_hil, 10.0);
    EXPECT_EQ(a.contrast.db_max, 30.0);
    EXPECT_EQ(a.hidden_channels_khz, (std::vector<std::int64_t>{540}));
    // The literal needs its f suffix: levels are stored as float, and -80.1f is not equal to the
    // double -80.1.
    EXPECT_EQ(a.data[0].signal[0], -80.1f);
    // NaN is unequal to itself, so EXPECT_EQ could not confirm it.
    EXPECT_TRUE(std::isnan(a.data[0].signal[2]));
    EXPECT_EQ(a.data[0].noise[3], -INFINITY);
    EXPECT_EQ(a.data[1].signal[3], INFINITY);
    EXPECT_FALSE(a.data[1].new_block);
    EXPECT_TRUE(a.data[2].new_block);
    EXPECT_EQ(a.data[2].date, string_to_date("2024-03-05 21:02:10.0"));
    // An analysis that the file does not list leaves its member in the container as constructed,
    // without rows and without a first channel.
    EXPECT_TRUE(dc->analysis_9k.data.empty());
    EXPECT_FALSE(dc->analysis_9k.khz_first);
}

TEST(BrxReader, CalibrationVersion2IsRebasedAndKeepsItsDiagnostics) {
    const auto dc = load_ok(test::model_fixture("calibration_v2_fmw.brx").string());
    ASSERT_TRUE(dc);
    EXPECT_EQ(dc->analysis_list, (std::vector<std::string>{"analysis_9k", "analysis_10k"}));
    EXPECT_EQ(dc->num_iq_channels, 2);
    EXPECT_EQ(dc->center_frequency_hz, 1000000.5);
    EXPECT_EQ(dc->calibration.reference_frequencies_hz, (std::vector<double>{999000.0, 1197000.0}));
    ASSERT_EQ(dc->calibration.data.size(), 1u);
    const CalibrationData& p = dc->calibration.data[0];
    EXPECT_EQ(p.date, string_to_date("2023-11-05 04:03:02.123456"));
    // In numbers: 2 * 2 / 2 = 2, and 10 - 2 = 8. The linear part is left as it was.
    EXPECT_EQ(p.deviation_absolute, 8.0);  // 10 - 2 * 2 MHz / 2
    EXPECT_EQ(p.deviation_linear, 2.0);
    EXPECT_EQ(p.diagnostics.dump(),
              R"({"measured_ref_1_hz":999011.5,"measured_ref_2_hz":1197012.25,"measured_snr_1_db":40.0,"measured_snr_2_db":35.5})");
    EXPECT_EQ(dc->file_list[0].date, string_to_date("2023-11-05 04:03:02.500000"));
    EXPECT_EQ(dc->analysis_9k.frequency_list_khz, (std::vector<std::int64_t>{531, 540, 549}));
    EXPECT_FALSE(dc->analysis_9k.data[0].new_block);  // absent: false
    EXPECT_EQ(dc->analysis_9k.data[0].noise, (std::vector<float>{-100.0f, -101.0f, -102.0f}));
    EXPECT_EQ(dc->analysis_10k.frequency_list_khz, (std::vector<std::int64_t>{530, 540}));
    // Hiding every channel of an analysis is allowed; the list is taken over as given.
    EXPECT_EQ(dc->analysis_10k.hidden_channels_khz, (std::vector<std::int64_t>{530, 540}));
    // The name is joined on with a slash, and the backslash inside import_path is not rewritten.
    EXPECT_EQ(dc->file_list[0].path, "D:\\Recordings/band.wav");
}

TEST(BrxReader, OldestGenerationWithTopLevelCalibrationAndOutliers) {
    const auto dc = load_ok(test::model_fixture("oldest_top_level_calibration.brx").string());
    ASSERT_TRUE(dc);
    EXPECT_EQ(dc->analysis_list, (std::vector<std::string>{"analysis_10k", "analysis_2k"}));
    EXPECT_TRUE(dc->have_calibration);
    EXPECT_EQ(dc->num_iq_channels, 1);
    // A file without a format entry gives an empty string, not a failure.
    EXPECT_EQ(dc->file_list[0].file_format, "");
    EXPECT_TRUE(dc->averages.is_array() && dc->averages.empty());
    EXPECT_TRUE(dc->calibration.reference_frequencies_hz.empty());
    // Layout 1 carries no diagnostics; the outlier check marks what it replaced.
    const double expected[] = {0, 0, 0.25, 0.0625, 0, 0};
    ASSERT_EQ(dc->calibration.data.size(), 6u);
    // The expected values are zero or powers of two, which a double holds exactly, so they can be
    // compared for equality. Points 2 and 3 are the replaced ones; their neighbours must keep both
    // their values and their empty diagnostics.
    for (std::size_t i = 0; i < 6; ++i) {
        const CalibrationData& p = dc->calibration.data[i];
        EXPECT_EQ(p.deviation_absolute, expected[i]) << i;
        EXPECT_EQ(p.deviation_linear, 0.0) << i;
        if (i == 2 || i == 3) {
            EXPECT_EQ(p.diagnostics.dump(), R"({"correction":["loading"]})") << i;
        } else {
            EXPECT_TRUE(p.diagnostics.empty()) << i;
        }
    }
    EXPECT_EQ(dc->analysis_10k.num_channels, 1);
    EXPECT_TRUE(dc->analysis_9k.data.empty());  // present but not listed: not read
}

TEST(BrxReader, BuildNumberCheck) {
    TempDir dir;
    // Holding the version as Json lets one table carry integers, reals, strings and null. The
    // lowest accepted number is 1010: the real 1009.9 is still too old, while 1010.5 passes. A
    // string has to read as an integer, where outer blanks and an underscore between digits are
    // allowed, so " 1_010 " is 1010, but "1010.0" is no integer and counts as corrupt.
    const struct { Json version; const char* outcome; } cases[] = {
        {1009, "File was created by a too old Brellix version."},
        {1010, "loaded"},
        {1009.9, "File was created by a too old Brellix version."},
        {1010.5, "loaded"},
        {" 1_010 ", "loaded"},
        {"1009", "File was created by a too old Brellix version."},
        {"1010.0", "Incompatible or corrupt file"},
        {nullptr, "Incompatible or corrupt file"},
    };
    for (const auto& c : cases) {
        Json content = test::small_brx();
        content["quarvel_version"] = c.version;
        EXPECT_EQ(release_message(test::write_brx(dir, content)), c.outcome) << c.version.dump();
    }
    Json content = test::small_brx();
    content["quarvel_version"] = 1009;
    // With the release flag off the refusal is still a message and not an exception: an old file
    // is an expected outcome, not a fault.
    DataLoader loader;
    const auto result = loader.load_file(test::write_brx(dir, content), false);
    EXPECT_EQ(result.message(), "File was created by a too old Brellix version.");
    EXPECT_TRUE(loader.data_container()->analysis_list.empty());  // nothing stored
}

TEST(BrxReader, UnreadableTextGivesTheCorruptMessageInBothBuilds) {
    TempDir dir;
    const std::string good = json_text(test::small_brx());
    // Half of the text cuts the outer object open, so it cannot parse. The byte order mark and the
    // trailing word surround a document that would load without them; the reader must not skip
    // over either. The last text is valid JSON but has an array at the top where an object is
    // needed.
    const std::string texts[] = {"", good.substr(0, good.size() / 2), "\xEF\xBB\xBF" + good, "not json",
                                 good + " trailing", "[1, 2]"};
    for (const std::string& text : texts) {
        test::write_file(dir / "bad.brx", text);
        const std::string path = (dir / "bad.brx").string();
        // Only the start of the text goes into the failure output, enough to tell the cases apart.
        EXPECT_EQ(release_message(path), "Incompatible or corrupt file") << text.substr(0, 40);
        if (text == "[1, 2]") continue;  // parses: a fault of the content, raised
        DataLoader loader;
        const auto result = loader.load_file(path, false);
        EXPECT_EQ(result.message(), "Incompatible or corrupt file");
        // The path is recorded even when the load fails, and the container can still be asked for
        // afterwards.
        EXPECT_EQ(loader.data_container()->load_path, path);
    }
}

TEST(BrxReader, ContentFaultsAreRaised) {
    TempDir dir;
    // Each entry damages one part of a document that otherwise loads. Some of them look harmless:
    // a date without a fraction of a second is refused, and so is 530.0 as khz_first, because
    // channel limits must be integers and not merely whole numbers. An analysis that is listed
    // must be present and have at least one row.
    const std::function<void(Json&)> faults[] = {
        [](Json& j) { j["general"].erase("have_calibration"); },
        [](Json& j) { j.erase("analysis_list"); },
        [](Json& j) { j.erase("general"); },
        [](Json& j) { j["general"].erase("import_path"); j["general"]["import_path"] = nullptr; },
        [](Json& j) { j["general"].erase("sampling_rate_hz"); },
        [](Json& j) { j["general"]["sampling_rate_hz"] = "2000000"; },
        [](Json& j) { j.erase("file_list"); },
        [](Json& j) { j["file_list"] = Json::array(); },
        [](Json& j) { j["file_list"][0]["date"] = "2024-03-05 10:00:00"; },
        [](Json& j) { j["file_list"][0].erase("num_frames"); },
        [](Json& j) { j.erase("analysis_10k"); },
        [](Json& j) { j["analysis_10k"]["data"] = Json::array(); },
        [](Json& j) { j["analysis_10k"].erase("data"); },
        [](Json& j) { j["analysis_10k"]["khz_first"] = 530.0; },
        [](Json& j) { j["analysis_10k"].erase("contrast_highlight"); },
        [](Json& j) { j["analysis_10k"].erase("hidden_channels_khz"); },
        [](Json& j) { j["analysis_10k"]["data"][1]["date"] = "2024-03-05 10:00:00"; },
        [](Json& j) { j["analysis_10k"]["data"][1]["signal"][0] = "loud"; },
        [](Json& j) { j["analysis_10k"]["data"][1].erase("noise"); },
        [](Json& j) { j["analysis_10k"]["khz_last"] = 100000000000; },
        [](Json& j) { j["analysis_10k"]["khz_last"] = 550; },  // three channels, rows of two
        [](Json& j) { j["analysis_10k"]["data"][1]["noise"].erase(1); },
        [](Json& j) { j["general"]["have_calibration"] = true; j.erase("calibration"); },
        [](Json& j) {
            // The point lacks deviation_linear. With that member present, the same date and layout
            // load in CalibrationLayoutByVersion.
            j["general"]["have_calibration"] = true;
            j["calibration"] = Json::array({{{"date", "2024-03-05 10:00:00.0"}, {"deviation_absolute", 1}}});
        },
    };
    int index = 0;
    for (const auto& make_fault : faults) {
        // A fresh document for each pass, so the faults do not add up and each one has to be
        // caught by itself.
        Json content = test::small_brx();
        make_fault(content);
        const std::string path = test::write_brx(dir, content);
        EXPECT_EQ(release_message(path), "Incompatible or corrupt file") << index;
        DataLoader loader([](const std::string&, FileNameTime) -> std::optional<UtcTime> { return std::nullopt; });
        // The type of the exception is left open here; RealsBeyondWhatARecordingGivesAreRefused
        // checks type and text.
        EXPECT_ANY_THROW(loader.load_file(path, false)) << index;
        // The lambdas have no names, so the position is what identifies a failing case. It counts
        // from 0: index 3 is the null import_path.
        ++index;
    }
    DataLoader loader;
    EXPECT_ANY_THROW(loader.load_file((dir / "missing.brx").string(), false));
    EXPECT_EQ(release_message((dir / "missing.brx").string()), "Incompatible or corrupt file");
}

// A level list given twice in a row: the last one holds, whether it is longer or
// shorter than the first.
TEST(BrxReader, RepeatedLevelListTakesTheLastValue) {
    TempDir dir;
    const std::string text = json_text(test::small_brx());
    const std::string row = R"("signal": [-82.0, -83.0])";
    // The replacement below depends on the exact spacing json_text writes. If that changes, this
    // stops the test with a clear failure instead of an out_of_range from replace.
    ASSERT_NE(text.find(row), std::string::npos);
    for (const std::string first : {"[-1.0, -2.0, -3.0, -4.0]", "[-1.0]"}) {
        std::string repeated = text;
        // Neither first list fits the two channels of the analysis, having four levels or one. The
        // load succeeds only if the length is checked on the list that holds in the end.
        repeated.replace(repeated.find(row), row.size(), R"("signal": )" + first + R"(, "signal": [-82.5, -83.5])");
        test::write_file(dir / "repeated.brx", repeated);
        const auto dc = load_ok((dir / "repeated.brx").string());
        ASSERT_TRUE(dc);
        EXPECT_EQ(dc->analysis_10k.data[1].signal, (std::vector<float>{-82.5f, -83.5f})) << first;
        // The capacity shows that the row does not hang on to room for the four levels it was
        // first given. Files have many rows, so such leftovers would add up.
        EXPECT_EQ(dc->analysis_10k.data[1].signal.capacity(), 2u) << first;
    }
}

TEST(BrxReader, KeysOfOlderGenerations) {
    TempDir dir;
    Json content = test::small_brx();
    // Moves the flag from "general" to the top level, where older files have it. Both places have
    // to be accepted.
    content["general"].erase("have_calibration");
    content["have_calibration"] = false;
    content["general"]["num_channels"] = 2;
    content["general"].erase("source_file_format");
    auto dc = load_ok(test::write_brx(dir, content));
    ASSERT_TRUE(dc);
    EXPECT_FALSE(dc->have_calibration);
    EXPECT_EQ(dc->num_iq_channels, 1);  // num_iq_channels wins over the older name
    EXPECT_EQ(dc->file_list[0].file_format, "");
    // Continues with the document from above: with the newer name gone, num_channels is what
    // remains, and its 2 is taken.
    content["general"].erase("num_iq_channels");
    dc = load_ok(test::write_brx(dir, content));
    EXPECT_EQ(dc->num_iq_channels, 2);
}

TEST(BrxReader, WithoutCalibrationOnlyTheMethodIsRead) {
    TempDir dir;
    Json content = test::small_brx();
    content["general"]["calibration_method"] = "Known_2";
    content["general"]["calibration_reference1_hz"] = 999000;
    // Strings where a number and an array belong: reading either one would be a fault, so a
    // successful load proves that they are passed over while have_calibration is false.
    content["general"]["calibration_version"] = "not read";
    content["calibration"] = "not read";
    const auto dc = load_ok(test::write_brx(dir, content));
    ASSERT_TRUE(dc);
    EXPECT_EQ(dc->calibration.calibration_method, "Known_2");
    EXPECT_TRUE(dc->calibration.reference_frequencies_hz.empty());
    EXPECT_TRUE(dc->calibration.data.empty());
}

TEST(BrxReader, CalibrationLayoutByVersion) {
    TempDir dir;
    // A null version stands for a file without the entry. 2.0 has to act like 2, and 7 like 3, so
    // later versions fall under the newest layout.
    for (const Json& version : {Json(2), Json(2.0), Json(3), Json(7), Json(1), Json()}) {
        Json content = test::small_brx();
        content["general"]["have_calibration"] = true;
        if (version.is_null()) {
            content["general"].erase("calibration_version");
        } else {
            content["general"]["calibration_version"] = version;
        }
        content["calibration"] = Json::array(
            {{{"date", "2024-03-05 10:00:00.0"}, {"deviation_absolute", 10}, {"deviation_linear", 2}, {"measured_snr_1_db", 20.5}}});
        const auto dc = load_ok(test::write_brx(dir, content));
        ASSERT_TRUE(dc);
        const CalibrationData& p = dc->calibration.data.at(0);
        // The JSON library compares integers and reals by value, so this is true for 2.0 as well.
        const bool v2 = version == 2;
        // The null test has to come first, as get throws on a null. One diagnostic is expected
        // from version 2 on, measured_snr_1_db; version 1 and files without a version drop it.
        const bool with_diagnostics = !version.is_null() && version.get<double>() >= 2;
        // Version 2 turns 10 with a linear part of 2 into 8; the other layouts keep the 10.
        EXPECT_EQ(p.deviation_absolute, v2 ? 8.0 : 10.0) << version.dump();
        EXPECT_EQ(p.diagnostics.size(), with_diagnostics ? 1u : 0u) << version.dump();
    }
}

TEST(BrxReader, HiddenChannelsOnlyForMediumWave) {
    TempDir dir;
    for (const char* name : {"analysis_5k", "analysis_1k", "analysis_fm"}) {
        Json content = test::small_brx();
        content["analysis_list"] = Json::array({name});
        content[name] = content["analysis_10k"];
        content[name]["hidden_channels_khz"] = Json::array({535});
        // The copied rows hold two levels each, so the range has to be exactly one step wide. For
        // a step of 5 kHz that is 530 to 535; leaving the old end would make the row length the
        // fault and hide what is tested.
        content[name]["khz_last"] = 530 + analysis_step_khz(name);  // two channels
        content.erase("analysis_10k");
        const auto dc = load_ok(test::write_brx(dir, content));
        ASSERT_TRUE(dc);
        EXPECT_TRUE(dc->analysis(name)->hidden_channels_khz.empty()) << name;
        EXPECT_EQ(dc->analysis(name)->data.size(), 2u) << name;
    }
}

TEST(BrxReader, ChannelFrequencies) {
    EXPECT_EQ(channel_frequencies(100, 103, 1), (std::vector<std::int64_t>{100, 101, 102, 103}));
    // (1602 - 531) / 9 + 1 = 120, with the end on the raster.
    const auto nine = channel_frequencies(531, 1602, 9);
    EXPECT_EQ(nine.size(), 120u);
    EXPECT_EQ(nine.back(), 1602);
    // 1705 is not on the raster that starts at 530, so the list stops at the last step below it.
    EXPECT_EQ(channel_frequencies(530, 1705, 10).back(), 1700);
    // A range that runs backwards gives an empty list and no exception, so a caller that needs
    // channels has to check for that itself.
    EXPECT_TRUE(channel_frequencies(540, 530, 10).empty());
    EXPECT_THROW(channel_frequencies(0, 1'000'000'000'000, 1), DataFileError);
    // Counting from 0, an end of kMaxChannels - 1 gives exactly the permitted number; one more
    // step is refused.
    EXPECT_EQ(channel_frequencies(0, kMaxChannels - 1, 1).size(), kMaxChannels);
    EXPECT_THROW(channel_frequencies(0, kMaxChannels, 1), DataFileError);
}

TEST(BrxReader, OutlierCheck) {
    const auto run = [](std::vector<double> absolute, std::vector<double> linear) {
        std::vector<CalibrationData> points;
        // Both lists must have the same length, since linear is indexed by the size of absolute.
        // Diagnostics start as an empty object, so anything found there later was put there by the
        // check.
        for (std::size_t i = 0; i < absolute.size(); ++i)
            points.push_back(CalibrationData{UtcTime{}, absolute[i], linear[i], Json::object()});
        correct_calibration_outliers(points);
        return points;
    };
    // Four points are never changed.
    for (const auto& p : run({0, 0, 9, 0}, {0, 0, 0, 0})) EXPECT_TRUE(p.diagnostics.empty());
    // Five is the smallest number of points that gets corrected. The 5 among zeros is replaced by
    // 0, and the mark tells a reader that the value was not measured.
    auto points = run({0, 0, 5, 0, 0}, {0, 0, 0, 0, 0});
    EXPECT_EQ(points[2].deviation_absolute, 0.0);
    EXPECT_EQ(points[2].diagnostics.dump(), R"({"correction":["loading"]})");
    // Points without any spread must not be taken for outliers of each other.
    for (const auto& p : run({4, 4, 4, 4, 4, 4}, {1, 1, 1, 1, 1, 1})) EXPECT_TRUE(p.diagnostics.empty());
    // An outlier in the linear part alone is enough to mark the point. The 2.5 becomes 2, the
    // value of its neighbours.
    points = run({0, 0, 0, 0, 0}, {2, 2, 2.5, 2, 2});
    EXPECT_EQ(points[2].deviation_linear, 2.0);
    EXPECT_EQ(points[2].deviation_absolute, 0.0);
    EXPECT_FALSE(points[2].diagnostics.empty());
    // A non-finite neighbour makes no replacement (no comparison holds).
    points = run({0, NAN, 5, 0, 0}, {0, 0, 0, 0, 0});
    EXPECT_EQ(points[2].deviation_absolute, 5.0);
}

TEST(BrxReader, ImportOfSelectedFilesFindsItsRecordings) {
    TempDir dir;
    std::filesystem::create_directories(dir / "rec");
    // Only a.wav is created. The b.wav named below does not exist, and that must not prevent the
    // load.
    test::write_file(dir / "rec" / "a.wav", "x");
    Json content = test::small_brx();
    content["general"]["import_path"] =
        Json::array({(dir / "rec" / "a.wav").string(), (dir / "rec" / "b.wav").string()});
    std::filesystem::create_directories(dir / "data");
    // The data file goes into a directory beside "rec", so the recording is found through the
    // paths in import_path and not because it lies next to the data file.
    const auto dc = load_ok(test::write_brx(dir, content, "data/set.brx"));
    ASSERT_TRUE(dc);
    EXPECT_TRUE(dc->import_path.is_array());
    EXPECT_EQ(dc->file_list[0].path, (dir / "rec" / "a.wav").string());
    EXPECT_TRUE(dc->file_list[0].accessible);
}

TEST(BrxReader, DeeplyNestedOrHugeValuesDoNotCrash) {
    TempDir dir;
    Json content = test::small_brx();
    std::string text = json_text(content);
    // Inserted before the closing brace, so the text is still well-formed JSON and nothing but its
    // depth can be the reason for the refusal. A parser that calls itself for each level could run
    // out of stack on 100000 of them.
    text.insert(text.size() - 1, ", \"deep\": " + std::string(100000, '[') + std::string(100000, ']'));
    test::write_file(dir / "deep.brx", text);
    EXPECT_EQ(release_message((dir / "deep.brx").string()), "Incompatible or corrupt file");
}

// Values no recording can give are refused before anything is drawn or sized by
// them: the window would spin on a frequency near the type's limit.
TEST(BrxReader, ValuesNoRecordingCanGiveAreRefused) {
    TempDir dir;
    const std::function<void(Json&)> crafted[] = {
        [](Json& j) {
            // The end is the largest 64-bit integer, so one more step of 10 past the last channel
            // would overflow. The range itself is short, 160 kHz, which shows that a limit on the
            // number of channels is not enough.
            j["analysis_10k"]["khz_first"] = 9223372036854775647;
            j["analysis_10k"]["khz_last"] = 9223372036854775807;
        },
        [](Json& j) {
            // Two channels, as many as the rows have levels, so only the negative frequencies are
            // at fault.
            j["analysis_10k"]["khz_first"] = -20;
            j["analysis_10k"]["khz_last"] = -10;
        },
        [](Json& j) {
            // Again two channels: the first lies on the limit, the second one step beyond it.
            j["analysis_10k"]["khz_first"] = kMaxChannelKhz;
            j["analysis_10k"]["khz_last"] = kMaxChannelKhz + 10;
        },
    };
    for (const auto& craft : crafted) {
        Json content = test::small_brx();
        craft(content);
        EXPECT_EQ(release_message(test::write_brx(dir, content)), "Incompatible or corrupt file") << content["analysis_10k"]["khz_first"];
    }
    // More channels than any raster over 10 GHz has, in a small file.
    Json wide = test::small_brx();
    wide["analysis_1k"] = wide["analysis_10k"];
    wide["analysis_1k"]["khz_first"] = 0;
    // Starting at 0 with a step of 1 kHz, an end of kMaxChannels makes kMaxChannels + 1 channels.
    wide["analysis_1k"]["khz_last"] = static_cast<std::int64_t>(kMaxChannels);  // one channel too many
    wide["analysis_list"] = Json::array({"analysis_1k"});
    wide.erase("analysis_10k");
    EXPECT_EQ(release_message(test::write_brx(dir, wide)), "Incompatible or corrupt file");
    // The largest range still loads as far as its rows allow (they hold two levels).
    wide["analysis_1k"]["khz_first"] = kMaxChannelKhz - 1;
    wide["analysis_1k"]["khz_last"] = kMaxChannelKhz;
    EXPECT_TRUE(load_ok(test::write_brx(dir, wide)));
}

// Reals that no recording or import gives (1e300, NaN, ...) are refused like any
// other fault of the file; a calibration value that is not finite marks a point
// that could not be measured and stays, as the readers pass it over. Before,
// they loaded, and the player and the exports cast them to integers.
TEST(BrxReader, RealsBeyondWhatARecordingGivesAreRefused) {
    TempDir dir;
    const double inf = std::numeric_limits<double>::infinity();
    // Adds a calibration whose values are all in range, so the one value replaced later is the
    // only fault in the document.
    const auto calibrated = [](Json& j) {
        j["general"]["have_calibration"] = true;
        j["general"]["calibration_version"] = 2;
        j["general"]["calibration_reference1_hz"] = 1000000;
        j["calibration"] = Json::array({{{"date", "2024-03-05 10:00:00.000000"},
                                         {"deviation_absolute", 1.5},
                                         {"deviation_linear", -0.25},
                                         {"measured_ref_1_hz", 1000001.5},
                                         {"measured_snr_1_db", 30.0}}});
    };
    using Place = std::function<Json&(Json&)>;
    // Which of the values a member keeps: none, those that are not finite (a
    // measurement that failed), the finite ones (a contrast limit of the import).
    enum class Keeps { none, unmeasured, finite };
    // The name has to match the member as the reader's message spells it, since the test searches
    // the message for it.
    const struct {
        const char* name;
        Place place;
        Keeps keeps;
    } places[] = {
        {"sampling_rate_hz", [](Json& j) -> Json& { return j["general"]["sampling_rate_hz"]; }, Keeps::none},
        {"center_frequency_hz", [](Json& j) -> Json& { return j["general"]["center_frequency_hz"]; }, Keeps::none},
        {"num_frames", [](Json& j) -> Json& { return j["file_list"][0]["num_frames"]; }, Keeps::none},
        {"calibration_version", [](Json& j) -> Json& { return j["general"]["calibration_version"]; }, Keeps::none},
        {"calibration_reference1_hz", [](Json& j) -> Json& { return j["general"]["calibration_reference1_hz"]; },
         Keeps::none},
        {"contrast_minimum", [](Json& j) -> Json& { return j["analysis_10k"]["contrast_minimum"]; }, Keeps::finite},
        {"contrast_maximum", [](Json& j) -> Json& { return j["analysis_10k"]["contrast_maximum"]; }, Keeps::finite},
        {"deviation_absolute", [](Json& j) -> Json& { return j["calibration"][0]["deviation_absolute"]; },
         Keeps::unmeasured},
        {"deviation_linear", [](Json& j) -> Json& { return j["calibration"][0]["deviation_linear"]; },
         Keeps::unmeasured},
        {"measured_ref_1_hz", [](Json& j) -> Json& { return j["calibration"][0]["measured_ref_1_hz"]; },
         Keeps::unmeasured},
        {"measured_snr_1_db", [](Json& j) -> Json& { return j["calibration"][0]["measured_snr_1_db"]; },
         Keeps::unmeasured},
    };
    for (const auto& place : places) {
        for (const double value : {1e300, -1e300, std::nan(""), inf, -inf}) {
            Json content = test::small_brx();
            calibrated(content);
            place.place(content) = value;
            const std::string path = test::write_brx(dir, content);
            // A value is kept when its kind matches what the member keeps. For 1e300,
            // contrast_minimum loads and deviation_absolute is refused; for NaN it is the other
            // way round. Keeps::none equals neither kind, so those members refuse all five values.
            const bool kept = place.keeps == (std::isfinite(value) ? Keeps::finite : Keeps::unmeasured);
            EXPECT_EQ(release_message(path), kept ? "loaded" : "Incompatible or corrupt file") << place.name << " " << value;
            if (kept) continue;
            DataLoader loader([](const std::string&, FileNameTime) -> std::optional<UtcTime> { return std::nullopt; });
            // Caught by hand because the text matters: it must name the faulty member. An
            // exception of another type is not caught here and fails the test.
            try {
                loader.load_file(path, false);
                ADD_FAILURE() << place.name << " " << value << " loaded";
            } catch (const DataFileError& e) {
                EXPECT_NE(std::string(e.what()).find(std::string(place.name) + " is "), std::string::npos) << e.what();
            }
        }
    }
    // The ends of the ranges load.
    Json ends = test::small_brx();
    calibrated(ends);
    // The limits themselves are allowed: 10 GHz for the rate, the same on either side of zero for
    // the centre, and 1e6 for the linear deviation. A contrast limit just has to be finite.
    ends["general"]["sampling_rate_hz"] = 1e10;
    ends["general"]["center_frequency_hz"] = -1e10;
    ends["calibration"][0]["deviation_linear"] = 1e6;
    ends["analysis_10k"]["contrast_maximum"] = 1e300;
    EXPECT_TRUE(load_ok(test::write_brx(dir, ends)));
}

// Levels beyond a float's range are the infinity of their sign (a level the
// import could not measure may be NaN, and stays).
TEST(BrxReader, LevelsBeyondAFloatAreInfinite) {
    TempDir dir;
    Json content = test::small_brx();
    content["analysis_10k"]["data"][0]["signal"] = Json::array({1e300, std::nan("")});
    // The largest float is about 3.4e38, so -1e39 is just outside and -1e300 far outside. C++
    // leaves a cast of such a double to float undefined, so the reader has to choose the infinity
    // explicitly.
    content["analysis_10k"]["data"][0]["noise"] = Json::array({-1e300, -1e39});
    const auto dc = load_ok(test::write_brx(dir, content));
    ASSERT_TRUE(dc);
    const AnalysisData& row = dc->analysis_10k.data[0];
    EXPECT_EQ(row.signal[0], std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(row.signal[1]));
    EXPECT_EQ(row.noise[0], -std::numeric_limits<float>::infinity());
    EXPECT_EQ(row.noise[1], -std::numeric_limits<float>::infinity());
}

// Members in the hundreds of thousands, at the top and inside an analysis, and
// an analysis named again and again: read in linear time, a repeated member
// keeping its first place and taking its last value.
TEST(BrxReader, ManyMembersReadInLinearTime) {
    TempDir dir;
    std::string text = json_text(test::small_brx());
    std::string extra;
    // 50000 names, each given twice: x7 comes with 7 and later with 50007. Each member starts with
    // a comma, ready to follow another one.
    for (int i = 0; i < 100000; ++i) extra += ", \"x" + std::to_string(i % 50000) + "\": " + std::to_string(i);
    // Relies on analysis_10k being the last member of the text and on "data" being its first. It
    // is cut out before the extra members go in, so the 2000 copies stay small.
    std::string analysis = text.substr(text.find("\"analysis_10k\": {\"data\""));
    analysis.pop_back();  // the closing brace of the whole
    text.insert(text.size() - 1, extra);
    const std::size_t inside = text.find("\"khz_first\"");
    // Here the extra members stand in front of an existing one, so the leading comma and blank are
    // dropped and a comma is added at the end.
    text.insert(inside, extra.substr(2) + ", ");
    for (int i = 0; i < 2000; ++i) text.insert(text.size() - 1, ", " + analysis);
    test::write_file(dir / "wide.brx", text);
    const auto dc = load_ok((dir / "wide.brx").string());
    ASSERT_TRUE(dc);
    // The analysis occurs 2001 times with two rows each. Two rows in the result mean that a
    // repetition replaces the rows and does not append to them.
    EXPECT_EQ(dc->analysis_10k.data.size(), 2u);
    EXPECT_EQ(dc->analysis_10k.khz_last, 540);
}

// The kept data files of whole imports (every method's level lists as the
// writer writes them): each level is the float of the double its text gives,
// read here through the reader's general path.
TEST(BrxReader, KeptDataFilesGiveTheFloatOfEveryLevel) {
    TempDir dir;
    const std::filesystem::path kept = std::filesystem::path(BRELLIX_SOURCE_TEST_DATA) / "analysis";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kept)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::string text = test::read_file(entry.path());
        // The kept files have a placeholder where the build number belongs. The copy gets 1492,
        // which is above the lowest accepted build of 1010; the kept file itself is not touched.
        const std::size_t build = text.find("<build>");
        ASSERT_NE(build, std::string::npos);
        text.replace(build, 7, "1492");
        const auto path = dir / entry.path().filename();
        test::write_file(path, text);
        const auto dc = load_ok(path.string());
        ASSERT_TRUE(dc);
        const Json document = parse_json_text(text);
        for (const std::string& name : dc->analysis_list) {
            const Json& rows = document.at(name).at("data");
            const auto& loaded = dc->analysis(name)->data;
            ASSERT_EQ(loaded.size(), rows.size());
            for (std::size_t r = 0; r < rows.size(); ++r) {
                for (const char* key : {"signal", "noise"}) {
                    const Json& levels = rows[r].at(key);
                    // Both operands are vectors that live in the container, so the reference binds
                    // to the row itself and nothing is copied.
                    const std::vector<float>& row = std::string(key) == "signal" ? loaded[r].signal : loaded[r].noise;
                    ASSERT_EQ(row.size(), levels.size());
                    // The expected value goes from text to double and then to float. Reading the
                    // text straight into a float rounds once instead of twice and can differ in
                    // the last bit. The comparison also needs levels that are not NaN.
                    for (std::size_t k = 0; k < levels.size(); ++k)
                        ASSERT_EQ(row[k], static_cast<float>(levels[k].get<double>())) << name << " row " << r << " " << key;
                }
            }
        }
        ++files;
    }
    // An empty directory would skip the loop and pass without having checked anything.
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace brellix
