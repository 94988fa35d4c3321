/*
 * Drives a recorder that turns blocks of samples into 24-bit WAV clips, then reads the finished
 * files back through libsndfile to check length, level and fades. A clip lives under a temporary
 * name from start until it closes, so most cases follow one path: start, write blocks, stop or
 * close, then ask for a failure and look at what the folder holds. Full disks and folders that
 * refuse changes are produced twice, by test switches and by real mounts. Shorter tests at the end
 * cover dump files, the ring that passes slots between two threads, and two audio backends without
 * a sound device.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "radio/audio_backend.h"
#include "platform/atomic_file.h"
#include "radio/audio_ring.h"
#include "radio/recorder.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

// Samples are interleaved: for stereo, frame n sits at 2n (left) and 2n + 1 (right).
struct ReadBack {
    // Zeroed because libsndfile wants the format field to be 0 when a file is opened for reading.
    SF_INFO info{};
    std::vector<double> samples;
};

// A file that does not open is a non-fatal failure and gives 0 frames and no samples, so callers
// assert the frame count before they index into the samples.
ReadBack read_wav(const std::filesystem::path& path) {
    ReadBack back;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &back.info);
    EXPECT_NE(file, nullptr) << path;
    if (!file) return back;
    // Sized in doubles, while sf_readf_double counts frames: 100 stereo frames need 200 doubles.
    back.samples.resize(static_cast<std::size_t>(back.info.frames * back.info.channels));
    sf_readf_double(file, back.samples.data(), back.info.frames);
    sf_close(file);
    return back;
}

// Three blocks show the three shapes: the first rises from 0, the middle one is untouched, and the
// one after the gentle stop falls to 0. write() answers true just for the block that closes the
// clip, which is how a caller learns of the end.
TEST(Recorder, FadesInTheFirstAndOutTheLastBlockWithACompleteHeader) {
    test::TempDir dir;
    Recorder recorder;
    ASSERT_TRUE(recorder.start((dir / "clip.wav").string(), 24000, 1));
    const std::vector<double> block(1200, 0.5);
    EXPECT_FALSE(recorder.write(block, std::nullopt));
    EXPECT_FALSE(recorder.write(block, std::nullopt));
    EXPECT_FALSE(recorder.stop(false));  // gentle: the next block closes
    EXPECT_TRUE(recorder.recording());
    EXPECT_TRUE(recorder.write(block, std::nullopt));
    EXPECT_FALSE(recorder.recording());
    EXPECT_FALSE(recorder.stop(true));  // already closed: nothing more

    const auto back = read_wav(dir / "clip.wav");
    EXPECT_EQ(back.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    EXPECT_EQ(back.info.samplerate, 24000);
    EXPECT_EQ(back.info.channels, 1);
    ASSERT_EQ(back.info.frames, 3600);
    // One quantisation step of 24-bit samples on a scale of -1 to 1, the closest a value read back
    // can be expected to match.
    const double step = 1.0 / (1 << 23);
    EXPECT_EQ(back.samples[0], 0.0);
    // The fade-in spans the whole first block, so full level is reached at its last sample, 1199.
    // The fade-out likewise begins at full level on sample 2400, the first of the third block.
    EXPECT_NEAR(back.samples[1199], 0.5, step);
    EXPECT_NEAR(back.samples[1200 + 600], 0.5, step);
    EXPECT_NEAR(back.samples[2400], 0.5, step);
    EXPECT_EQ(back.samples[3599], 0.0);
}

TEST(Recorder, BinauralStereoOneBlockClipAndForcedStop) {
    test::TempDir dir;
    Recorder recorder;
    ASSERT_TRUE(recorder.start((dir / "stereo.wav").string(), 24000, 2));
    EXPECT_FALSE(recorder.stop(false));  // before the first block: that block only fades out
    // Opposite signs make swapped or mixed channels show in the first frame.
    const std::vector<double> left(100, 0.25), right(100, -0.25);
    EXPECT_TRUE(recorder.write(left, right));
    const auto back = read_wav(dir / "stereo.wav");
    EXPECT_EQ(back.info.channels, 2);
    ASSERT_EQ(back.info.frames, 100);
    // Full level at the very first frame: a fade-in would have made it 0. Index 199 below is the
    // right channel of the last frame, 99.
    EXPECT_NEAR(back.samples[0], 0.25, 1e-6);
    EXPECT_NEAR(back.samples[1], -0.25, 1e-6);
    EXPECT_EQ(back.samples[199], 0.0);

    // A start replaces an open recording; close() (program end) finishes the header.
    ASSERT_TRUE(recorder.start((dir / "first.wav").string(), 48000, 1));
    // One block and no stop: the next start() has to finish this clip itself, and its 100 frames
    // are checked after the second clip has closed.
    recorder.write(left, std::nullopt);
    ASSERT_TRUE(recorder.start((dir / "second.wav").string(), 48000, 1));
    recorder.write(left, std::nullopt);
    recorder.write(left, std::nullopt);
    recorder.close();
    EXPECT_EQ(read_wav(dir / "first.wav").info.frames, 100);
    EXPECT_EQ(read_wav(dir / "second.wav").info.frames, 200);

    // The parent folder does not exist and is not created; start() answers false and leaves the
    // recorder idle.
    EXPECT_FALSE(recorder.start((dir / "missing" / "x.wav").string(), 24000, 1));
    EXPECT_FALSE(recorder.recording());
}

// Counts hidden files, links and subfolders too, but does not descend, so a leftover temporary
// file raises the count.
std::size_t entries_in(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

// A clip of 24-bit mono at 24 kHz records 3600 bytes a block behind its header.
std::int64_t wav_header_bytes() {
    test::TempDir dir;
    Recorder recorder;
    // EXPECT instead of ASSERT, since a fatal assertion can stand only in a function that returns
    // void.
    EXPECT_TRUE(recorder.start((dir / "one.wav").string(), 24000, 1));
    // Asked for before the first block, so the single write below both fills and closes the clip.
    recorder.stop(false);
    recorder.write(std::vector<double>(1200, 0.5), std::nullopt);
    // 1200 frames of 3 bytes are 3600; the remainder is what the file needs besides its samples.
    // Measuring it spares the tests from assuming a header size.
    return static_cast<std::int64_t>(std::filesystem::file_size(dir / "one.wav")) - 3600;
}

// A disk that fills while a clip records ends the clip at its last whole block,
// closed and readable under its name, and says why once; one that fills within
// the first block leaves no file; one without room for the header does not start.
TEST(Recorder, ADiskThatFillsEndsTheClipAtItsLastWholeBlockOrRemovesIt) {
    // Measured before a space limit is set, since it records a clip of its own.
    const std::int64_t header = wav_header_bytes();
    struct Case {
        const char* what;
        std::int64_t space;
        bool starts;
        std::int64_t kept_frames;
    };
    // Space is in bytes and kept_frames in frames: 3 * 3600 bytes hold three blocks, which are
    // also 3600 frames. The second case falls 44 bytes short of a fourth block, so a nearly
    // complete block must be dropped as well.
    for (const Case& c : {Case{"room for three blocks and a half", header + 3 * 3600 + 1800, true, 3600},
                          Case{"room for three blocks and most of a fourth", header + 3 * 3600 + 3556, true, 3600},
                          Case{"room for half a block", header + 1800, true, 0},
                          Case{"no room for the header", header / 2, false, 0}}) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string path = (dir / "clip.wav").string();
        // The limit is set outside the recorder, ahead of start(), so that it covers the header
        // too.
        set_clip_space_for_testing(c.space);
        Recorder recorder;
        EXPECT_EQ(recorder.start(path, 24000, 1), c.starts);
        const std::vector<double> block(1200, 0.5);
        // The block that meets the full disk also gets false; the loop sees the end through
        // recording(). Ten blocks exceed the room in each case.
        for (int i = 0; i < 10 && recorder.recording(); ++i) EXPECT_FALSE(recorder.write(block, std::nullopt));
        // Lifted before the fatal assertions below, which would leave the test early and keep the
        // limit in force for later tests.
        set_clip_space_for_testing(std::nullopt);
        EXPECT_FALSE(recorder.recording());
        const std::optional<ClipFailure> failure = recorder.take_failure();
        EXPECT_FALSE(recorder.take_failure());  // told once
        EXPECT_EQ(entries_in(dir.path()), c.kept_frames > 0 ? 1u : 0u);  // no temporary file left
        if (!c.starts) {
            EXPECT_FALSE(failure);  // the start's own answer says it
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->path, path);
        EXPECT_EQ(failure->cause, "No space left on device");
        const std::string said = "Could not write the recording " + path + ": No space left on device.\n";
        if (c.kept_frames > 0) {
            EXPECT_EQ(failure->kept_path, path);
            EXPECT_EQ(clip_failure_text(*failure),
                      said + "The recording has stopped. What was recorded before it stopped is kept in " + path + ".");
            const auto back = read_wav(path);
            ASSERT_EQ(back.info.frames, c.kept_frames);
            EXPECT_EQ(back.samples[0], 0.0);  // faded in
            // The last kept sample is at full level: a clip ended by a full disk gets no fade-out.
            EXPECT_NEAR(back.samples[3599], 0.5, 1e-6);
        } else {
            EXPECT_EQ(failure->kept_path, "");
            EXPECT_EQ(clip_failure_text(*failure), said + "The recording has stopped, and its incomplete file was removed.");
        }
    }
}

// The same on a real disk that fills: a small tmpfs (skipped where it cannot be mounted).
TEST(Recorder, ARealDiskThatFillsKeepsTheClipUpToItsLastWholeBlock) {
    // Here the error comes from the kernel, so writing, cutting back and finishing the header must
    // work with no room left.
    test::TempDir dir;
    const std::filesystem::path disk = dir / "disk";
    std::filesystem::create_directory(disk);
    // 64 KiB hold at most 18 blocks of 3600 bytes, well below the 100 the loop allows. Mounting
    // needs privileges, hence the skip.
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs to mount here: " << std::strerror(errno);
    // Declared after the temporary folder and so destroyed before it, also when an assertion
    // leaves early. MNT_DETACH lets the unmount succeed even if a file there is still open.
    struct Unmount {
        const std::filesystem::path& disk;
        ~Unmount() { ::umount2(disk.c_str(), MNT_DETACH); }
    } unmount{disk};
    const std::string path = (disk / "clip.wav").string();
    {
        // The inner scope ends the recorder before the disk is unmounted.
        Recorder recorder;
        ASSERT_TRUE(recorder.start(path, 24000, 1));
        const std::vector<double> block(1200, 0.5);
        int blocks = 0;
        // The counter also counts the block that failed: if the 18th write ends the clip, blocks
        // is 18 and 17 * 1200 = 20400 frames are kept.
        for (; blocks < 100 && recorder.recording(); ++blocks) EXPECT_FALSE(recorder.write(block, std::nullopt));
        EXPECT_LT(blocks, 100);
        const std::optional<ClipFailure> failure = recorder.take_failure();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->cause, "No space left on device");
        EXPECT_EQ(failure->kept_path, path);
        const auto back = read_wav(path);
        EXPECT_EQ(back.info.frames, 1200 * (blocks - 1));
        EXPECT_EQ(entries_in(disk), 1u);
    }
}

// The one file in `folder`; empty when there is none or more than one.
std::filesystem::path only_file_in(const std::filesystem::path& folder) {
    // Iteration order is unspecified and an empty folder has no first entry to read, so the count
    // is checked first.
    if (entries_in(folder) != 1) return {};
    return std::filesystem::directory_iterator(folder)->path();
}

// Must match the program's message word for word; the file name and its folder are given
// separately.
std::string kept_hidden_text(const std::filesystem::path& temporary) {
    return "The recording has stopped. What was recorded before it stopped is kept in the hidden file " +
           temporary.filename().string() + " in " + temporary.parent_path().string() +
           ", which the program gives a visible name when it next finds it in its clip folder.";
}

// A folder that allows no change any more (made read-only while the clip
// records) lets the clip take no name, nor be removed: what is there stays under
// its temporary name, and the failure says so, a whole clip as kept, the rest of
// one that failed in its first block as left. Once the folder allows it again, a
// clip takes its name as before.
TEST(Recorder, AFolderThatAllowsNoChangeKeepsTheClipUnderItsTemporaryName) {
    // Taken while folders still accept changes, because this clip has to get its name.
    const std::int64_t header = wav_header_bytes();
    struct Case {
        const char* what;
        std::optional<std::int64_t> space;
        int blocks;
        bool gentle_stop;
        std::int64_t kept_frames;  // 0: an incomplete file is left
        const char* cause;
    };
    // The gentle stop adds its closing block to the three written, 4 * 1200 = 4800 frames; the
    // forced one stays at 3600. In the disk cases two things go wrong, and the reported cause is
    // the first, the full disk, not the later refusal by the folder.
    for (const Case& c : {Case{"a gentle stop", std::nullopt, 3, true, 4800, "Permission denied"},
                          Case{"a forced stop", std::nullopt, 3, false, 3600, "Permission denied"},
                          Case{"a disk that fills", header + 3 * 3600 + 1800, 10, false, 3600, "No space left on device"},
                          Case{"a disk that fills in the first block", header + 1800, 10, false, 0,
                               "No space left on device"}}) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string path = (dir / "clip.wav").string();
        Recorder recorder;
        set_clip_space_for_testing(c.space);
        // Started before the folder refuses, as the temporary file must still be created in it.
        ASSERT_TRUE(recorder.start(path, 24000, 1));
        set_folder_refusing_changes_for_testing(dir.path());
        const std::vector<double> block(1200, 0.5);
        for (int i = 0; i < c.blocks && recorder.recording(); ++i) recorder.write(block, std::nullopt);
        if (c.gentle_stop) {
            recorder.stop(false);
            // True although the clip could not take its name: the answer says that the clip has
            // ended, and the trouble is reported through take_failure().
            EXPECT_TRUE(recorder.write(block, std::nullopt));
        } else {
            // In the disk cases the clip has already ended by now, so this changes nothing; its
            // answer is left unchecked because the cases differ.
            recorder.stop(true);
        }
        // The refusal has to last through the stop, since closing is when the clip takes its name
        // or is removed.
        set_folder_refusing_changes_for_testing(std::nullopt);
        set_clip_space_for_testing(std::nullopt);
        EXPECT_FALSE(recorder.recording());

        const std::optional<ClipFailure> failure = recorder.take_failure();
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->path, path);
        EXPECT_EQ(failure->cause, c.cause);
        const std::filesystem::path temporary = only_file_in(dir.path());
        ASSERT_TRUE(is_atomic_writer_temporary_name(temporary.filename().string())) << temporary;
        const std::string said = "Could not write the recording " + path + ": " + c.cause + ".\n";
        // The two paths exclude each other: kept_path names a playable clip, left_path a useless
        // remainder that could not be deleted.
        if (c.kept_frames > 0) {
            EXPECT_EQ(failure->kept_path, temporary.string());
            EXPECT_EQ(failure->left_path, "");
            EXPECT_EQ(clip_failure_text(*failure), said + kept_hidden_text(temporary));
            EXPECT_EQ(read_wav(temporary).info.frames, c.kept_frames);
        } else {
            EXPECT_EQ(failure->kept_path, "");
            EXPECT_EQ(failure->left_path, temporary.string());
            EXPECT_EQ(clip_failure_text(*failure),
                      said + "The recording has stopped. Its incomplete file could not be removed: it is the hidden "
                             "file " + temporary.filename().string() + " in " + dir.path().string() + ".");
        }
    }

    test::TempDir dir;
    Recorder recorder;
    ASSERT_TRUE(recorder.start((dir / "clip.wav").string(), 24000, 1));
    recorder.write(std::vector<double>(1200, 0.5), std::nullopt);
    // Refused and allowed again while the clip is open: the name is taken at close, so a refusal
    // that has passed by then leaves no failure behind.
    set_folder_refusing_changes_for_testing(dir.path());
    set_folder_refusing_changes_for_testing(std::nullopt);
    recorder.close();
    EXPECT_FALSE(recorder.take_failure());
    EXPECT_EQ(only_file_in(dir.path()), dir / "clip.wav");
}

// The same for real: a folder made read-only under a clip that records, by a
// read-only mount over it (which holds for root too), else by its mode where the
// tests do not run as root; skipped where neither can be.
TEST(Recorder, AFolderMadeReadOnlyWhileTheClipRecordsKeepsItUnderItsTemporaryName) {
    test::TempDir dir;
    const std::filesystem::path folder = dir / "clips";
    std::filesystem::create_directory(folder);
    const std::string path = (folder / "clip.wav").string();
    Recorder recorder;
    ASSERT_TRUE(recorder.start(path, 24000, 1));
    const std::vector<double> block(1200, 0.5);
    recorder.write(block, std::nullopt);
    recorder.write(block, std::nullopt);

    // Linux ignores the read-only flag on the call that makes a bind mount, so the folder is first
    // bound onto itself and then remounted read-only below.
    const bool mounted = ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
    // Runs before the temporary folder is destroyed, on early exits as well, so that its contents
    // can be deleted again.
    struct Restore {
        const std::filesystem::path& folder;
        bool mounted;
        ~Restore() {
            if (mounted) ::umount2(folder.c_str(), MNT_DETACH);
            else ::chmod(folder.c_str(), 0755);
        }
    } restore{folder, mounted};
    if (mounted) {
        ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0)
            << std::strerror(errno);
    } else if (::geteuid() != 0) {
        // Without write permission on the folder, entries cannot be added, renamed or removed, yet
        // a file already open can still be written. Root passes over these mode bits, hence the
        // test of the user id.
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    } else {
        recorder.close();
        GTEST_SKIP() << "no folder can be made read-only for root here";
    }
    recorder.close();
    const std::optional<ClipFailure> failure = recorder.take_failure();
    ASSERT_TRUE(failure);
    // The mount gives EROFS and the mode EACCES; the cause is the system's own text for each.
    EXPECT_EQ(failure->cause, mounted ? "Read-only file system" : "Permission denied");
    const std::filesystem::path temporary = only_file_in(folder);
    EXPECT_EQ(failure->kept_path, temporary.string());
    EXPECT_EQ(clip_failure_text(*failure),
              "Could not write the recording " + path + ": " + failure->cause + ".\n" + kept_hidden_text(temporary));
    // Both blocks are there: the header could be completed even though the name could not be
    // taken.
    EXPECT_EQ(read_wav(temporary).info.frames, 2400);
}

// A clip is recorded into a new temporary file and takes its name only when it is
// free: a file of that name (an earlier clip) is never truncated, a symbolic link
// never written through; the clip goes to the first free numbered name.
TEST(Recorder, AClipNeverReplacesAFileNorWritesThroughALink) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    const fs::path wanted = dir / "0531kHz__20240131_210509.wav";
    // Far longer than the clip of 2 * 3600 bytes of samples, so a truncation or a partial
    // overwrite would show in the comparison.
    test::write_file(wanted, std::string(100000, 'k'));
    fs::create_directory(dir / "elsewhere");
    const fs::path victim = dir / "elsewhere" / "victim";
    test::write_file(victim, "victim");
    // Occupies the second name with a link, which must count as taken and not be followed to its
    // target.
    fs::create_symlink(victim, dir / "0531kHz__20240131_210509-2.wav");

    Recorder recorder;
    ASSERT_TRUE(recorder.start(wanted.string(), 24000, 1));
    const std::vector<double> block(1200, 0.5);
    // The folder then holds four entries: the earlier clip, the subfolder, the link and the
    // temporary file.
    recorder.write(block, std::nullopt);
    // While it records, the clip has a temporary name of its own.
    EXPECT_EQ(entries_in(dir.path()), 4u);
    EXPECT_EQ(test::read_file(wanted), std::string(100000, 'k'));
    // Empty until the clip has its final name, as that may differ from the one asked for.
    EXPECT_TRUE(recorder.clip_path().empty());
    recorder.stop(false);
    EXPECT_TRUE(recorder.write(block, std::nullopt));

    EXPECT_EQ(test::read_file(wanted), std::string(100000, 'k'));
    EXPECT_EQ(test::read_file(victim), "victim");
    EXPECT_TRUE(fs::is_symlink(dir / "0531kHz__20240131_210509-2.wav"));
    // The plain name and -2 are taken, so numbering goes on to -3. The entry count stays at four
    // because the temporary file became this one.
    EXPECT_EQ(recorder.clip_path(), (dir / "0531kHz__20240131_210509-3.wav").string());
    EXPECT_EQ(read_wav(recorder.clip_path()).info.frames, 2400);
    EXPECT_EQ(entries_in(dir.path()), 4u);  // no temporary left behind

    // A free name is taken as it is.
    ASSERT_TRUE(recorder.start((dir / "free.wav").string(), 24000, 1));
    recorder.write(block, std::nullopt);
    recorder.close();
    EXPECT_EQ(recorder.clip_path(), (dir / "free.wav").string());
    EXPECT_EQ(read_wav(dir / "free.wav").info.frames, 1200);
}

// Unlike a clip, a dump keeps exactly the name it was given: the link itself is replaced and no
// numbered name is sought.
TEST(Recorder, ADumpFileReplacesALinkWithoutWritingThroughIt) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    test::write_file(dir / "victim", "victim");
    fs::create_symlink(dir / "victim", dir / "pre_000.wav");
    write_dump_file(dir / "pre_000.wav", std::vector<double>{0.5, 0.25}, 24000);
    EXPECT_EQ(test::read_file(dir / "victim"), "victim");
    EXPECT_FALSE(fs::is_symlink(dir / "pre_000.wav"));
    EXPECT_EQ(read_wav(dir / "pre_000.wav").samples, (std::vector<double>{0.5, 0.25}));
}

// Doubles are stored unchanged, so values compare exactly; -0.123456789012 would not survive 24
// bits. A dump that cannot be written throws, where a recorder's start() answers false.
TEST(Recorder, DumpFilesAreDoubleWav) {
    test::TempDir dir;
    const std::vector<double> data{0.1, -0.123456789012, 0.3};
    write_dump_file(dir / "pre_000.wav", data, 24000);
    const auto back = read_wav(dir / "pre_000.wav");
    EXPECT_EQ(back.info.format, SF_FORMAT_WAV | SF_FORMAT_DOUBLE);
    EXPECT_EQ(back.samples, data);
    EXPECT_THROW(write_dump_file(dir / "no" / "pre_001.wav", data, 24000), std::runtime_error);
}

TEST(SpscRing, HandsSlotsAcrossThreadsInOrder) {
    struct Slot {
        int value = 0;
    };
    // Four slots for 100000 values make the ring wrap 25000 times and let either side run into a
    // full or an empty ring.
    SpscRing<Slot, 4> ring;
    EXPECT_EQ(ring.consumer_slot(), nullptr);
    constexpr int count = 100000;
    std::thread consumer([&] {
        int expected = 0;
        while (expected < count) {
            // A null slot means empty, so the thread tries again. The value is read before
            // release(), which gives the slot back to the producer to overwrite.
            if (Slot* slot = ring.consumer_slot()) {
                ASSERT_EQ(slot->value, expected);
                ++expected;
                ring.release();
            }
        }
    });
    for (int i = 0; i < count;) {
        // Null means full; i advances only once a slot is held, so no value is skipped. publish()
        // comes after the value is stored, because it hands the slot to the other thread.
        if (Slot* slot = ring.producer_slot()) {
            slot->value = i++;
            ring.publish();
        }
    }
    consumer.join();
    EXPECT_TRUE(ring.empty());
    // All four slots can be filled: none is held back to tell a full ring from an empty one.
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(ring.producer_slot(), nullptr);
        ring.publish();
    }
    EXPECT_EQ(ring.producer_slot(), nullptr);  // full
}

// pump() runs the callback on demand and answers how often it ran, 0 before start and after stop.
TEST(CaptureAudioBackend, PumpsOnlyWhileRunning) {
    CaptureAudioBackend backend;
    EXPECT_EQ(backend.pump(3), 0);
    int calls = 0;
    backend.start({24000, 4, "", ""}, [&](std::span<float> out, AudioStatusFlags) {
        ++calls;
        std::fill(out.begin(), out.end(), static_cast<float>(calls));
    });
    EXPECT_EQ(backend.pump(2), 2);
    backend.stop();
    EXPECT_EQ(backend.pump(2), 0);
    // Two calls of 4 stereo frames give 2 * 4 * 2 = 16 floats, still readable after stop(). Index
    // 8 is the first float of the second call, so it holds 2.
    EXPECT_EQ(backend.frames().size(), 16u);
    EXPECT_EQ(backend.frames()[8], 2.0f);
    EXPECT_EQ(audio_status_text(0), "");
}

}  // namespace
}  // namespace brellix

namespace brellix {
namespace {

TEST(NullAudioBackend, RunsTheCallbackUntilStopped) {
    auto backend = make_null_backend();
    // Atomic because the callback runs on another thread while this one waits.
    std::atomic<int> calls{0};
    std::atomic<std::size_t> floats{0};
    backend->start({24000, 48, "", ""}, [&](std::span<float> out, AudioStatusFlags) {
        floats = out.size();
        ++calls;
    });
    EXPECT_TRUE(backend->running());
    while (calls.load() < 2) std::this_thread::yield();
    backend->stop();
    EXPECT_FALSE(backend->running());
    // A block of 48 frames at 24 kHz lasts 2 ms, so the 10 ms wait below leaves time for about
    // five more calls if the backend were still running.
    const int after_stop = calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(calls.load(), after_stop);  // no callback after stop() returned
    EXPECT_EQ(floats.load(), 96u);
}

}  // namespace
}  // namespace brellix
