// What the import start refuses, in its own words, and how it lists and groups the
// recordings.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <filesystem>

#include <sys/stat.h>

#include "analysis/import_file_set.h"
#include "analysis/import_recording_list.h"
#include "import_test_support.h"
#include "platform/helpers.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

namespace fs = std::filesystem;

UtcTime at(const char* text) { return string_to_date(text); }

// Builds a list entry without any file behind it, for the checks that work on metadata alone. The
// frame count is derived from the same 48000 Hz as the sampling rate, so duration and frames
// agree: 100 s gives 4,800,000 frames. Tests that need a deviating entry change single fields
// afterwards.
RecordingEntry entry(const char* name, const char* start, double seconds) {
    RecordingEntry e;
    e.path = std::string("/rec/") + name;
    e.name = name;
    e.date = at(start);
    e.duration_seconds = seconds;
    e.sampling_rate_hz = 48000;
    e.center_frequency_hz = 1000000;
    e.num_frames = static_cast<std::int64_t>(seconds * 48000);
    e.file_format = "SDR Console";
    return e;
}

// Looks only at the direct entries of the folder and compares the last suffix exactly. A directory
// or FIFO with such a name counts as well, not just a regular file.
bool no_brx_in(const fs::path& folder) {
    for (const auto& item : fs::directory_iterator(folder))
        if (item.path().extension() == ".brx") return false;
    return true;
}

// The first entry is the reference and only the second one is altered, so each refusal comes from
// exactly the field that the case changes. An empty message stands for an accepted set.
TEST(ImportStart, FileSetMustAgreeWithTheFirstRecording) {
    struct Case {
        std::int64_t rate, centre;
        const char* format;
        int channels;
        const char* message;
    } cases[] = {
        {48000, 1000000, "SDR Console", 1, ""},
        {96000, 1000000, "SDR Console", 1, "Error: Inconsistent file set (sampling rate mismatch)"},
        {48000, 999000, "SDR Console", 1, "Error: Inconsistent file set (center frequency mismatch)"},
        {48000, 1000000, "Perseus SDR", 1, "Error: Inconsistent file set (file format mismatch)"},
        {48000, 1000000, "SDR Console", 2, "Error: Inconsistent file set (channel number mismatch)"},
        // The first difference in the order of the checks decides.
        {96000, 999000, "Perseus SDR", 2, "Error: Inconsistent file set (sampling rate mismatch)"},
    };
    for (const Case& c : cases) {
        // The second recording starts where the first one ends (10:00:00 plus 100 s is 10:01:40),
        // so timing gives no reason for a complaint.
        std::vector<RecordingEntry> list = {entry("a.wav", "2024-01-31 10:00:00.0", 100),
                                            entry("b.wav", "2024-01-31 10:01:40.0", 100)};
        list[1].sampling_rate_hz = c.rate;
        list[1].center_frequency_hz = c.centre;
        list[1].file_format = c.format;
        list[1].num_iq_channels = c.channels;
        EXPECT_EQ(check_file_set(list).message(), c.message);
    }
}

// The gap runs from the end of one recording to the start of the next and is negative for an
// overlap. A gap of exactly 5.0 s already splits while 4.9 s does not; an overlap of 3 s is
// tolerated and one of 6 s splits.
TEST(ImportStart, RecordingBlocksSplitAtGapsAndOverlapsOfFiveSeconds) {
    struct Case {
        double gap;
        std::size_t blocks;
    } cases[] = {{0.0, 1}, {4.9, 1}, {5.0, 2}, {-3.0, 1}, {-6.0, 2}};
    for (const Case& c : cases) {
        std::vector<RecordingEntry> list = {entry("a.wav", "2024-01-31 10:00:00.0", 100),
                                            entry("b.wav", "2024-01-31 10:01:40.0", 100)};
        // Without the shift the two recordings adjoin exactly, so the amount added to the second
        // start is itself the gap: 4.9 moves it by 4,900,000 microseconds.
        list[1].date += Microseconds(static_cast<std::int64_t>(c.gap * 1e6));
        const auto blocks = form_recording_blocks(list);
        ASSERT_EQ(blocks.size(), c.blocks) << c.gap;
        // Forming the blocks also writes the gap and the frame index back into the list entries.
        // The first entry has no predecessor, so its gap is 0.
        EXPECT_EQ(list[0].time_gap_seconds, 0.0);
        EXPECT_DOUBLE_EQ(list[1].time_gap_seconds, c.gap);
        EXPECT_EQ(list[0].global_frame_index, 0);
        // The index counts frames from the start of the block and leaves the gap out: in one block
        // the second recording begins at 4,800,000, even with 4.9 s missing in between. In a block
        // of its own it starts again at 0.
        EXPECT_EQ(list[1].global_frame_index, c.blocks == 1 ? list[0].num_frames : 0) << c.gap;
    }
}

// With an interval of 7500 ms the limit is 75 s, and a block of exactly that length passes. The
// length is summed over the block, so 20 s and 30 s that adjoin are refused together as 50 s, with
// the group wording instead of the single-file wording.
TEST(ImportStart, BlocksShorterThanTenIntervals) {
    struct Case {
        std::vector<RecordingEntry> list;
        const char* message;
    } cases[] = {
        {{entry("long.wav", "2024-01-31 10:00:00.0", 80)}, ""},
        {{entry("exact.wav", "2024-01-31 10:00:00.0", 75)}, ""},
        {{entry("short.wav", "2024-01-31 10:00:00.0", 74.9)},
         "Error: File short.wav (length=74.9s) is too short for analysis.\n"
         "Minimum is 10 * 'video resolution' (currently 10 * 7.5s = 75.0s)."},
        {{entry("a.wav", "2024-01-31 10:00:00.0", 20), entry("b.wav", "2024-01-31 10:00:20.0", 30)},
         "Error: File group\n  a.wav (length=20.0s)\n  b.wav (length=30.0s)\n"
         "  with total length 50.0 is too short for analysis.\n"
         "Minimum is 10 * 'video resolution' (currently 10 * 7.5s = 75.0s)."},
        // Only the first block that is too short is named.
        {{entry("a.wav", "2024-01-31 10:00:00.0", 80), entry("b.wav", "2024-01-31 11:00:00.0", 10),
          entry("c.wav", "2024-01-31 12:00:00.0", 5)},
         "Error: File b.wav (length=10.0s) is too short for analysis.\n"
         "Minimum is 10 * 'video resolution' (currently 10 * 7.5s = 75.0s)."},
    };
    // The case is taken by non-const reference because form_recording_blocks() writes into its
    // list. The length check must come second, as it needs the blocks formed from that same list.
    for (Case& c : cases) {
        const auto blocks = form_recording_blocks(c.list);
        EXPECT_EQ(check_block_lengths(c.list, blocks, 7500).message(), c.message);
    }
}

// All parts of a split recording carry the same start time here, so their order has to come from
// the number in the name. Each part is moved to the end of the one before: with 3600 s per part,
// 10:00 becomes 10:00, 11:00 and 12:00.
TEST(ImportStart, SplitDdcRecordingsFollowEachOther) {
    auto ddc = [](const char* name, const char* start) {
        RecordingEntry e = entry(name, start, 3600);
        e.file_format = "WiNRADIO-DDC";
        return e;
    };
    // The first name ends in upper-case "DDC" and the parts in lower case, yet they must still be
    // recognised as one recording.
    std::vector<RecordingEntry> list = {ddc("B.DDC", "2024-01-31 10:00:00.0"), ddc("B-^001.ddc", "2024-01-31 10:00:00.0"),
                                        ddc("B-^002.ddc", "2024-01-31 10:00:00.0")};
    ASSERT_TRUE(chain_ddc_parts(list).ok());
    EXPECT_EQ(date_to_string(list[0].date), "2024-01-31 10:00:00.000000");
    EXPECT_EQ(date_to_string(list[1].date), "2024-01-31 11:00:00.000000");
    EXPECT_EQ(date_to_string(list[2].date), "2024-01-31 12:00:00.000000");

    // With the first file present, part 002 requires part 001. The refusal names both the file
    // that is absent and the one that depends on it.
    std::vector<RecordingEntry> gap = {ddc("B.ddc", "2024-01-31 10:00:00.0"), ddc("B-^002.ddc", "2024-01-31 10:00:00.0")};
    EXPECT_EQ(chain_ddc_parts(gap).message(), "Could not find 'B-^001.ddc',\nwhich is needed to import 'B-^002.ddc'");
    // A part alone keeps its date; a part text without number is an ordinary recording.
    std::vector<RecordingEntry> alone = {ddc("B-^002.ddc", "2024-01-31 10:00:00.0")};
    EXPECT_TRUE(chain_ddc_parts(alone).ok());
    // Neither "x1" nor "000" may make the chaining fail by asking for a predecessor. The "x1" file
    // also has to keep its own 10:30 instead of moving to 11:00, the end of the first recording.
    std::vector<RecordingEntry> odd = {ddc("B.ddc", "2024-01-31 10:00:00.0"), ddc("B-^x1.ddc", "2024-01-31 10:30:00.0"),
                                       ddc("B-^000.ddc", "2024-01-31 10:40:00.0")};
    EXPECT_TRUE(chain_ddc_parts(odd).ok());
    EXPECT_EQ(date_to_string(odd[1].date), "2024-01-31 10:30:00.000000");
}

TEST(ImportStart, RecordingListFromFolderFileOrList) {
    test::TempDir dir;
    const UtcTime start = at("2024-01-31 10:00:00.0");
    // The later recording is written first and the earlier one has an upper-case suffix, so the
    // expected order can come only from the start times, and the suffix must match regardless of
    // case.
    test::write_quiet_recording(dir / "y.wav", start + std::chrono::seconds(100), 1);
    test::write_quiet_recording(dir / "X.WAV", start, 1);
    // The text has the RIFF and WAVE marks in their places but no chunks after them, so a look at
    // the marks alone would not be enough to leave it out.
    test::write_file(dir / "broken.wav", "RIFF....WAVE");
    test::write_file(dir / "notes.txt", "not a recording");

    // A folder: every WAV file, in start order; the unreadable one left out.
    nlohmann::ordered_json parameters = test::import_parameters("f10k", dir.path().string());
    auto listed = get_file_list(parameters);
    ASSERT_TRUE(listed.ok()) << listed.message();
    ASSERT_EQ(listed.value().size(), 2u);
    EXPECT_EQ(listed.value()[0].name, "X.WAV");
    EXPECT_EQ(listed.value()[0].path, (dir / "X.WAV").string());
    EXPECT_EQ(listed.value()[1].name, "y.wav");
    EXPECT_EQ(listed.value()[1].num_frames, 48000);
    EXPECT_EQ(listed.value()[1].file_format, "SDR Console");

    // One recording: the import path becomes its folder.
    parameters = test::import_parameters("f10k", (dir / "y.wav").string());
    ASSERT_EQ(get_file_list(parameters).value().size(), 1u);
    // get_file_list() changes the parameters it is given. A caller that still needs the path of
    // the single file has to keep it beforehand.
    EXPECT_EQ(parameters["import_path"], dir.path().string());

    // A list is sorted in place; equal start times keep the path order.
    test::write_quiet_recording(dir / "a.wav", start + std::chrono::seconds(100), 1);
    // The list is given as y, broken, a. Since y.wav and a.wav start at the same time, the path
    // decides and a.wav moves to the front, both in the result and in the parameters.
    parameters = test::import_parameters(
        "f10k", {(dir / "y.wav").string(), (dir / "broken.wav").string(), (dir / "a.wav").string()});
    listed = get_file_list(parameters);
    ASSERT_EQ(listed.value().size(), 2u);
    EXPECT_EQ(listed.value()[0].name, "a.wav");
    EXPECT_EQ(listed.value()[1].name, "y.wav");
    EXPECT_EQ(parameters["import_path"][0], (dir / "a.wav").string());

    // DDC files are all a folder with DDC files offers.
    test::write_file(dir / "b.ddc", "not really");
    parameters = test::import_parameters("f10k", dir.path().string());
    EXPECT_EQ(get_file_list(parameters).message(), "None of the found files were compatible");
    test::TempDir empty;
    parameters = test::import_parameters("f10k", empty.path().string());
    EXPECT_EQ(get_file_list(parameters).message(), "Could not find files that match the search criteria");
}

class GeneratorStart : public ::testing::Test {
protected:
    test::TempDir dir;
    const UtcTime start = at("2024-01-31 10:00:00.0");

    // Runs a start that must fail and returns its message for the caller to compare. The checks
    // are EXPECT, not ASSERT, because a fatal assertion can be used only in a function returning
    // void.
    std::string refusal(nlohmann::ordered_json parameters) {
        // The second argument is the number of workers. Two are asked for, so the count of 0 below
        // shows that none is left after the refusal.
        Generator generator(std::move(parameters), 2);
        const Status started = start_and_wait(generator);
        EXPECT_FALSE(started.ok());
        EXPECT_FALSE(generator.is_busy());
        EXPECT_EQ(generator.worker_count(), 0u);
        // Nothing of a refused import stays behind.
        EXPECT_TRUE(no_brx_in(dir.path()));
        return started.message();
    }
};

TEST_F(GeneratorStart, RefusalsBeforeAnyWorkerRuns) {
    // The start wraps the plain text of get_file_list() in "Error: " and a full stop.
    EXPECT_EQ(refusal(test::import_parameters("f10k", dir.path().string())),
              "Error: Could not find files that match the search criteria.");

    test::write_file(dir / "broken.wav", "RIFF");
    EXPECT_EQ(refusal(test::import_parameters("f10k", dir.path().string())),
              "Error: None of the found files were compatible.");
    // Each recording is removed before the next case, because the import takes the whole folder
    // and a leftover file would join the set.
    fs::remove(dir / "broken.wav");

    test::write_quiet_recording(dir / "sw.wav", start, 80, 48000, 5000000);
    EXPECT_EQ(refusal(test::import_parameters("f10k", dir.path().string())),
              "Error: Medium Wave not in frequency range of recording (4.987-5.014 MHz)");
    fs::remove(dir / "sw.wav");

    test::write_quiet_recording(dir / "mw.wav", start, 80);
    auto parameters = test::import_parameters("f10k", dir.path().string());
    parameters["calibration_method"] = "Known_1";
    // The recording is centred on 1,000,000 Hz and sampled at 48 kHz, so it reaches at most
    // 1,024,000 Hz; the reference at 1,030,000 Hz lies beyond that.
    parameters["calibration_reference1_hz"] = 1030000;
    EXPECT_EQ(refusal(parameters), "Reference frequency #1 is outside of the frequency range of the recording");

    // The parameters are built anew for each case, so the calibration settings above cannot cause
    // the next refusal.
    parameters = test::import_parameters("f10k", dir.path().string());
    parameters.erase("time_interval_ms");
    EXPECT_EQ(refusal(parameters), "Error: Import parameter 'time_interval_ms' is missing.");
    parameters = test::import_parameters("f10k", dir.path().string());
    parameters["command"] = "f2k";
    EXPECT_EQ(refusal(parameters), "Error: Import parameter 'command' names no import method.");
}

// The 4 s gaps stay below the 5 s that would split the block, and its length of 84 s exceeds 75 s.
// The refusal therefore has to come from counting rows: at 7.5 s a row, 56 s of samples fill only
// 7.
TEST_F(GeneratorStart, ABlockOfFewerThanEightRowsIsRefused) {
    // Eight recordings of 7 s with gaps of 4 s: 84 s long, but only 56 s of samples.
    for (int i = 0; i < 8; ++i)
        test::write_quiet_recording(dir / ("part" + std::to_string(i) + ".wav"), start + std::chrono::seconds(11 * i), 7);
    EXPECT_EQ(refusal(test::import_parameters("f10k", dir.path().string())),
              "Error: Recording is too short for analysis.\nTry to set 'video resolution' to '2.5s' in the import dialog.");
}

// The data file is named after the recording and the command, which gives band_f10k.brx. refusal()
// cannot be used here, since the obstacle itself ends in .brx and would fail its check for
// leftovers.
TEST_F(GeneratorStart, AFolderInTheWayOfTheDataFileIsToldAsSuch) {
    test::write_quiet_recording(dir / "band.wav", start, 80);
    fs::create_directory(dir / "band_f10k.brx");
    Generator generator(test::import_parameters("f10k", (dir / "band.wav").string()), 2);
    EXPECT_EQ(start_and_wait(generator).message(), "Error: A folder is in the way of the data file " +
                                                       (dir / "band_f10k.brx").string() +
                                                       "\nImport path: " + dir.path().string());
}

// A FIFO at the name is refused at the start too, not after the whole import.
TEST_F(GeneratorStart, AFifoInTheWayOfTheDataFileIsToldAtTheStart) {
    test::write_quiet_recording(dir / "band.wav", start, 80);
    // A fatal assertion, because without the FIFO in place the import would have nothing to
    // refuse.
    ASSERT_EQ(::mkfifo((dir / "band_f10k.brx").c_str(), 0600), 0);
    Generator generator(test::import_parameters("f10k", (dir / "band.wav").string()), 2);
    EXPECT_EQ(start_and_wait(generator).message(),
              "Error: Something that is not a regular file is in the way of the data file " +
                  (dir / "band_f10k.brx").string() + "\nImport path: " + dir.path().string());
}

// The window's way: start() returns at once, the checks run on a worker, and their
// refusal or the running import reaches the poll, with a wake-up each time.
TEST_F(GeneratorStart, TheOutcomeOfTheStartReachesThePollAndWakesTheOwner) {
    // Atomic because the callback may run on a worker thread while the test reads the count. It is
    // declared before both generators, so it is destroyed after them and the captured reference
    // stays valid.
    std::atomic<int> wake_ups{0};
    Generator refused(test::import_parameters("f10k", (dir / "missing.wav").string()), 2);
    // Set before start(), so that even a refusal that arrives very quickly finds the callback in
    // place.
    refused.set_wake_up([&] { ++wake_ups; });
    // Success here says only that the checks have begun. The file does not exist, and that is
    // reported through the poll.
    ASSERT_TRUE(refused.start().ok());
    EXPECT_FALSE(refused.start().ok());  // running already
    PollResult result = refused.poll_result();
    // At most 500 rounds of 10 ms, about 5 s, so a start that never reports an outcome fails at
    // the checks below instead of hanging the test.
    for (int i = 0; i < 500 && result.state == PollState::WAIT; ++i) {
        // Until the checks are done the poll says it is still preparing.
        EXPECT_TRUE(result.preparing);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        result = refused.poll_result();
    }
    EXPECT_EQ(result.tag(), "ERROR");
    // The flag accompanies the ERROR tag when the start itself was refused.
    EXPECT_TRUE(result.start_refused);
    EXPECT_TRUE(result.text.starts_with("Error: ")) << result.text;
    EXPECT_GE(wake_ups.load(), 1);
    EXPECT_FALSE(refused.is_busy());

    test::write_quiet_recording(dir / "band.wav", start, 80);
    Generator running(test::import_parameters("f10k", (dir / "band.wav").string()), 2);
    running.set_wake_up([&] { ++wake_ups; });
    ASSERT_TRUE(running.start().ok());
    // The generator counts as busy as soon as start() returns, whether or not the checks have
    // finished.
    EXPECT_TRUE(running.is_busy());
    EXPECT_EQ(test::poll_to_end(running).tag(), "DONE");
}

TEST_F(GeneratorStart, ACancelDuringTheStartLeavesNothingBehind) {
    test::write_quiet_recording(dir / "band.wav", start, 80);
    Generator generator(test::import_parameters("f10k", (dir / "band.wav").string()), 2);
    ASSERT_TRUE(generator.start().ok());
    // No wait before the cancel, so it may meet the checks at any stage. Whichever it is, the next
    // poll must report QUITTING, with no worker left and no data file in the folder.
    generator.cancel();
    EXPECT_EQ(generator.poll_result().tag(), "QUITTING");
    EXPECT_EQ(generator.worker_count(), 0u);
    EXPECT_TRUE(no_brx_in(dir.path()));
}

TEST_F(GeneratorStart, TheStartCompletesTheParameterSet) {
    test::write_quiet_recording(dir / "band.wav", start, 80);
    Generator generator(test::import_parameters("f9k", (dir / "band.wav").string()), 1);
    // Returns once the start is decided, with the import still going on, which is why the
    // generator is busy below and has its one worker.
    ASSERT_TRUE(start_and_wait(generator).ok());
    EXPECT_TRUE(generator.is_busy());
    EXPECT_EQ(generator.worker_count(), 1u);
    // Through a const reference the JSON operator[] does not insert an absent key, so the lookups
    // cannot alter the set they inspect.
    const auto& p = generator.parameters();
    EXPECT_EQ(p["file_format"], "SDR Console");
    EXPECT_EQ(p["num_iq_channels"], 1);
    EXPECT_EQ(p["center_frequency_hz"], 1000000);
    // The lower edge of the recorded band: centre 1,000,000 Hz minus half of the 48,000 Hz
    // sampling rate.
    EXPECT_EQ(p["fft_frequency_start_hz"], 976000);
    EXPECT_TRUE(p.contains("frequency_range_9k_khz"));
    EXPECT_EQ(generator.data_file_path(), (dir / "band_f9k.brx").string());
    EXPECT_FALSE(fs::exists(generator.data_file_path()));  // only its temporary file so far
    const PollResult result = test::poll_to_end(generator);
    EXPECT_EQ(result.tag(), "DONE") << result.text;
    // The path announced at the start and the one reported with DONE must be the same.
    EXPECT_EQ(result.data_file_path, generator.data_file_path());
    EXPECT_FALSE(generator.is_busy());
}

}  // namespace
}  // namespace brellix
