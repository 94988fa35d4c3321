// Records a clip with the output stage's recorder into a folder and is killed
// (SIGKILL, as a crash, the OOM killer or a power cut end a program) either
// while it records ("midway") or after the clip closed, as it takes its name
// ("before-name"). Prints the frames written before the kill.
//
//   clip_kill_probe midway|before-name FOLDER CHANNELS
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "radio/recorder.h"

namespace {

constexpr int kSampleRate = 12000;
constexpr std::size_t kBlock = 1200;
constexpr int kBlocks = 7;

long frames_written = 0;

[[noreturn]] void killed() {
    std::printf("frames %ld\n", frames_written);
    std::fflush(stdout);
    std::raise(SIGKILL);
    for (;;) {
    }
}

// The rename that would give the closed clip its name: the kill comes first.
int killed_at_the_rename(const char*, const char*) { killed(); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string mode = argv[1];
    const std::string path = std::string(argv[2]) + "/0531kHz__20240131_210509.wav";
    const int channels = std::stoi(argv[3]);
    brellix::Recorder recorder;
    if (!recorder.start(path, kSampleRate, channels)) return 3;
    const std::vector<double> left(kBlock, 0.25), right(kBlock, -0.25);
    // Counted first: the block that closes the clip is whole in it before the kill.
    const auto write = [&] {
        frames_written += static_cast<long>(kBlock);
        recorder.write(left, channels == 2 ? std::optional<std::span<const double>>(right) : std::nullopt);
    };
    for (int block = 0; block < kBlocks; ++block) write();
    if (mode == "midway") killed();
    if (mode != "before-name") return 2;
    brellix::set_no_replace_move_calls_for_testing(brellix::NoReplaceMoveCalls{killed_at_the_rename, killed_at_the_rename});
    recorder.stop(false);
    write();  // faded out; closes the clip, which then takes its name
    return 4;
}
