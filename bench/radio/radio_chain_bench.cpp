// The whole receiver chain on one core: generated 16-bit recordings at 2 MS/s and
// 10 MS/s played through the input, processing, carrier analyzer and output
// stages as fast as the capture device allows, for AM, SAM and FM. The stages run
// one after the other on this thread (the same objects the workers run), so each
// stage's work per 50 ms block is measured alone and the chain's is their sum on
// one core. Times are this thread's processor time, so that other programs on a
// shared machine do not count. The sample reader's read-ahead runs on a helper
// thread of its own (the disk side, in parallel): its processor time and the
// wall clock are printed beside. Each figure is the best of three passes.
// Goals: the whole chain at least 20× real time at 2 MS/s and 10× at 10 MS/s,
// the input stage at least 40× at 2 MS/s.
//   bench_radio [folder]   (default: a temporary folder; recordings are kept there)
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <numbers>
#include <string>

#include "recording/sdr_wav_header.h"
#include "signal/fft.h"
#include "support/iq_recording.h"
#include "support/sequential_receiver.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double cpu_seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}
constexpr double pi = std::numbers::pi;
constexpr std::int64_t kCentre = 1000000;
const UtcTime kStart = utc_time(2026, 3, 4, 5, 6, 7);

struct Recording {
    std::int64_t rate;
    double seconds;
    double am_offset;  // an AM station (1 kHz at 50 %)
    double fm_offset;  // an FM station (1 kHz, 50 kHz deviation)
};

std::vector<FileInfo> write_recording(const fs::path& folder, const Recording& r) {
    const fs::path path = folder / ("radio_chain_" + std::to_string(r.rate) + ".wav");
    const auto frames = static_cast<std::int64_t>(r.seconds * static_cast<double>(r.rate));
    std::error_code error;
    FileInfo file;
    if (fs::exists(path, error) && fs::file_size(path, error) > static_cast<std::uintmax_t>(4 * frames)) {
        file.path = path.string();
        file.name = path.filename().string();
        file.frames = frames;
        file.date = kStart;
        file.file_format = SdrWavHeader(path.string()).format.value_or("");
        file.accessible = true;
    } else {
        std::printf("writing %.0f s at %lld S/s ...\n", r.seconds, static_cast<long long>(r.rate));
        fs::create_directories(folder);
        file = test::write_iq_recording(
            path, r.rate, frames, kCentre, kStart,
            [&](double t) {
                return std::polar(0.2 * (1.0 + 0.5 * std::cos(2 * pi * 1000.0 * t)), 2 * pi * r.am_offset * t) +
                       std::polar(0.2, 2 * pi * r.fm_offset * t + 50.0 * std::sin(2 * pi * 1000.0 * t));
            },
            "PCM_16");
    }
    FileInfo end;
    end.date = kStart + std::chrono::microseconds(static_cast<std::int64_t>(r.seconds * 1e6));
    return {file, end};
}

struct StageTimes {
    double input = 0, processing = 0, analyzer = 0, output = 0, wall = 0, chain = 0, process = 0;
    int blocks = 0;
    double total() const { return input + processing + analyzer + output; }
};

StageTimes run(const std::vector<FileInfo>& files, std::int64_t rate, double tuned_hz, const std::string& demodulator) {
    using Stage = test::SequentialReceiver::Stage;
    test::SequentialReceiver rx;
    StageTimes times;
    rx.stage_clock = [&times](Stage stage, const std::function<void()>& work) {
        const double begin = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
        work();
        const double seconds = cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - begin;
        switch (stage) {
        case Stage::input: times.input += seconds; break;
        case Stage::processing: times.processing += seconds; break;
        case Stage::carrier_analyzer: times.analyzer += seconds; break;
        case Stage::output: times.output += seconds; break;
        }
    };
    if (demodulator == "FM") rx.radio().set_bandpass(0.0, 180000.0);
    const auto wall_begin = Clock::now();
    const double chain_begin = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
    const double process_begin = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
    rx.play_files(files, rate, static_cast<double>(kCentre), tuned_hz, demodulator);
    times.blocks = rx.run_blocks(std::numeric_limits<int>::max());
    times.wall = std::chrono::duration<double>(Clock::now() - wall_begin).count();
    times.chain = cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - chain_begin;
    times.process = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - process_begin;
    return times;
}

void report(std::int64_t rate, const std::string& demodulator, const StageTimes& t, double chain_goal,
            double input_goal) {
    const double audio = t.blocks / 20.0;
    const double chain = audio / t.chain;
    const double input = audio / t.input;
    std::printf("%5.1f MS/s %-4s %3d blocks: whole chain %6.1f x real time (goal %2.0f x: %s), input stage %6.1f x",
                static_cast<double>(rate) / 1e6, demodulator.c_str(), t.blocks, chain, chain_goal,
                chain >= chain_goal ? "met" : "NOT met", input);
    if (input_goal > 0) std::printf(" (goal %2.0f x: %s)", input_goal, input >= input_goal ? "met" : "NOT met");
    std::printf("\n");
    const auto share = [&](const char* name, double seconds) {
        const double ms = 1000.0 * seconds / std::max(1, t.blocks);
        std::printf("     %-16s %7.3f ms per block = %5.2f %% of 50 ms\n", name, ms, ms / 50.0 * 100.0);
    };
    share("input", t.input);
    share("processing", t.processing);
    share("carrier analyzer", t.analyzer);
    share("output", t.output);
    share("whole chain", t.chain);
    share("reader's helper", t.process - t.chain);
    std::printf("     wall clock: %.1f x real time\n", audio / t.wall);
}

}  // namespace
}  // namespace brellix

int main(int argc, char** argv) {
    using namespace brellix;
    // Measured plans made when first needed, as the figures of later passes assume.
    set_fft_planning(FftPlanning::measure, 60.0, std::size_t{1} << 20, false);
    test::TempDir temp;
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : temp.path();
    // Long enough that the reader's read-ahead buffers (20 blocks each) are filled
    // more than once, as in any playback worth listening to.
    const Recording recordings[] = {{2000000, 8.0, 100000.0, 400000.0}, {10000000, 6.0, 1731234.0, -2400000.0}};
    for (const Recording& r : recordings) {
        const auto files = write_recording(folder, r);
        for (const std::string demodulator : {"AM", "SAM", "FM"}) {
            const double tuned = kCentre + (demodulator == "FM" ? r.fm_offset : r.am_offset);
            StageTimes best;
            best.chain = 1e30;
            // A first pass makes the FFT plans (once per size and process, as in the
            // program); the best of the three after it counts.
            for (int pass = 0; pass < 4; ++pass) {
                const StageTimes t = run(files, r.rate, tuned, demodulator);
                if (pass > 0 && t.chain < best.chain) best = t;
            }
            report(r.rate, demodulator, best, r.rate > 2000000 ? 10.0 : 20.0, r.rate > 2000000 ? 0.0 : 40.0);
        }
    }
    return 0;
}
