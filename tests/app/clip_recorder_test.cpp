// Clips: names, the start and stop flows with their waits, saving, converting.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <thread>

#include <sndfile.h>

#include "app/clip_files.h"
#include "app/clip_recorder.h"
#include "app/player_fakes.h"
#include "platform/constants.h"
#include "radio/recorder.h"
#include "support/fake_scheduler.h"
#include "support/links_refused.h"
#include "support/temp_dir.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::FakeHost;
using test::FakeRadio;

const UtcTime kDate = utc_time(2024, 1, 31, 21, 5, 9);
constexpr int kRate = 24000;
constexpr int kBlock = 1200;

// A clip as the output stage records it: a 1 kHz tone, 10 blocks, a gentle stop
// and the block that fades out and closes it. Answers where the clip went.
std::string record_clip(const fs::path& path, int blocks = 10) {
    Recorder recorder;
    EXPECT_TRUE(recorder.start(path.string(), kRate, 1));
    std::vector<double> block(kBlock);
    for (int b = 0; b <= blocks; ++b) {
        for (int i = 0; i < kBlock; ++i)
            block[i] = 0.5 * std::sin(2 * std::numbers::pi * 1000.0 * (b * kBlock + i) / kRate);
        if (b == blocks) recorder.stop(false);
        recorder.write(block, std::nullopt);
    }
    EXPECT_FALSE(recorder.recording());
    return recorder.clip_path();
}

ino_t inode_of(const fs::path& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status.st_ino;
}

std::size_t entries_in(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

struct ClipInfo {
    SF_INFO info{};
    std::vector<double> samples;
};
ClipInfo read_clip(const fs::path& path) {
    ClipInfo clip;
    SNDFILE* file = sf_open(path.string().c_str(), SFM_READ, &clip.info);
    if (file == nullptr) return clip;
    clip.samples.resize(static_cast<std::size_t>(clip.info.frames * clip.info.channels));
    sf_readf_double(file, clip.samples.data(), clip.info.frames);
    sf_close(file);
    return clip;
}

TEST(ClipFiles, NamesProposalsAndCursor) {
    EXPECT_EQ(clip_file_name(999, kDate), "0999kHz__20240131_210509.wav");
    EXPECT_EQ(clip_file_name(531, kDate).substr(0, 10), "0531kHz__2");
    EXPECT_EQ(clip_file_name(15110, kDate).substr(0, 10), "15110kHz__");
    const std::string proposal = clip_name_proposal("/clips/0531kHz__20240131_210509.wav");
    EXPECT_EQ(proposal, "0531kHz__20240131_210509");
    EXPECT_EQ(proposal.substr(0, clip_name_cursor_column(proposal)), "0531kHz_");
    EXPECT_EQ(clip_extension("MP3"), ".mp3");
    EXPECT_EQ(clip_extension("FLAC"), ".flac");
    EXPECT_EQ(clip_extension("WAV"), ".wav");
}

TEST(ClipFiles, ARecordedClipIs24BitPcmFadedInAndOut) {
    brellix::test::TempDir dir;
    record_clip(dir / "clip.wav");
    const ClipInfo clip = read_clip(dir / "clip.wav");
    EXPECT_EQ(clip.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    EXPECT_EQ(clip.info.samplerate, kRate);
    EXPECT_EQ(clip.info.channels, 1);
    ASSERT_EQ(clip.info.frames, 11 * kBlock);
    const auto peak = [&](int from, int count) {
        double p = 0.0;
        for (int i = from; i < from + count; ++i) p = std::max(p, std::abs(clip.samples[i]));
        return p;
    };
    EXPECT_LT(peak(0, 24), 0.02);                     // fading in
    EXPECT_NEAR(peak(5 * kBlock, kBlock), 0.5, 0.01);  // full level
    EXPECT_LT(peak(11 * kBlock - 24, 24), 0.02);       // faded out
}

TEST(ClipFiles, FlacAndMp3KeepTheClipsLength) {
    brellix::test::TempDir dir;
    record_clip(dir / "clip.wav");
    ASSERT_TRUE(convert_clip((dir / "clip.wav").string(), (dir / "clip.flac").string(), "FLAC"));
    const ClipInfo flac = read_clip(dir / "clip.flac");
    EXPECT_EQ(flac.info.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    EXPECT_EQ(flac.info.frames, 11 * kBlock);
    if (!mp3_supported()) GTEST_SKIP() << "this libsndfile writes no MP3";
    ASSERT_TRUE(convert_clip((dir / "clip.wav").string(), (dir / "clip.mp3").string(), "MP3"));
    const ClipInfo mp3 = read_clip(dir / "clip.mp3");
    EXPECT_EQ(mp3.info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_MPEG);
    EXPECT_EQ(mp3.info.frames, 11 * kBlock);
    EXPECT_EQ(mp3.info.samplerate, kRate);
}

// A conversion writes a new temporary file that takes the name only while it is
// free: a file of the name stays as it is, a symbolic link's target is never
// written, and nothing is left behind.
TEST(ClipFiles, AConversionNeverReplacesAFileNorWritesThroughALink) {
    brellix::test::TempDir dir;
    record_clip(dir / "clip.wav");
    brellix::test::write_file(dir / "taken.flac", std::string(100000, 'k'));
    EXPECT_FALSE(convert_clip((dir / "clip.wav").string(), (dir / "taken.flac").string(), "FLAC"));
    EXPECT_EQ(brellix::test::read_file(dir / "taken.flac"), std::string(100000, 'k'));

    fs::create_directory(dir / "elsewhere");
    brellix::test::write_file(dir / "elsewhere" / "victim", "victim");
    fs::create_symlink(dir / "elsewhere" / "victim", dir / "link.flac");
    EXPECT_FALSE(convert_clip((dir / "clip.wav").string(), (dir / "link.flac").string(), "FLAC"));
    EXPECT_EQ(brellix::test::read_file(dir / "elsewhere" / "victim"), "victim");
    EXPECT_TRUE(fs::is_symlink(dir / "link.flac"));
    EXPECT_EQ(entries_in(dir.path()), 4u);  // clip.wav, taken.flac, link.flac, elsewhere: no temporary left
}

TEST(ClipFiles, AClipThatCannotBeReadLeavesNoFileBehind) {
    brellix::test::TempDir dir;
    std::ofstream(dir / "broken.wav") << "not a wav";
    EXPECT_FALSE(convert_clip((dir / "broken.wav").string(), (dir / "x.flac").string(), "FLAC"));
    EXPECT_FALSE(fs::exists(dir / "x.flac"));
}

// Folders that exist but may not be written to, as root cannot see.
struct ReadOnlyFolders : ClipFolderAccess {
    bool can_write(const std::string&) const override { return false; }
};

// The receiver with an output stage that records a real clip and, when told to,
// answers a stop with the file complete.
struct ClipRadio : FakeRadio {
    bool confirm = true;
    int blocks = 10;
    std::string recorded;  // where the last clip went
    void start_recording(const std::string& path) override {
        FakeRadio::start_recording(path);
        recorded = record_clip(path, blocks);
    }
    void stop_recording(bool force) override {
        FakeRadio::stop_recording(force);
        if (confirm) queue->put(RecordingCompleteInfo{1, recorded});
    }
};

struct RecorderTest : ::testing::Test {
    brellix::test::TempDir dir;
    FakeHost host;
    ClipRadio radio;
    PlayState play;
    test::RecordingPanel panel;
    RadioDataPoll poll{host, panel, play};
    brellix::test::FakeScheduler scheduler;
    WindowSettings settings;
    std::unique_ptr<ClipRecorder> recorder;

    void SetUp() override {
        settings.recording_path_selection = std::string(RecordPathSelection::CSV);
        settings.csv_folder = dir.path().string();
        settings.recording_file_format = "WAV";
        host.position.set(531.0, kDate);
        radio.playing = true;
        poll.set_queue(radio.queue);
        recorder = std::make_unique<ClipRecorder>(host, panel, radio, poll, play, scheduler, settings);
        poll.set_on_clip_failed([this](const std::string& clip) { recorder->on_clip_failed(clip); });
    }
    std::string clip_path() const { return (dir / "0531kHz__20240131_210509.wav").string(); }
    // Answers the name input open now.
    void answer(std::optional<std::string> name) {
        ASSERT_FALSE(host.inputs.empty());
        const auto callback = host.inputs.back().callback;
        callback(std::move(name));
    }
    void wait_for_saving() {
        for (int i = 0; i < 200 && recorder->state() == ClipRecorder::State::saving; ++i) {
            std::this_thread::sleep_for(10ms);
            scheduler.advance(50ms);
        }
    }
    // In WAV and in FLAC: the name is refused with that box (the text "%s" of its
    // standing for the new file's extension), and the input opens again holding
    // the name, on the clip, which stays, alone in its folder.
    void expect_name_refused(const std::string& name, const std::pair<std::string, std::string>& box) {
        for (const char* format : {"WAV", "FLAC"}) {
            SCOPED_TRACE(format);
            settings.recording_file_format = format;
            std::pair<std::string, std::string> said = box;
            if (const auto at = said.second.find("%s"); at != std::string::npos)
                said.second.replace(at, 2, clip_extension(format));
            host.inputs.clear();
            host.boxes.clear();
            ASSERT_TRUE(recorder->recorder(true));
            recorder->recorder(false);
            answer(name);
            wait_for_saving();
            ASSERT_EQ(host.inputs.size(), 2u);
            EXPECT_EQ(host.inputs[1].input, name);
            EXPECT_FALSE(host.inputs[1].cursor_pos);
            ASSERT_EQ(host.boxes.size(), 1u);
            EXPECT_EQ(host.boxes[0], said);
            EXPECT_EQ(recorder->state(), ClipRecorder::State::naming);
            EXPECT_TRUE(fs::exists(clip_path()));
            EXPECT_EQ(entries_in(dir.path()), 1u);
            answer(std::nullopt);
        }
    }
};

TEST_F(RecorderTest, AClipStartsInTheFolderUnderItsNameAndStopsIntoTheNameInput) {
    EXPECT_TRUE(recorder->recorder(true));
    EXPECT_TRUE(recorder->recorder_on());
    EXPECT_EQ(radio.recording_starts, std::vector<std::string>{clip_path()});
    EXPECT_EQ(recorder->recording_last_frequency_khz(), 531.0);
    EXPECT_EQ(recorder->recording_last_date(), kDate);

    EXPECT_FALSE(recorder->recorder(false));
    EXPECT_EQ(radio.recording_stops, std::vector<bool>{false});
    ASSERT_EQ(host.inputs.size(), 1u);
    const StringInputRequest& input = host.inputs[0];
    EXPECT_EQ(input.title, "Save recording");
    EXPECT_EQ(input.abort_text, "Discard");
    EXPECT_EQ(input.commit_text, "Save");
    EXPECT_EQ(input.input, "0531kHz__20240131_210509");
    EXPECT_FALSE(input.select_all);
    EXPECT_EQ(input.cursor_pos, (std::pair{8, 0}));
    EXPECT_EQ(recorder->state(), ClipRecorder::State::naming);

    // The proposal unchanged as WAV: the file stays as it is.
    answer("0531kHz__20240131_210509");
    EXPECT_TRUE(fs::exists(clip_path()));
    EXPECT_EQ(recorder->recording_last_filename(), "");
    EXPECT_EQ(recorder->state(), ClipRecorder::State::idle);
}

TEST_F(RecorderTest, NoPositionOrNoPlaybackStartsNothing) {
    radio.playing = false;
    EXPECT_FALSE(recorder->recorder(true));
    radio.playing = true;
    host.position.reset();
    EXPECT_FALSE(recorder->recorder(true));
    EXPECT_FALSE(recorder->recorder(false));
    EXPECT_TRUE(radio.recording_starts.empty());
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(RecorderTest, AFolderMissingOrClosedToWritingIsSaid) {
    settings.csv_folder = (dir / "gone").string();
    EXPECT_FALSE(recorder->recorder(true));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].first, "Error: Can not save recording");
    EXPECT_EQ(host.boxes[0].second, "Recording path " + (dir / "gone").string() + " does not exist.");

    settings.recording_path_selection = std::string(RecordPathSelection::USER);
    settings.recording_path = dir.path().string();
    ClipRecorder closed(host, panel, radio, poll, play, scheduler, settings, std::make_shared<ReadOnlyFolders>());
    EXPECT_FALSE(closed.recorder(true));
    EXPECT_EQ(host.boxes[1].second, "No write access to " + dir.path().string());
    EXPECT_TRUE(radio.recording_starts.empty());
}

TEST_F(RecorderTest, AStopWhilePausedIsAForcedStopAndThenTheNameInput) {
    ASSERT_TRUE(recorder->recorder(true));
    radio.playing = false;
    EXPECT_FALSE(recorder->recorder(false));
    EXPECT_EQ(radio.recording_stops, std::vector<bool>{true});
    EXPECT_FALSE(recorder->recorder_on());
    EXPECT_EQ(host.inputs.size(), 1u);
}

TEST_F(RecorderTest, WithoutConfirmationANormalStopAForcedStopAndAfter25PausesTheMessage) {
    radio.confirm = false;
    ASSERT_TRUE(recorder->recorder(true));
    EXPECT_FALSE(recorder->recorder(false));
    EXPECT_EQ(radio.recording_stops, std::vector<bool>{false});
    scheduler.advance(500ms);
    EXPECT_EQ(radio.recording_stops, (std::vector<bool>{false, true}));
    scheduler.advance(1900ms);
    EXPECT_TRUE(host.boxes.empty());
    scheduler.advance(100ms);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0], (std::pair<std::string, std::string>{"Internal Error", "Recording did not complete."}));
    EXPECT_EQ(recorder->state(), ClipRecorder::State::idle);
    EXPECT_TRUE(host.inputs.empty());
}

// The output stage gives the clip up (it cannot be opened or written): after its
// box the recorder is off and so is the panel's switch, whether it was recording
// or waiting for the stop, and no "Internal Error" follows. A report about
// another clip changes nothing.
TEST_F(RecorderTest, AClipTheOutputStageGaveUpTurnsTheRecorderOff) {
    radio.confirm = false;
    ASSERT_TRUE(recorder->recorder(true));
    radio.queue->put(ProcessError{1, "an older clip", (dir / "older.wav").string()});
    poll.poll_radio_data();
    EXPECT_TRUE(recorder->recorder_on());
    const std::string refused = "Could not open file " + clip_path() + " for writing.";
    radio.queue->put(ProcessError{1, refused, clip_path()});
    poll.poll_radio_data();
    EXPECT_EQ(recorder->state(), ClipRecorder::State::idle);
    EXPECT_EQ(panel.recorder_stops(), 1);
    EXPECT_EQ(host.boxes.back(), (std::pair<std::string, std::string>{"Error", refused}));
    EXPECT_FALSE(recorder->recorder(false));  // the switch's own off asks nothing more
    EXPECT_TRUE(radio.recording_stops.empty());

    ASSERT_TRUE(recorder->recorder(true));
    EXPECT_FALSE(recorder->recorder(false));
    radio.queue->put(ProcessError{1, "Could not write the recording " + clip_path() + ": ...", clip_path()});
    scheduler.advance(100ms);
    EXPECT_EQ(recorder->state(), ClipRecorder::State::idle);
    EXPECT_EQ(panel.recorder_stops(), 2);
    scheduler.advance(3s);
    EXPECT_EQ(host.boxes.size(), 3u);  // no "Internal Error"
    EXPECT_EQ(radio.recording_stops, std::vector<bool>{false});
    EXPECT_TRUE(host.inputs.empty());
}

TEST_F(RecorderTest, ALateConfirmationDuringTheWaitLeadsToTheName) {
    radio.confirm = false;
    ASSERT_TRUE(recorder->recorder(true));
    recorder->recorder(false);
    scheduler.advance(300ms);
    radio.queue->put(RecordingCompleteInfo{1, radio.recorded});
    scheduler.advance(100ms);
    EXPECT_EQ(host.inputs.size(), 1u);
    EXPECT_EQ(radio.recording_stops, std::vector<bool>{false});
}

TEST_F(RecorderTest, ANewFileEndsTheWaitAndTheRecorderIsFreeAgain) {
    radio.confirm = false;
    ASSERT_TRUE(recorder->recorder(true));
    recorder->recorder(false);
    poll.retire();
    scheduler.advance(3000ms);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(recorder->state(), ClipRecorder::State::idle);
}

// The clip's name is fixed by frequency and second: a second clip from the same
// player position must not truncate the first one kept under that name. It goes to
// a numbered name, which the name input proposes.
TEST_F(RecorderTest, ASecondClipFromTheSamePositionKeepsTheFirst) {
    radio.blocks = 20;
    ASSERT_TRUE(recorder->recorder(true));
    recorder->recorder(false);
    answer("0531kHz__20240131_210509");  // the proposal: kept as it is
    const std::string first = brellix::test::read_file(clip_path());
    ASSERT_EQ(read_clip(clip_path()).info.frames, 21 * kBlock);

    radio.blocks = 3;
    host.inputs.clear();
    ASSERT_TRUE(recorder->recorder(true));
    recorder->recorder(false);
    ASSERT_EQ(host.inputs.size(), 1u);
    EXPECT_EQ(host.inputs[0].input, "0531kHz__20240131_210509-2");
    answer(host.inputs[0].input);
    EXPECT_TRUE(brellix::test::read_file(clip_path()) == first) << "the first clip changed";
    EXPECT_EQ(read_clip(dir / "0531kHz__20240131_210509-2.wav").info.frames, 4 * kBlock);
    EXPECT_EQ(entries_in(dir.path()), 2u);

    // Renamed to the first clip's name: refused, both stay.
    host.inputs.clear();
    ASSERT_TRUE(recorder->recorder(true));
    recorder->recorder(false);
    answer("0531kHz__20240131_210509");
    EXPECT_EQ(host.boxes.back().first, "Recording already exists");
    EXPECT_TRUE(brellix::test::read_file(clip_path()) == first) << "the first clip changed";
    answer(std::nullopt);  // discarded: only the third clip goes
    EXPECT_EQ(entries_in(dir.path()), 2u);
    EXPECT_TRUE(brellix::test::read_file(clip_path()) == first) << "the first clip changed";
}

// A symbolic link planted at the clip's name is never written through: its target
// keeps its content, the clip goes to a free name, and saving under the link's
// name is refused.
TEST_F(RecorderTest, ALinkPlantedAtTheClipsNameIsNeverWrittenThrough) {
    fs::create_directory(dir / "elsewhere");
    const fs::path victim = dir / "elsewhere" / "victim";
    brellix::test::write_file(victim, std::string(100000, 'v'));
    fs::create_symlink(victim, clip_path());
    ASSERT_TRUE(recorder->recorder(true));
    recorder->recorder(false);
    EXPECT_EQ(brellix::test::read_file(victim), std::string(100000, 'v'));
    EXPECT_TRUE(fs::is_symlink(clip_path()));
    ASSERT_EQ(host.inputs.size(), 1u);
    EXPECT_EQ(host.inputs[0].input, "0531kHz__20240131_210509-2");
    EXPECT_EQ(read_clip(dir / "0531kHz__20240131_210509-2.wav").info.frames, 11 * kBlock);

    // A link under the new name counts as taken, dangling or not.
    fs::create_symlink(dir / "nowhere", dir / "dangling.wav");
    answer("dangling");
    EXPECT_EQ(host.boxes.back().first, "Recording already exists");
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    answer("kept");
    EXPECT_TRUE(fs::is_regular_file(dir / "kept.wav"));
    EXPECT_EQ(brellix::test::read_file(victim), std::string(100000, 'v'));
    EXPECT_EQ(entries_in(dir.path()), 4u);  // the two links, kept.wav, elsewhere
}

TEST_F(RecorderTest, SavingRenamesConvertsDiscardsOrAsksAgain) {
    const auto stop_into_naming = [&] {
        host.inputs.clear();
        ASSERT_TRUE(recorder->recorder(true));
        recorder->recorder(false);
        ASSERT_EQ(recorder->state(), ClipRecorder::State::naming);
    };
    // A new name as WAV: the clip moves.
    stop_into_naming();
    answer("0531kHz_test");
    EXPECT_FALSE(fs::exists(clip_path()));
    EXPECT_TRUE(fs::exists(dir / "0531kHz_test.wav"));
    EXPECT_EQ(recorder->recording_last_filename(), "0531kHz_test.wav");

    // A name that is taken: the input again (the name typed, no cursor) and a box.
    stop_into_naming();
    answer("0531kHz_test");
    ASSERT_EQ(host.inputs.size(), 2u);
    EXPECT_EQ(host.inputs[1].input, "0531kHz_test");
    EXPECT_FALSE(host.inputs[1].cursor_pos);
    EXPECT_EQ(host.boxes.back().first, "Recording already exists");
    EXPECT_EQ(host.boxes.back().second, "The recording " + (dir / "0531kHz_test.wav").string() +
                                            " already exists.\nTry again with a different name.");
    EXPECT_TRUE(fs::exists(clip_path()));

    // Then FLAC: converted on a worker, the WAV clip gone.
    settings.recording_file_format = "FLAC";
    answer("0531kHz_test_20240131_210509");
    EXPECT_EQ(recorder->state(), ClipRecorder::State::saving);
    wait_for_saving();
    EXPECT_EQ(recorder->state(), ClipRecorder::State::idle);
    const ClipInfo flac = read_clip(dir / "0531kHz_test_20240131_210509.flac");
    EXPECT_EQ(flac.info.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    EXPECT_EQ(flac.info.frames, 11 * kBlock);
    EXPECT_FALSE(fs::exists(clip_path()));
    EXPECT_EQ(recorder->recording_last_filename(), "0531kHz_test_20240131_210509.flac");

    // A name with a folder in it is refused; the clip waits for another name.
    stop_into_naming();
    answer("../elsewhere");
    ASSERT_EQ(host.inputs.size(), 2u);
    EXPECT_EQ(host.inputs[1].input, "../elsewhere");
    EXPECT_TRUE(fs::exists(clip_path()));
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / "elsewhere.flac"));

    // Discard deletes it.
    answer(std::nullopt);
    EXPECT_FALSE(fs::exists(clip_path()));
}

// A name the file system cannot take is told for what it is, not as taken; the
// clip waits for another name.
TEST_F(RecorderTest, ANameTooLongIsToldSoAndTheInputOpensAgain) {
    const std::string name(300, 'n');
    expect_name_refused(name, {"Error", "The name \"" + name + "\" is too long.\nTry again with a shorter name."});
}

// On a share that takes neither the no-replace rename nor links, the clip is
// renamed, never copied (an hour's clip is some 700 MB): it keeps its inode, and
// the name is taken at once, with no wait.
TEST_F(RecorderTest, OnAShareWithoutNoReplaceRenameOrLinksTheClipIsRenamedNotCopied) {
    const brellix::test::NeitherNoReplaceRenameNorLinks file_system;
    ASSERT_TRUE(recorder->recorder(true));
    recorder->recorder(false);
    const std::string recorded = brellix::test::read_file(clip_path());
    const ino_t inode = inode_of(clip_path());
    answer("night");
    EXPECT_EQ(recorder->state(), ClipRecorder::State::idle);
    EXPECT_EQ(host.progress_open, 0);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_FALSE(fs::exists(clip_path()));
    EXPECT_EQ(inode_of(dir / "night.wav"), inode) << "copied, not renamed";
    EXPECT_TRUE(brellix::test::read_file(dir / "night.wav") == recorded);
    EXPECT_EQ(recorder->recording_last_filename(), "night.wav");
    EXPECT_EQ(entries_in(dir.path()), 1u);
}

// vfat refuses a name with a ':' ("WWV 12:00" on a USB stick) with the EINVAL of
// its no-replace rename.
int rename_refusing_colons(const char* from, const char* to) {
    if (std::string_view(to).find(':') != std::string_view::npos) {
        errno = EINVAL;
        return -1;
    }
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

// What a file system answers to the rename of a clip to the name "night": the
// no-replace rename answers `night_answer`, all other moves are the system's.
int night_answer = 0;
int rename_answering_for_night(const char* from, const char* to) {
    if (fs::path(to).stem() == "night") {
        errno = night_answer;
        return -1;
    }
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

// Whatever errno a file system says it with (exFAT through FUSE: ENOENT for a
// name with a ':'), a name it cannot take is said as such, and so are a name too
// long and one taken between the look and the rename.
TEST_F(RecorderTest, ANameTheFileSystemRefusesIsToldSoAndTheInputOpensAgainHoldingIt) {
    const std::pair<std::string, std::string> cannot_be_used{
        "Error", "The name \"WWV 12:00\" cannot be used in this folder.\nTry again with a different name."};
    {
        SCOPED_TRACE("vfat: EINVAL of the no-replace rename");
        const brellix::test::NoReplaceMoveCallsFor vfat({rename_refusing_colons, brellix::test::refuse_link});
        expect_name_refused("WWV 12:00", cannot_be_used);
    }
    {
        SCOPED_TRACE("exFAT through FUSE");
        const brellix::test::ExfatThroughFuse exfat;
        expect_name_refused("WWV 12:00", cannot_be_used);
    }
    const struct {
        int answer;
        std::pair<std::string, std::string> said;
    } answers[] = {
        {EPERM, {"Error", "The name \"night\" cannot be used in this folder.\nTry again with a different name."}},
        {ENAMETOOLONG, {"Error", "The name \"night\" is too long.\nTry again with a shorter name."}},
        {EEXIST,
         {"Recording already exists",
          "The recording " + (dir / "night").string() + "%s already exists.\nTry again with a different name."}},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(std::strerror(a.answer));
        night_answer = a.answer;
        const brellix::test::NoReplaceMoveCallsFor file_system({rename_answering_for_night, brellix::test::refuse_link});
        expect_name_refused("night", a.said);
    }
}

// A clip that cannot be saved under the name given (gone meanwhile, or no longer
// a sound file to convert) is said, naming where it was to go.
TEST_F(RecorderTest, ASaveThatFailsSaysWhereTheClipWasToGo) {
    const struct {
        const char* format;
        std::function<void(const fs::path& clip)> spoil;
        const char* saved_as;
        bool on_a_share_without_links = false;
    } cases[] = {
        {"WAV", [](const fs::path& clip) { fs::remove(clip); }, "night.wav"},
        {"WAV", [](const fs::path& clip) { fs::remove(clip); }, "night.wav", true},
        {"FLAC", [](const fs::path& clip) { brellix::test::write_file(clip, "no sound"); }, "night.flac"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + (c.on_a_share_without_links ? ", share without links" : ""));
        std::optional<brellix::test::NeitherNoReplaceRenameNorLinks> file_system;
        if (c.on_a_share_without_links) file_system.emplace();
        settings.recording_file_format = c.format;
        host.boxes.clear();
        ASSERT_TRUE(recorder->recorder(true));
        recorder->recorder(false);
        c.spoil(clip_path());
        answer("night");
        wait_for_saving();
        ASSERT_EQ(host.boxes.size(), 1u);
        const std::string said = "Could not audio file to \"" + (dir / c.saved_as).string() + "\".";
        EXPECT_EQ(host.boxes[0], (std::pair<std::string, std::string>{"Error", said}));
        EXPECT_FALSE(fs::exists(dir / c.saved_as));
        EXPECT_EQ(recorder->recording_last_filename(), "");
        fs::remove(clip_path());
    }
}

}  // namespace
}  // namespace brellix::app
