// Real-time factor of the receiver's input stage on one core: reads a generated
// 16-bit I/Q recording through the prefetching reader, mixes, resamples to the IF
// rate and sends every block, with the output stage's "sound_done" answered at
// once, as fast as it can. Goal: at least 40× real time at 2 MS/s (one block's
// work within 2.5 % of its 50 ms).
//   input_stage_bench [folder]   (default /tmp/brellix-bench; recordings are kept there)
#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "radio/radio_input_stage.h"
#include "support/recording_writers.h"

namespace {

namespace fs = std::filesystem;
using namespace brellix;

constexpr double kGoal = 40.0;

// CPU time of the calling thread: on a busy machine the wall clock also counts the
// time other programs had the core.
double thread_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

fs::path make_recording(const fs::path& folder, std::int64_t rate, double seconds) {
    const fs::path path = folder / ("input_stage_" + std::to_string(rate) + ".wav");
    const auto frames = static_cast<std::int64_t>(static_cast<double>(rate) * seconds);
    std::error_code error;
    if (fs::file_size(path, error) == static_cast<std::uintmax_t>(44 + 4 * frames)) return path;
    fs::create_directories(folder);
    std::printf("writing %s ...\n", path.c_str());
    test::WavSpec spec;
    spec.sampling_rate_hz = rate;
    spec.frames = frames;
    // A carrier 10 kHz above the centre plus a little noise-like ripple.
    spec.sample = [rate](std::int64_t frame, int channel) {
        const double angle = 2.0 * 3.141592653589793 * 10000.0 * static_cast<double>(frame) / static_cast<double>(rate);
        const double ripple = static_cast<double>((frame * 2654435761u) % 1000) / 1000.0 - 0.5;
        return 0.4 * 32767.0 * (channel == 0 ? std::cos(angle) : std::sin(angle)) + 300.0 * ripple;
    };
    test::write_wav(path, spec);
    return path;
}

void run(const fs::path& folder, std::int64_t rate, std::int64_t if_rate, std::int64_t af_rate, double seconds) {
    const fs::path path = make_recording(folder, rate, seconds);
    FileInfo file;
    file.path = path.string();
    file.name = path.filename().string();
    file.frames = static_cast<std::int64_t>(static_cast<double>(rate) * seconds);
    file.file_format = "WAV";

    PlayerSettings settings;
    settings.file_list = std::vector<FileInfo>{file, FileInfo{}};
    settings.file_index_start = 0;
    settings.frame_number_start = 0;
    settings.processing_blocks_per_second = 20;
    settings.lo_frequency_hz = -2.0 * 10000.0 / static_cast<double>(rate);
    settings.sampling_rate_hf_hz = rate;
    settings.sampling_rate_if_hz = if_rate;
    settings.sampling_rate_af_hz = af_rate;

    auto in = make_queue<InputRequest>();
    auto out = make_queue<ProcessingMessage>();
    auto info = make_queue<InfoMessage>();
    RadioInputStage stage(in, out, info);
    stage.handle(StartRequest{1, settings});
    const InputBlockPlan plan = stage.state().plan;

    std::int64_t blocks = 0;
    std::size_t iq_length = 0;
    const auto started = std::chrono::steady_clock::now();
    const double cpu_started = thread_cpu_seconds();
    for (;;) {
        stage.player();
        int sent = 0;
        while (auto message = out->try_get()) {
            if (auto* data = std::get_if<IqDataMessage>(&*message)) {
                iq_length = data->iq.size();
                ++sent;
            }
        }
        blocks += sent;
        for (int i = 0; i < sent; ++i) stage.handle(SoundDone{});
        if (!stage.state().player_enabled) break;
        if (sent == 0 && stage.state().pipeline_filllevel > 0) stage.handle(SoundDone{});  // the held first block
    }
    const double cpu = thread_cpu_seconds() - cpu_started;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double played = static_cast<double>(blocks * plan.samples_per_block_hf) / static_cast<double>(rate);
    const double factor = played / cpu;
    std::printf("HF %8lld Hz -> IF %6lld Hz: %s, %lld blocks of %lld frames (IF message %zu samples), "
                "%.2f s in %.3f s CPU (%.3f s wall): %.1fx real time on one core (goal %.0fx: %.2f of goal), "
                "%.2f ms CPU per 50 ms block\n",
                static_cast<long long>(rate), static_cast<long long>(if_rate),
                plan.resample_stage_2 ? "two steps" : "one step", static_cast<long long>(blocks),
                static_cast<long long>(plan.samples_per_block_hf), iq_length, played, cpu, elapsed, factor, kGoal,
                factor / kGoal, 1000.0 * cpu / static_cast<double>(blocks));
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::path("/tmp/brellix-bench");
    run(folder, 2000000, 48000, 24000, 10.0);
    run(folder, 2000000, 192000, 48000, 10.0);
    run(folder, 10000000, 48000, 24000, 3.0);
    return 0;
}
