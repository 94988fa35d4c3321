// Clips that a kill cut short: the clip folder's tidying names them beside the
// clip's own name, with the lengths of their WAV header made right, and says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/left_clips.h"
#include "platform/atomic_file.h"
#include "support/temp_dir.h"

namespace brellix::app {
namespace {

namespace fs = std::filesystem;

constexpr char kClip[] = "0531kHz__20240131_210509.wav";

// The bytes a clip's file holds when its process is killed after `frames`
// frames (`closed`: after the recorder closed it, before it took its name).
std::string clip_bytes(int frames, int channels, bool closed) {
    const test::TempDir dir;
    const fs::path path = dir / "clip.wav";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    SF_INFO info{};
    info.samplerate = 12000;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
    EXPECT_NE(file, nullptr);
    const std::vector<double> samples(static_cast<std::size_t>(frames * channels), 0.25);
    sf_writef_double(file, samples.data(), frames);
    std::string bytes = test::read_file(path);
    sf_close(file);
    ::close(fd);
    return closed ? test::read_file(path) : bytes;
}

// A temporary of the recorder's that an earlier process of this process's
// number left: its writer is gone.
// `plain`: as earlier builds named it, without the mark that keeps it.
fs::path left_temporary(const fs::path& folder, const std::string& letters, const std::string& target,
                        bool plain = false) {
    const std::string carried = plain ? "" : target.empty() ? ".kept" : ".kept." + target;
    return folder / (".brellix-" + std::to_string(::getpid()) + "-" + letters + carried + ".tmp");
}

std::uint32_t u32_at(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

sf_count_t frames_of(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) return -1;
    sf_close(file);
    return info.frames;
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each left file alone in its folder: the name it gets, and what it then holds.
TEST(LeftClips, EachIsNamedBesideItsClipWithItsWavLengthsMadeRight) {
    const std::string killed_mono = clip_bytes(1001, 1, false);
    const std::string killed_stereo = clip_bytes(700, 2, false);
    const std::string closed = clip_bytes(1001, 1, true);
    ASSERT_EQ(u32_at(killed_mono, 40), 0u) << "a kill leaves the data length unwritten";
    const struct {
        const char* left;
        std::string target;
        std::string bytes;
        const char* named;
        sf_count_t frames;
        std::string expected_bytes;  // empty: as `bytes`, its lengths made right
        bool plain_name = false;
    } cases[] = {
        {"killed while it recorded", kClip, killed_mono, "0531kHz__20240131_210509-recovered.wav", 1001, ""},
        {"killed within a frame", kClip, killed_stereo + "abcd", "0531kHz__20240131_210509-recovered.wav", 700, ""},
        {"killed after its close, before its name", kClip, closed, "0531kHz__20240131_210509-recovered.wav", 1001,
         closed},
        {"no name carried", "", killed_mono, "recording-recovered.wav", 1001, ""},
        {"left by an earlier build, under a plain name", "", killed_mono, "recording-recovered.wav", 1001, "", true},
        {"FLAC, as it stands", "night.flac", "fLaC and what follows", "night-recovered.flac", -1,
         "fLaC and what follows"},
        {"no WAV header", kClip, "RIFX half a header", "0531kHz__20240131_210509-recovered.wav", -1,
         "RIFX half a header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        const test::TempDir dir;
        test::write_file(left_temporary(dir.path(), "Left01", c.target, c.plain_name), c.bytes);
        const LeftClips clips = recover_left_clips(dir.path().string());
        ASSERT_EQ(clips.named, std::vector<std::string>{(dir / c.named).string()});
        EXPECT_TRUE(clips.unnamed.empty());
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{c.named});
        const std::string kept = test::read_file(dir / c.named);
        if (!c.expected_bytes.empty()) {
            EXPECT_TRUE(kept == c.expected_bytes);
            continue;
        }
        EXPECT_EQ(frames_of(dir / c.named), c.frames);
        // Readers that take the header at its word find the same length.
        const std::uint32_t data_length = u32_at(kept, 40);
        EXPECT_EQ(data_length, c.frames * (c.bytes == killed_mono ? 3 : 6));
        EXPECT_EQ(u32_at(kept, 4) + 8u, kept.size());
        EXPECT_EQ(kept.size(), 44u + data_length + (data_length & 1));
    }
}

// A night's clip past the 4 GiB a WAV header can tell: its lengths stay as the
// recorder left them, and readers take the sound to the file's end (the file is
// sparse: it takes no room on the disk).
TEST(LeftClips, PastFourGibibytesTheLengthsStayAndTheSoundRunsToTheEnd) {
    const test::TempDir dir;
    const fs::path left = left_temporary(dir.path(), "Left01", kClip);
    test::write_file(left, clip_bytes(0, 2, false));
    constexpr std::int64_t kFrames = 1'000'000'000;
    ASSERT_EQ(::truncate(left.c_str(), 44 + 6 * kFrames), 0);
    const LeftClips clips = recover_left_clips(dir.path().string());
    const fs::path named = dir / "0531kHz__20240131_210509-recovered.wav";
    ASSERT_EQ(clips.named, std::vector<std::string>{named.string()});
    EXPECT_EQ(frames_of(named), kFrames);
    EXPECT_EQ(fs::file_size(named), 44u + 6 * kFrames);
}

// A name taken beside it is never replaced; a file that holds no sound yet goes;
// what another writer's kill left goes; a recording under way stays untouched.
TEST(LeftClips, NothingIsReplacedAndOnlyWhatHoldsNothingOfTheUsersGoes) {
    const test::TempDir dir;
    test::write_file(dir / "0531kHz__20240131_210509-recovered.wav", "an earlier recovered clip");
    test::write_file(left_temporary(dir.path(), "Left01", kClip), clip_bytes(500, 1, false));
    test::write_file(left_temporary(dir.path(), "Left02", kClip), clip_bytes(0, 1, false));
    test::write_file(left_temporary(dir.path(), "Left03", kClip), "");
    const fs::path half_written = dir / (".brellix-" + std::to_string(::getpid()) + "-Left04.tmp");
    test::write_file(half_written, "half a sidecar");
    AtomicFileWriter recording_now(dir / "0999kHz__20240131_210509.wav", 0666, WhenLeft::kept);
    recording_now.write("RIFF");

    const LeftClips clips = recover_left_clips(dir.path().string());
    const fs::path second = dir / "0531kHz__20240131_210509-recovered-2.wav";
    EXPECT_EQ(clips.named, std::vector<std::string>{second.string()});
    EXPECT_EQ(frames_of(second), 500);
    EXPECT_EQ(test::read_file(dir / "0531kHz__20240131_210509-recovered.wav"), "an earlier recovered clip");
    EXPECT_EQ(names_in(dir.path()),
              (std::vector<std::string>{recording_now.temporary_path().filename().string(),
                                        "0531kHz__20240131_210509-recovered-2.wav",
                                        "0531kHz__20240131_210509-recovered.wav"}));
    EXPECT_TRUE(recover_left_clips(dir.path().string()).empty());
}

TEST(LeftClips, TheBoxSaysWhatWasKeptWhere) {
    EXPECT_FALSE(left_clips_box({}));
    LeftClips one;
    one.named = {"/clips/a-recovered.wav"};
    EXPECT_EQ(left_clips_box(one), (std::pair<std::string, std::string>{
                                       "Recording recovered",
                                       "A recording that an earlier run of the program left unfinished is kept as "
                                       "/clips/a-recovered.wav."}));

    const test::TempDir dir;
    test::write_file(left_temporary(dir.path(), "Left01", kClip), clip_bytes(500, 1, false));
    LeftClips several = recover_left_clips(dir.path().string());
    several.named.push_back("/clips/b-recovered.wav");
    // A folder that allows no change: the clip stays hidden, and the box says where.
    const test::TempDir closed;
    const fs::path hidden = left_temporary(closed.path(), "Left02", kClip);
    test::write_file(hidden, clip_bytes(500, 1, false));
    set_folder_refusing_changes_for_testing(closed.path());
    const LeftClips unnamed = recover_left_clips(closed.path().string());
    set_folder_refusing_changes_for_testing(std::nullopt);
    EXPECT_TRUE(fs::exists(hidden));
    ASSERT_EQ(unnamed.unnamed.size(), 1u);
    several.unnamed = unnamed.unnamed;
    EXPECT_EQ(left_clips_box(several),
              (std::pair<std::string, std::string>{
                  "Recordings recovered",
                  "Recordings that an earlier run of the program left unfinished are kept as:\n" +
                      (dir / "0531kHz__20240131_210509-recovered.wav").string() +
                      "\n/clips/b-recovered.wav\nA recording that an earlier run of the program left unfinished could "
                      "not be given a name (Permission denied). It is kept in the hidden file " +
                      hidden.filename().string() + " in " + closed.path().string() + "."}));
}

}  // namespace
}  // namespace brellix::app
