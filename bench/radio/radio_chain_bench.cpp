// The whole receiver chain on one core: a generated 2 MS/s recording played
// through the input, processing, carrier analyzer and output stages as fast as
// the capture device allows, for AM, SAM and FM. The stages run one after the
// other on this thread (the same objects the workers run), so each stage's work
// per 50 ms block is measured alone. Goal: the chain at least 20× real time, each
// stage's block work at most 5 % of the 50 ms block.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>

#include "radio/quarvel_radio.h"
#include "radio/radio_carrier_analyzer.h"
#include "radio/radio_filter_design.h"
#include "radio/radio_input_stage.h"
#include "radio/radio_output_stage.h"
#include "radio/radio_processing_stage.h"
#include "recording/sdr_wav_header.h"
#include "signal/fft.h"
#include "support/iq_recording.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

using Clock = std::chrono::steady_clock;
constexpr double pi = std::numbers::pi;
constexpr std::int64_t kRate = 2000000;
constexpr std::int64_t kCentre = 1000000;
constexpr double kSeconds = 4.0;
const UtcTime kStart = utc_time(2026, 3, 4, 5, 6, 7);

std::vector<FileInfo> write_recording(const std::filesystem::path& path) {
    // An AM carrier 100 kHz above the centre (1 kHz at 50 %) and an FM carrier
    // 400 kHz above it (1 kHz, 50 kHz deviation).
    const auto file = test::write_iq_recording(
        path, kRate, static_cast<std::int64_t>(kSeconds * kRate), kCentre, kStart,
        [](double t) {
            return std::polar(0.2 * (1.0 + 0.5 * std::cos(2 * pi * 1000.0 * t)), 2 * pi * 100000.0 * t) +
                   std::polar(0.2, 2 * pi * 400000.0 * t + 50.0 * std::sin(2 * pi * 1000.0 * t));
        },
        "PCM_16");
    FileInfo end;
    end.date = kStart + std::chrono::microseconds(static_cast<std::int64_t>(kSeconds * 1e6));
    return {file, end};
}

// The start request the controller builds for a playback (its designs included).
StartRequest controller_start(const std::vector<FileInfo>& files, double tuned_hz, const std::string& demodulator) {
    auto captured = make_queue<StartRequest>();
    quarvelRadio::StageEntries entries;
    const auto idle = [](auto queue, std::stop_token stop) {
        while (auto m = queue->get(stop))
            if (std::holds_alternative<StageEnd>(*m)) return;
    };
    entries.input = [captured](InputQueue in, ProcessingQueue, InfoQueue, std::stop_token stop) {
        while (auto m = in->get(stop)) {
            if (auto* start = std::get_if<StartRequest>(&*m)) captured->put(std::move(*start));
            if (std::holds_alternative<StageEnd>(*m)) return;
        }
    };
    entries.processing = [idle](ProcessingQueue q, OutputQueue, InfoQueue, CarrierAnalyzerQueue, std::stop_token s) { idle(q, s); };
    entries.output = [idle](OutputQueue q, InputQueue, InfoQueue, std::stop_token s) { idle(q, s); };
    entries.carrier_analyzer = [idle](CarrierAnalyzerQueue q, InfoQueue, std::stop_token s) { idle(q, s); };
    quarvelRadio radio(entries, design_output_bandpass);
    radio.radio_startup();
    if (demodulator == "FM") radio.set_bandpass(0.0, 180000.0);
    radio.start_playback(files, 0, 0, kRate, static_cast<double>(kCentre), tuned_hz, demodulator, 1);
    StartRequest start = captured->get();
    radio.radio_shutdown();
    return start;
}

struct StageTimes {
    double input = 0, processing = 0, analyzer = 0, output = 0;
    double total() const { return input + processing + analyzer + output; }
};

void run(const std::vector<FileInfo>& files, double tuned_hz, const std::string& demodulator, bool report = true) {
    InputQueue mainloop = make_queue<InputRequest>();
    ProcessingQueue process_data = make_queue<ProcessingMessage>();
    OutputQueue sound_out = make_queue<OutputMessage>();
    CarrierAnalyzerQueue analyzer_in = make_queue<CarrierAnalyzerMessage>();
    InfoQueue info = make_queue<InfoMessage>();
    auto backend = std::make_shared<CaptureAudioBackend>();
    RadioInputStage input(mainloop, process_data, info);
    RadioProcessingStage processing(sound_out, info, analyzer_in);
    CarrierAnalyzer analyzer(info);
    RadioOutputStage output(mainloop, info, backend);
    output.handle(VolumeMessage{1.0});

    StageTimes times;
    const auto timed = [](double& total, auto&& work) {
        const auto begin = Clock::now();
        work();
        total += std::chrono::duration<double>(Clock::now() - begin).count();
    };
    timed(times.input, [&] {
        input.handle(HaltRequest{false, false});
        input.handle(controller_start(files, tuned_hz, demodulator));
    });
    int played = 0;
    bool ended = false;
    const auto wall_begin = Clock::now();
    while (!ended) {
        timed(times.input, [&] {
            while (auto request = mainloop->try_get()) input.handle(std::move(*request));
            input.player();
        });
        bool any = false;
        while (auto m = process_data->try_get()) {
            any = true;
            timed(times.processing, [&] { processing.handle(std::move(*m)); });
        }
        while (auto m = analyzer_in->try_get()) timed(times.analyzer, [&] { analyzer.handle(std::move(*m)); });
        while (auto m = sound_out->try_get()) timed(times.output, [&] { output.handle(std::move(*m)); });
        timed(times.output, [&] {
            backend->pump(1);
            output.forward_played();
        });
        while (auto m = info->try_get()) {
            played += std::holds_alternative<RadioInfo>(*m);
            ended |= std::holds_alternative<ProcessInfo>(*m) || std::holds_alternative<ProcessError>(*m);
        }
        if (!any && played > 0 && mainloop->empty() && process_data->empty() && sound_out->empty() &&
            output.queued_blocks() == 0 && !backend->running())
            ended = true;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - wall_begin).count();
    if (!report) return;
    const double audio_seconds = played / 20.0;
    const double per_block_ms = 1000.0 * times.total() / std::max(1, played);
    std::printf("%-4s %3d blocks (%.2f s of audio) in %.3f s: %.1f x real time (goal 20 x: %s)\n", demodulator.c_str(),
                played, audio_seconds, wall, audio_seconds / wall, audio_seconds / wall >= 20.0 ? "met" : "NOT met");
    const auto share = [&](const char* name, double seconds) {
        const double ms = 1000.0 * seconds / std::max(1, played);
        std::printf("     %-16s %7.3f ms per block = %5.2f %% of 50 ms (goal <= 5 %%)\n", name, ms, ms / 50.0 * 100.0);
    };
    share("input", times.input);
    share("processing", times.processing);
    share("carrier analyzer", times.analyzer);
    share("output", times.output);
    std::printf("     %-16s %7.3f ms per block = %5.2f %% of 50 ms\n", "whole chain", per_block_ms, per_block_ms / 50.0 * 100.0);
}

}  // namespace
}  // namespace brellix

int main() {
    using namespace brellix;
    // Measured plans made when first needed, as the figures of the second pass assume.
    set_fft_planning(FftPlanning::measure, 60.0, std::size_t{1} << 20, false);
    test::TempDir dir;
    std::printf("writing a %.0f s recording at 2 MS/s ...\n", kSeconds);
    const auto files = write_recording(dir / "band.wav");
    // A first pass of each mode makes the FFT plans (measured once per size and
    // process, as in the program); the figures are those of the second pass.
    for (const bool report : {false, true}) {
        run(files, kCentre + 100000.0, "AM", report);
        run(files, kCentre + 100000.0, "SAM", report);
        run(files, kCentre + 400000.0, "FM", report);
    }
    return 0;
}
