/*
 * Checks the list from which several recordings are picked: the text of its lines, the selection
 * rules and the folder scan that fills it. The first two work on entries built in memory by
 * recording and broken. The scan tests create files in a temporary folder and pass in a header
 * reader, first a made-up one and then the real one. An entry with its error flag set stays in the
 * list but cannot be selected.
 */
#include "dialogs/multi_file_selection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>

#include "support/recording_writers.h"
#include "support/temp_dir.h"

namespace brellix::dialogs {
namespace {

namespace fs = std::filesystem;

// Times share one date, 5 January 2024, unless a day is given. As day comes last, a row that
// crosses midnight must spell out the seconds too, as in at(0, 20, 0, 6).
UtcTime at(int hour, int minute, int second = 0, unsigned day = 5) {
    return utc_time(2024, 1, day, hour, minute, second);
}

RecordingEntry recording(const std::string& name, UtcTime start, std::int64_t seconds) {
    RecordingEntry entry;
    entry.path = "/rec/" + name;
    entry.date = start;
    entry.duration_seconds = seconds;
    // The end is derived from start and length, so a test that needs another end has to overwrite
    // it afterwards.
    entry.date_end = start + std::chrono::seconds(seconds);
    return entry;
}

// Carries both marks that scan_recordings puts on an unusable file: the special date and the error
// flag.
RecordingEntry broken(const std::string& name) {
    RecordingEntry entry;
    entry.path = "/rec/" + name;
    entry.date = incompatible_date();
    entry.error = true;
    return entry;
}

TEST(MultiFileLine, TextsOfRecordingsAndOfIncompatibleFiles) {
    // Seconds are cut from the clock times but count in the length. The end 04:07:30 shows as
    // 04:07, and 90 seconds from 03:07 end at 03:08 with 1.5m. The 59 seconds below round up to
    // 1.0m.
    EXPECT_EQ(line_text(recording("band.wav", at(3, 7, 30), 3600)), "2024-01-05  03:07..04:07  - 60.0m  -  band.wav");
    EXPECT_EQ(line_text(recording("short.wav", at(3, 7), 90)), "2024-01-05  03:07..03:08  -  1.5m  -  short.wav");
    EXPECT_EQ(line_text(recording("a.wav", at(10, 0), 59)), "2024-01-05  10:00..10:00  -  1.0m  -  a.wav");
    EXPECT_EQ(line_text(recording("night.wav", at(23, 30), 3600)), "2024-01-05  23:30..00:30  - 60.0m  -  night.wav");
    // The minutes are padded to four places. 100.0 needs five and pushes the name one column to
    // the right.
    EXPECT_EQ(line_text(recording("long.wav", at(1, 0), 6000)), "2024-01-05  01:00..02:40  - 100.0m  -  long.wav");
    const std::string incompatible = line_text(broken("broken.wav"));
    EXPECT_EQ(incompatible, "Incompatible File                     broken.wav");
    // Both kinds put the name in one column while the minutes take four places.
    EXPECT_EQ(incompatible.find("broken.wav"), line_text(recording("broken.wav", at(3, 7), 90)).find("broken.wav"));
    EXPECT_EQ(empty_folder_text("/rec"), "No recordings were found in folder /rec");
}

// A recording matches when it touches a window that reaches the given minutes to both sides of the
// mark, edges included. For toh5 that is 55 to 05: an end at 10:55 matches, one at 10:54:59 does
// not. The hoh actions take the full hour as well as the half hour, which is why hoh5 accepts
// 10:03 to 10:04 and hoh2 accepts a recording that ends at 10:58.
TEST(MultiFileRules, WindowsRoundTheFullAndHalfHour) {
    struct Row {
        const char* action;
        UtcTime start;
        UtcTime end;
        bool selected;
    };
    const Row rows[] = {
        {"toh5", at(10, 5), at(10, 9), true},
        {"toh5", at(10, 5, 1), at(10, 9), false},
        {"toh5", at(10, 40), at(10, 55), true},
        {"toh5", at(10, 40), at(10, 54, 59), false},
        {"toh2", at(10, 20), at(10, 50), false},
        {"toh10", at(10, 20), at(10, 50), true},
        {"toh5", at(23, 57), at(23, 58), true},
        {"toh2", at(23, 50), at(0, 20, 0, 6), true},
        {"toh2", at(10, 58), at(10, 58), true},
        {"toh2", at(10, 57, 59), at(10, 57, 59), false},
        {"hoh5", at(10, 20), at(10, 25), true},
        {"hoh5", at(10, 20), at(10, 24, 59), false},
        {"hoh5", at(10, 3), at(10, 4), true},
        {"hoh2", at(10, 35), at(10, 40), false},
        {"hoh5", at(10, 35), at(10, 40), true},
        {"hoh5", at(10, 35, 1), at(10, 40), false},
        {"hoh2", at(10, 36), at(10, 58), true},
        {"hoh2", at(10, 36), at(10, 57, 59), false},
    };
    for (const Row& row : rows) {
        RecordingEntry entry = recording("r.wav", row.start, 0);
        // The duration stays 0 while the end is set by hand, so the rows show that the rules go by
        // date_end and not by the length.
        entry.date_end = row.end;
        MultiFileSelection list({entry});
        list.apply(row.action);
        EXPECT_EQ(list.entries()[0].sel, row.selected)
            << row.action << " " << line_text(recording("r.wav", row.start, 0));
    }
    // One microsecond past the window is outside it.
    EXPECT_FALSE(contains_full_hour(at(10, 5) + Microseconds(1), at(10, 9), 5));
    // Long enough recordings always reach a window: 60 - 2m minutes for TOH.
    EXPECT_TRUE(contains_full_hour(at(10, 2) + Microseconds(1), at(10, 58) + Microseconds(1), 2));
}

TEST(MultiFileRules, PressesBulkActionsAndTheResult) {
    MultiFileSelection list({recording("a.wav", at(1, 0), 60), recording("b.wav", at(2, 0), 60),
                             recording("c.wav", at(3, 0), 60), broken("broken.wav")});
    EXPECT_FALSE(list.finish_enabled());
    EXPECT_FALSE(list.press(3));  // an incompatible line takes the press and changes nothing
    EXPECT_EQ(list.selection_count(), 0);
    EXPECT_TRUE(list.press(1));
    EXPECT_TRUE(list.finish_enabled());
    // The result is a variant: a plain path for one selected recording, a vector for several.
    // std::get throws when the other kind is held, so the kind is checked along with the value.
    EXPECT_EQ(std::get<std::string>(list.result()), "/rec/b.wav");  // one path, not a list of one

    // Only b was selected, so inverting leaves a and c. The incompatible line is skipped; counting
    // it would give 3.
    list.apply("invert");
    EXPECT_EQ(list.selection_count(), 2);
    EXPECT_FALSE(list.entries()[3].sel);
    list.apply("all");
    EXPECT_EQ(list.selection_count(), 3);
    EXPECT_EQ(std::get<std::vector<std::string>>(list.result()),
              (std::vector<std::string>{"/rec/a.wav", "/rec/b.wav", "/rec/c.wav"}));
    // An action name that is not known leaves the selection as it was instead of clearing it.
    list.apply("unknown");
    EXPECT_EQ(list.selection_count(), 3);
    list.apply("none");
    EXPECT_FALSE(list.finish_enabled());
    list.press(0);
    EXPECT_TRUE(list.finish_enabled());
    // A rule replaces the selection: 01:00..01:01 is at the full hour, nothing else is.
    list.press(2);
    // Before this a and c are selected. The three recordings start at 01:00, 02:00 and 03:00, so b
    // joins them and the count is 3, while the incompatible line stays out.
    list.apply("toh2");
    EXPECT_EQ(list.selection_count(), 3);
    MultiFileSelection empty({});
    empty.apply("all");
    EXPECT_EQ(empty.selection_count(), 0);
}

TEST(MultiFileScan, NamesPatternsOrderAndFailures) {
    brellix::test::TempDir dir;
    const std::string folder = dir.path().string();
    // What each name's header says; names not listed fail to read.
    std::map<std::string, RecordingHeaderInfo> headers = {
        {"late.wav", {"SDR Console", at(5, 0), 60}},
        {"A.WAV", {"SDR Console", at(4, 0), 60}},
        {"b.Raw", {"raw", at(4, 0), 60}},
        {"c.P22", {"P22", at(4, 0), 60}},
        {"d.rxw", {"RXW", at(3, 0), 60}},
        {"plain.wav", {std::nullopt, std::nullopt, std::nullopt}},
        {"nostart.ddc", {"DDC", std::nullopt, 60}},
        {"huge.wav", {"SDR Console", at(4, 0), std::int64_t{1} << 62}},
    };
    // Suffixes match regardless of case, and the whole suffix has to fit, so e.wave and f.p22x are
    // passed over. The name .dot.wav does match.
    for (const char* name : {"late.wav", "A.WAV", "b.Raw", "c.P22", "d.rxw", "plain.wav", "nostart.ddc", "huge.wav",
                             "broken.wav", "e.wave", "f.p22x", ".dot.wav"})
        brellix::test::write_file(dir / name, "x");
    // A folder named like a recording is listed as incompatible, while files inside a subfolder
    // are not looked at.
    fs::create_directory(dir / "x.wav");
    fs::create_directory(dir / "sub");
    brellix::test::write_file(dir / "sub" / "inner.wav", "x");
    const HeaderReader reader = [&](const std::string& path) {
        const auto found = headers.find(fs::path(path).filename().string());
        // The scan has to catch what the reader throws and turn it into an incompatible entry, so
        // that one bad file does not end the whole scan.
        if (found == headers.end()) throw std::runtime_error("unreadable");
        return found->second;
    };
    const auto entries = scan_recordings(folder, reader);
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(fs::path(entry.path).filename().string());
    // Eleven names match but ten are listed: plain.wav was read without error and holds no
    // recorder, start or length, so it is left out instead of being marked incompatible.
    ASSERT_EQ(names.size(), 10u);
    // Equal starts keep the pattern order (.wav, .raw, .ddc, .rxw, .p22).
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5),
              (std::vector<std::string>{"d.rxw", "A.WAV", "b.Raw", "c.P22", "late.wav"}));
    // The rest cannot be read, cannot be ended, or claim an impossible length.
    for (std::size_t i = 5; i < entries.size(); ++i) {
        EXPECT_TRUE(entries[i].error) << names[i];
        EXPECT_EQ(entries[i].date, incompatible_date());
    }
    std::vector<std::string> incompatible(names.begin() + 5, names.end());
    // Sorted here because these entries share one date, so the test does not depend on their order
    // among themselves.
    std::sort(incompatible.begin(), incompatible.end());
    EXPECT_EQ(incompatible, (std::vector<std::string>{".dot.wav", "broken.wav", "huge.wav", "nostart.ddc", "x.wav"}));
    EXPECT_EQ(entries[0].date_end, at(3, 1));
    EXPECT_TRUE(scan_recordings((dir / "missing").string(), reader).empty());
}

TEST(MultiFileScan, RealHeadersOfAGeneratedFolder) {
    brellix::test::TempDir dir;
    for (int i = 0; i < 3; ++i) {
        brellix::test::WavSpec wav;
        wav.sampling_rate_hz = 48000;
        wav.frames = 48000 * (i + 1);
        wav.chunks = {brellix::test::vendor_chunk(brellix::test::WavVendor::sdr_console, 1000000, at(6, 10 * i), 48000)};
        // Names run against the times: rec2 starts at 06:00 and rec0 at 06:20. The expected order
        // can thus come from the start times and not from the names.
        brellix::test::write_wav(dir / ("rec" + std::to_string(2 - i) + ".wav"), wav);
    }
    brellix::test::WavSpec plain;
    plain.frames = 480;
    brellix::test::write_wav(dir / "plain.wav", plain);
    brellix::test::write_file(dir / "broken.wav", std::string(16, '\0'));
    const auto entries = scan_recordings(dir.path().string(), read_recording_header);
    // Three recordings and broken.wav. The file plain.wav has a readable header but no vendor
    // chunk, so it does not appear.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(line_text(entries[0]), "2024-01-05  06:00..06:00  -  0.0m  -  rec2.wav");
    // 144000 frames at 48000 per second are 3 seconds, or 0.05 minutes, shown as 0.1m. The one
    // second of rec2 rounds down to 0.0m.
    EXPECT_EQ(line_text(entries[2]), "2024-01-05  06:20..06:20  -  0.1m  -  rec0.wav");
    EXPECT_EQ(line_text(entries[3]), "Incompatible File                     broken.wav");
}

}  // namespace
}  // namespace brellix::dialogs
