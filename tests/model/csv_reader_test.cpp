/*
 * Builds small legacy CSV files as text, loads them through DataLoader and checks the container or
 * the refusal; the LoaderEntry tests at the end cover what both formats share. legacy_csv writes
 * the six header lines and the rows, and load_csv stores the text and sorts the result into a
 * container or a message. As in the .brx tests, the release flag decides whether a fault becomes a
 * message or an exception, while a too old creator revision is a message either way. Reader choice
 * depends on the file name, so the name given to a test file matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/data_loader.h"
#include "model_fixtures.h"
#include "platform/helpers.h"
#include "platform/version.h"

namespace brellix {
namespace {

using test::TempDir;

// A legacy file: header lines, then the given rows.
std::string legacy_csv(const std::string& line3, const std::vector<std::string>& rows,
                       const std::string& line5 = "", const std::string& line6 = "",
                       const std::string& line1 = "Pallimor,601,2019-11-03") {
    std::string text = line1 + "\n\"C:\\recordings\\mw\",\"/legacy/recordings\"\n" + line3 + "\n3,10,30\n" + line5 +
                       "\n" + line6 + "\n";
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

// Either the container is set and the message empty, or the container is missing and the message
// says why.
struct Loaded {
    std::optional<std::shared_ptr<DataContainer>> container;
    std::string message;
};

// With release left at false a content fault is thrown through this function, so a test that wants
// the message has to pass true. The same name is overwritten by the next call, which lets one
// directory serve a whole table of cases.
Loaded load_csv(const TempDir& dir, const std::string& text, bool release = false, const std::string& name = "band.csv") {
    test::write_file(dir / name, text);
    DataLoader loader([](const std::string&, FileNameTime) -> std::optional<UtcTime> { return std::nullopt; });
    auto result = loader.load_file((dir / name).string(), release);
    if (result.ok()) return {result.value(), ""};
    return {std::nullopt, result.message()};
}

// Date, recording, frame count and an integer field, then one signal and noise pair. That fits a
// header range of 500 to 510, which is a single channel because the end is not included.
const std::string kRowN1 = "2019-11-03 17:45:00.000000,rec1.wav,480000,0,-61.5,-90.2";

TEST(CsvReader, CreatorRevision) {
    TempDir dir;
    const auto old = load_csv(dir, legacy_csv("500,510,48000,500000", {kRowN1}, "", "", "Pallimor,600,x"), true);
    EXPECT_EQ(old.message, "File was created by a too old Pallimor version.");
    // One line is not a complete file, yet the answer is the revision message: the creator line is
    // judged before the rest is needed.
    EXPECT_EQ(load_csv(dir, "Pallimor,600\n", false).message, "File was created by a too old Pallimor version.");
    const auto ok = load_csv(dir, legacy_csv("500,510,48000,500000", {kRowN1}));
    ASSERT_TRUE(ok.container);
    const DataContainer& dc = **ok.container;
    // Legacy files have their own name in the list, but the rows go into analysis_10k, with
    // highres_analysis off to tell them apart.
    EXPECT_EQ(dc.analysis_list, (std::vector<std::string>{"analysis_10k_lowres"}));
    EXPECT_FALSE(dc.analysis_10k.highres_analysis);
    EXPECT_EQ(dc.import_path, "/legacy/recordings");
    EXPECT_EQ(dc.sampling_rate_hz, 48000.0);
    EXPECT_EQ(dc.center_frequency_hz, 500000.0);
    EXPECT_EQ(dc.analysis_10k.contrast.db_min, 3.0);
    EXPECT_EQ(dc.analysis_10k.contrast.db_max, 30.0);
    EXPECT_EQ(dc.num_iq_channels, 1);
    EXPECT_EQ(dc.qth_name, "");
    EXPECT_TRUE(dc.averages.empty());
    EXPECT_FALSE(dc.analysis_10k.data[0].new_block);
}

TEST(CsvReader, CalibrationFlag) {
    TempDir dir;
    // The three fields after the level pair matter only in a calibrated file. Without the flag
    // they are ignored, so the same row serves all cases.
    const std::string row = kRowN1 + ",x,0.25,12.5";
    // The optional fifth field switches calibration on when it consists of digits alone and is not
    // zero. Thus 25 counts, while -1, 1.0 and a 1 after a blank do not; these are no faults and
    // just mean no calibration.
    const struct { std::string line3; bool calibrated; } cases[] = {
        {"500,510,48000,500000", false},      {"500,510,48000,500000,", false},
        {"500,510,48000,500000,0", false},    {"500,510,48000,500000,-1", false},
        {"500,510,48000,500000,1.0", false},  {"500,510,48000,500000, 1", false},
        {"500,510,48000,500000,1", true},     {"500,510,48000,500000,25", true},
    };
    for (const auto& c : cases) {
        const auto loaded = load_csv(dir, legacy_csv(c.line3, {row, row}));
        ASSERT_TRUE(loaded.container) << c.line3 << loaded.message;
        const DataContainer& dc = **loaded.container;
        EXPECT_EQ(dc.have_calibration, c.calibrated) << c.line3;
        // Each row brings its own calibration point, so two rows give two.
        EXPECT_EQ(dc.calibration.data.size(), c.calibrated ? 2u : 0u) << c.line3;
        EXPECT_EQ(dc.calibration.calibration_method, c.calibrated ? std::optional<std::string>("CSV1") : std::nullopt);
    }
}

TEST(CsvReader, RowFieldsWithCalibration) {
    TempDir dir;
    const auto loaded = load_csv(
        dir, legacy_csv("500,520,48000,500000,1",
                        {"2020-01-05 18:00:00.5,rec1.wav,480000,0,-61.5,-90.2,-70.0,-88.4,x,0.25,12.5"}));
    ASSERT_TRUE(loaded.container) << loaded.message;
    const DataContainer& dc = **loaded.container;
    // Signal and noise alternate, and the calibration follows the last pair. With two channels the
    // pairs fill fields 4 to 7, counted from 0; field 8 is skipped, field 9 is the linear
    // deviation and field 10 the absolute one.
    const AnalysisData& row = dc.analysis_10k.data.at(0);
    EXPECT_EQ(row.date, string_to_date("2020-01-05 18:00:00.500000"));
    EXPECT_EQ(row.signal, (std::vector<float>{-61.5f, -70.0f}));
    EXPECT_EQ(row.noise, (std::vector<float>{-90.2f, -88.4f}));
    EXPECT_EQ(dc.calibration.data.at(0).deviation_absolute, 12.5);
    EXPECT_EQ(dc.calibration.data.at(0).deviation_linear, 0.25);
    EXPECT_TRUE(dc.calibration.data.at(0).diagnostics.empty());
    EXPECT_TRUE(dc.calibration.reference_frequencies_hz.empty());
}

TEST(CsvReader, ChannelRange) {
    TempDir dir;
    // The end of the range is exclusive: (1710 - 500) / 10 = 121 channels up to 1700. For 1705 the
    // division leaves 120 channels. There khz_last is the end less one step, 1695, while the last
    // listed frequency is 500 + 119 * 10 = 1690, so the two need not agree.
    const struct { const char* line3; std::size_t channels; std::int64_t last; } cases[] = {
        {"500,1710,48000,500000", 121, 1700},
        {"500,1705,48000,500000", 120, 1695},
    };
    for (const auto& c : cases) {
        std::string row = "2020-01-05 18:00:00.0,a.wav,48000,0";
        for (std::size_t k = 0; k < c.channels; ++k) row += ",-60.0,-90.0";
        const auto loaded = load_csv(dir, legacy_csv(c.line3, {row}));
        ASSERT_TRUE(loaded.container) << loaded.message;
        const AnalysisInfo10K& a = (*loaded.container)->analysis_10k;
        EXPECT_EQ(a.num_channels, static_cast<std::int64_t>(c.channels));
        EXPECT_EQ(a.khz_first, 500);
        EXPECT_EQ(a.khz_last, c.last);
        EXPECT_EQ(a.frequency_list_khz->size(), c.channels);
        EXPECT_EQ(a.frequency_list_khz->back(), c.channels == 121 ? 1700 : 1690);
        EXPECT_EQ(a.data[0].signal.size(), c.channels);
    }
}

TEST(CsvReader, HiddenChannels) {
    TempDir dir;
    // The multiples of 90 from 540 to 1530, which are the frequencies that the 9 kHz and 10 kHz
    // rasters have in common.
    const std::vector<std::int64_t> defaults = {540, 630, 720, 810, 900, 990, 1080, 1170, 1260, 1350, 1440, 1530};
    auto loaded = load_csv(dir, legacy_csv("500,510,48000,500000", {kRowN1}));
    ASSERT_TRUE(loaded.container);
    EXPECT_EQ((*loaded.container)->analysis_10k.hidden_channels_khz, defaults);
    loaded = load_csv(dir, legacy_csv("500,510,48000,500000", {kRowN1}, "540,549", "1000,630,1000"));
    ASSERT_TRUE(loaded.container) << loaded.message;
    EXPECT_EQ((*loaded.container)->analysis_10k.hidden_channels_khz,
              (std::vector<std::int64_t>{630, 720, 810, 900, 990, 1080, 1170, 1260, 1350, 1440, 1530, 1000}));
}

TEST(CsvReader, ALongHiddenChannelLineReadsInLinearTime) {
    TempDir dir;
    std::string shown;
    std::string hidden;
    for (int i = 0; i < 320000; ++i) {
        // Runs through the twelve default channels over and over, so none of them is left at the
        // end.
        shown += (i > 0 ? "," : "") + std::to_string(540 + 90 * (i % 12));
        // 160000 different channels, each given twice. Searching the list anew for each entry
        // would take billions of steps.
        hidden += (i > 0 ? "," : "") + std::to_string(2000 + i % 160000);
    }
    const auto loaded = load_csv(dir, legacy_csv("500,510,48000,500000", {kRowN1}, shown, hidden));
    ASSERT_TRUE(loaded.container) << loaded.message;
    const auto& list = (*loaded.container)->analysis_10k.hidden_channels_khz;
    ASSERT_EQ(list.size(), 160000u);
    EXPECT_EQ(list.front(), 2000);
    EXPECT_EQ(list.back(), 161999);
}

TEST(CsvReader, ChannelsNoRecordingCanGiveAreRefused) {
    TempDir dir;
    // The first and third ranges are one channel wide and fit the single level pair of the row, so
    // it is the frequencies that are refused and not the row length. The third one ends at the
    // largest 64-bit integer.
    for (const char* line3 : {"-10,0,48000,500000", "0,100000010,48000,500000", "9223372036854775797,9223372036854775807,48000,500000"})
        EXPECT_EQ(load_csv(dir, legacy_csv(line3, {kRowN1}), true).message, "Incompatible or corrupt file") << line3;
}

TEST(CsvReader, RecordingListFromRuns) {
    TempDir dir;
    const auto row = [](const char* time, const char* name, const char* frames) {
        return std::string("2020-01-05 ") + time + "," + name + "," + frames + ",0,-60.0,-90.0";
    };
    // Neighbouring rows with the same name form one recording, which takes its start and frame
    // count from the first of them; the 9 in the later rows is not used. A.wav returns after B.wav
    // and therefore counts as a new recording.
    const auto loaded = load_csv(dir, legacy_csv("500,510,48000,500000",
                                                 {row("18:00:00.0", "A.wav", "1000"), row("18:00:10.0", "A.wav", "9"),
                                                  row("18:01:00.0", "B.wav", "2000"), row("18:01:10.0", "B.wav", "9"),
                                                  row("18:02:00.0", "A.wav", "1000000")}));
    ASSERT_TRUE(loaded.container) << loaded.message;
    const DataContainer& dc = **loaded.container;
    // Three runs and the closing entry.
    ASSERT_EQ(dc.file_list.size(), 4u);
    EXPECT_EQ(dc.file_list[0].name, "A.wav");
    EXPECT_EQ(dc.file_list[0].frames, 1000);
    EXPECT_EQ(dc.file_list[1].name, "B.wav");
    EXPECT_EQ(dc.file_list[1].date, string_to_date("2020-01-05 18:01:00.0"));
    EXPECT_EQ(dc.file_list[2].name, "A.wav");
    EXPECT_FALSE(dc.file_list[3].name);
    // 1000000 frames at 48000 Hz: 20.833333 s after the last start.
    EXPECT_EQ(dc.file_list[3].date, string_to_date("2020-01-05 18:02:20.833333"));
    EXPECT_EQ(dc.date_end, dc.file_list[3].date);
    EXPECT_EQ(dc.date_begin, dc.file_list[0].date);
    EXPECT_EQ(dc.file_list[3].file_format, "");
    EXPECT_EQ(dc.file_list[0].path, "/legacy/recordings/A.wav");
    EXPECT_FALSE(dc.file_list[3].path);
}

TEST(CsvReader, FaultsAreRaised) {
    TempDir dir;
    // Some ranges are chosen for the arithmetic. From 500 to 495 the width is -5, and -5 / 10 is 0
    // in C++, so testing for a negative channel count would miss it. The widest range overflows
    // when its ends are subtracted, and an end of -9223372036854775800 overflows when one step is
    // taken off.
    const std::string faults[] = {
        legacy_csv("500,510,48000,500000", {"2019-11-03 17:45:00,rec1.wav,480000,0,-61.5,-90.2"}),  // no fraction
        legacy_csv("500,510,48000,500000", {kRowN1, ""}),                  // an empty line among the rows
        legacy_csv("500,510,48000,500000", {}),                            // no rows
        legacy_csv("500,510,0,500000", {kRowN1}),                          // rate 0
        legacy_csv("500,510,48000", {kRowN1}),                             // line 3 too short
        legacy_csv("500,510,48000,500000", {"2019-11-03 17:45:00.0,a.wav,480000"}),
        legacy_csv("500,510,48000,500000", {"2019-11-03 17:45:00.0,a.wav,480000,0.5,-61.5,-90.2"}),
        legacy_csv("500,510,48000,500000", {"2019-11-03 17:45:00.0,a.wav,480000,0,-61.5,loud"}),
        legacy_csv("500,520,48000,500000", {kRowN1}),                      // fewer levels than channels
        legacy_csv("500,510,48000,500000,1", {kRowN1 + ",x,0.25"}),        // deviation missing
        legacy_csv("510,500,48000,500000", {kRowN1}),                      // range ends before it starts
        legacy_csv("500,495,48000,500000", {kRowN1}),                      // ... by less than a channel
        legacy_csv("-9223372036854775807,9223372036854775807,48000,500000", {kRowN1}),  // width beyond 64 bits
        legacy_csv("-9223372036854775807,-9223372036854775800,48000,500000", {kRowN1}),  // last channel beyond
        legacy_csv("500,510,48000,500000", {kRowN1}, "540,x"),
        legacy_csv("500,510,48000,500000", {kRowN1}, "", "", "Pallimor,601"),  // no creation date
        "Pallimor,601,x\n\"a\",\"b\"\n500,510,48000,500000\n3,10,30\n\n",       // five header lines
        // Numbers no recording gives: a rate beyond 10 GHz, a centre beyond it, a
        // clock deviation beyond what a clock can be off.
        legacy_csv("500,510,48000000000,500000", {kRowN1}),
        legacy_csv("500,510,48000,-20000000000", {kRowN1}),
        legacy_csv("500,510,48000,500000,1", {kRowN1 + ",x,1e300,12.5"}),
        legacy_csv("500,510,48000,500000,1", {kRowN1 + ",x,0.25,-1e300"}),
    };
    int index = 0;
    for (const std::string& text : faults) {
        // The index counts from 0, so 0 is the row whose date has no fraction.
        EXPECT_EQ(load_csv(dir, text, true).message, "Incompatible or corrupt file") << index;
        test::write_file(dir / "band.csv", text);
        DataLoader loader;
        EXPECT_ANY_THROW(loader.load_file((dir / "band.csv").string(), false)) << index;
        ++index;
    }
}

// Levels beyond a float are the infinity of their sign; a clock deviation that
// is not finite marks a point that could not be measured, and stays.
TEST(CsvReader, LevelsBeyondAFloatAndUnmeasuredDeviations) {
    TempDir dir;
    const auto loaded =
        load_csv(dir, legacy_csv("500,510,48000,500000,1", {"2020-01-05 18:00:00.5,rec1.wav,480000,0,1e300,-1e300,x,nan,inf"}));
    ASSERT_TRUE(loaded.container) << loaded.message;
    const DataContainer& dc = **loaded.container;
    EXPECT_EQ(dc.analysis_10k.data.at(0).signal[0], std::numeric_limits<float>::infinity());
    EXPECT_EQ(dc.analysis_10k.data.at(0).noise[0], -std::numeric_limits<float>::infinity());
    // inf and nan are accepted here, while a finite 1e300 in the same field is refused in
    // FaultsAreRaised.
    EXPECT_TRUE(std::isinf(dc.calibration.data.at(0).deviation_absolute));
    EXPECT_TRUE(std::isnan(dc.calibration.data.at(0).deviation_linear));
}

TEST(CsvReader, LineEndsAndBlanksInIntegers) {
    TempDir dir;
    // Blanks around an integer and an underscore between digits are accepted, so 48_000 is 48000.
    std::string text = legacy_csv(" 500 , 510 ,48_000,500000", {kRowN1});
    std::string crlf;
    // With these line ends a carriage return would stick to the last field of a line, such as the
    // centre frequency or the last noise level, unless the reader strips it.
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const auto loaded = load_csv(dir, crlf);
    ASSERT_TRUE(loaded.container) << loaded.message;
    EXPECT_EQ((*loaded.container)->sampling_rate_hz, 48000.0);
    EXPECT_EQ((*loaded.container)->file_list[0].name, "rec1.wav");
}

TEST(LoaderEntry, ReaderChosenByName) {
    TempDir dir;
    const std::string csv = legacy_csv("500,510,48000,500000", {kRowN1});
    const std::string brx = json_text(test::small_brx());
    // The last extension decides, in upper or lower case. Any other name, even one without an
    // extension, goes to the .brx reader.
    const struct { const char* name; bool is_csv; } cases[] = {
        {"BAND.CSV", true}, {"x.brx.csv", true}, {"x.csv.brx", false}, {"noextension", false}, {"y.txt", false},
    };
    for (const auto& c : cases) {
        // The content fits the expected reader, so a wrong choice already fails the load; the name
        // of the analysis then confirms which one ran.
        test::write_file(dir / c.name, c.is_csv ? csv : brx);
        DataLoader loader([](const std::string&, FileNameTime) -> std::optional<UtcTime> { return std::nullopt; });
        const auto result = loader.load_file((dir / c.name).string(), false);
        ASSERT_TRUE(result.ok()) << c.name << " " << result.message();
        EXPECT_EQ(result.value()->analysis_list[0], c.is_csv ? "analysis_10k_lowres" : "analysis_10k") << c.name;
        EXPECT_EQ(result.value()->load_path, (dir / c.name).string());
    }
}

TEST(LoaderEntry, EachLoadGivesANewContainer) {
    TempDir dir;
    const std::string path = test::write_brx(dir, test::small_brx());
    DataLoader loader([](const std::string&, FileNameTime) -> std::optional<UtcTime> { return std::nullopt; });
    const auto first = loader.load_file(path, true);
    const auto second = loader.load_file(path, true);
    ASSERT_TRUE(first.ok() && second.ok());
    // Both results are still held at this point, so the second container cannot have reused the
    // address of the first.
    EXPECT_NE(first.value().get(), second.value().get());
    EXPECT_EQ(first.value()->analysis_list.size(), 1u);
    // The second load must not add to the lists of the first: two entries, not four.
    EXPECT_EQ(first.value()->file_list.size(), 2u);
}

TEST(LoaderEntry, ReleaseFlagOfTheBuildDecides) {
    TempDir dir;
    DataLoader loader;
    const std::string missing = (dir / "missing.brx").string();
    // Without the second argument load_file follows the kind of build, so a given build runs just
    // one of these branches.
    if (version::is_release()) {
        EXPECT_EQ(loader.load_file(missing).message(), "Incompatible or corrupt file");
    } else {
        EXPECT_ANY_THROW(loader.load_file(missing));
    }
}

TEST(LoaderEntry, LoadDataCatchesNothing) {
    TempDir dir;
    DataLoader loader;
    // load_data is the step without the conversion to a message, so a missing file throws in
    // release builds too, for both formats.
    EXPECT_ANY_THROW(loader.load_data((dir / "missing.brx").string()));
    EXPECT_ANY_THROW(loader.load_data((dir / "missing.csv").string()));
    // A refusal message comes back in both builds.
    test::write_file(dir / "old.csv", "Pallimor,100,x\n");
    EXPECT_EQ(loader.load_data((dir / "old.csv").string()).message(), "File was created by a too old Pallimor version.");
}

}  // namespace
}  // namespace brellix
