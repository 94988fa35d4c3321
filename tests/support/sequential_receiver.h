#pragma once
// The whole receiver on the calling thread: the controller (quarvelRadio) with
// the real input, processing, carrier-analyzer and output stages, stepped one
// after the other, and the capture backend as the sound device. Nothing depends
// on thread timing, so a start, a seek or a settings change falls on a known
// block and two runs give the same audio. Header-only: users link brellix_radio.
//
// Recordings are SynthBands served by path (synth_band.h), or the file system's.
// A stage clock, when set, is told which stage each piece of work belonged to
// (benchmarks time the stages with it).

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "radio/quarvel_radio.h"
#include "radio/radio_carrier_analyzer.h"
#include "radio/radio_input_stage.h"
#include "radio/radio_output_stage.h"
#include "radio/radio_processing_stage.h"
#include "support/synth_band.h"

namespace brellix::test {

class SequentialReceiver {
public:
    // Bands by path; any other path is opened from the file system.
    explicit SequentialReceiver(std::map<std::string, SynthBand> bands = {}) {
        for (auto& [path, band] : bands) bands_[path] = std::make_shared<const SynthBand>(std::move(band));
        radio_ = std::make_unique<quarvelRadio>(capture_entries());
        radio_->radio_startup();
        wait_for_queues();
        input_ = std::make_unique<RadioInputStage>(queues_->input, queues_->processing, queues_->info, services());
        processing_ = std::make_unique<RadioProcessingStage>(queues_->output, queues_->info, queues_->carrier);
        analyzer_ = std::make_unique<CarrierAnalyzer>(queues_->info);
        output_ = std::make_unique<RadioOutputStage>(queues_->input, queues_->info, backend_);
        radio_->set_volume(1.0);
        radio_->set_balance(1.0, 1.0);
    }
    ~SequentialReceiver() {
        // The stages' entries returned long ago: the shut-down only has to join them.
        radio_->radio_shutdown();
    }
    SequentialReceiver(const SequentialReceiver&) = delete;
    SequentialReceiver& operator=(const SequentialReceiver&) = delete;

    quarvelRadio& radio() { return *radio_; }
    RadioInputStage& input() { return *input_; }
    RadioProcessingStage& processing() { return *processing_; }
    RadioOutputStage& output() { return *output_; }
    const std::shared_ptr<const SynthBand>& band(const std::string& path) const { return bands_.at(path); }

    // Starts the band at `path` (a one-recording list) from frame `start`, tuned
    // `tuned_offset_hz` from the recording's centre `centre_hz`.
    void play(const std::string& path, std::int64_t start, double tuned_offset_hz, const std::string& demodulator,
              int request_id = 1, double centre_hz = 1000000.0) {
        const SynthBand& b = *bands_.at(path);
        FileInfo closing;
        closing.date = kDate + std::chrono::microseconds(b.frames * 1000000 / b.rate);
        radio_->start_playback({b.entry(path, kDate), closing}, 0, start, b.rate, centre_hz,
                               centre_hz + tuned_offset_hz, demodulator, request_id);
    }

    // Starts recordings of the file system (a list ending with its closing entry).
    void play_files(std::vector<FileInfo> files, std::int64_t rate, double centre_hz, double tuned_hz,
                    const std::string& demodulator, int request_id = 1) {
        radio_->start_playback(std::move(files), 0, 0, rate, centre_hz, tuned_hz, demodulator, request_id);
    }

    enum class Stage { input, processing, carrier_analyzer, output };
    // Runs `work` of `stage`; the default clock just runs it.
    std::function<void(Stage stage, const std::function<void()>& work)> stage_clock =
        [](Stage, const std::function<void()>& work) { work(); };

    // Steps the stages until `blocks` more blocks were played or nothing moves any
    // more (the end of the recording); returns the blocks played.
    int run_blocks(int blocks) {
        int played = 0;
        for (int idle = 0; played < blocks && idle < 3;) {
            const int before = played;
            const bool moved = step(played);
            idle = moved || played > before ? 0 : idle + 1;
        }
        return played;
    }

    // Left channel of every frame the device played so far.
    std::vector<float> left() const {
        const std::vector<float> frames = backend_->frames();
        std::vector<float> channel(frames.size() / 2);
        for (std::size_t i = 0; i < channel.size(); ++i) channel[i] = frames[2 * i];
        return channel;
    }
    std::size_t frames_played() const { return backend_->frames().size() / 2; }

    // Every info message so far, in order.
    std::vector<InfoMessage> info;

    static inline const UtcTime kDate = utc_time(2026, 3, 4, 5, 6, 7);

private:
    struct Queues {
        std::mutex mutex;
        std::condition_variable ready;
        int handed_over = 0;
        InputQueue input;
        ProcessingQueue processing;
        OutputQueue output;
        CarrierAnalyzerQueue carrier;
        InfoQueue info;
    };

    quarvelRadio::StageEntries capture_entries() {
        auto q = queues_;
        const auto hand_over = [q](auto&& store) {
            std::lock_guard lock(q->mutex);
            store(*q);
            ++q->handed_over;
            q->ready.notify_all();
        };
        quarvelRadio::StageEntries e;
        e.input = [hand_over](InputQueue in, ProcessingQueue out, InfoQueue info_queue, std::stop_token) {
            hand_over([&](Queues& handles) {
                handles.input = in;
                handles.processing = out;
                handles.info = info_queue;
            });
        };
        e.processing = [hand_over](ProcessingQueue, OutputQueue out, InfoQueue, CarrierAnalyzerQueue carrier,
                                   std::stop_token) {
            hand_over([&](Queues& handles) {
                handles.output = out;
                handles.carrier = carrier;
            });
        };
        e.output = [hand_over](OutputQueue, InputQueue, InfoQueue, std::stop_token) { hand_over([](Queues&) {}); };
        e.carrier_analyzer = [hand_over](CarrierAnalyzerQueue, InfoQueue, std::stop_token) {
            hand_over([](Queues&) {});
        };
        return e;
    }

    void wait_for_queues() {
        std::unique_lock lock(queues_->mutex);
        if (!queues_->ready.wait_for(lock, std::chrono::seconds(10), [&] { return queues_->handed_over == 4; }))
            throw std::runtime_error("the receiver's stages did not start");
    }

    InputStageServices services() {
        InputStageServices services = InputStageServices::system();
        const auto system_open = services.open_reader;
        const auto system_exists = services.file_exists;
        services.open_reader = [this, system_open](const std::string& path, const std::string& format,
                                                   std::int64_t prefetch) -> std::unique_ptr<SampleReader> {
            if (auto it = bands_.find(path); it != bands_.end()) return std::make_unique<SynthReader>(it->second);
            return system_open(path, format, prefetch);
        };
        services.file_exists = [this, system_exists](const std::string& path) {
            return bands_.count(path) > 0 || system_exists(path);
        };
        services.sleep = [](std::chrono::milliseconds) {};
        return services;
    }

    // One round through the stages; true when any of them had work.
    bool step(int& played) {
        bool moved = false;
        stage_clock(Stage::input, [&] {
            while (auto request = queues_->input->try_get()) {
                input_->handle(std::move(*request));
                moved = true;
            }
            input_->player();
        });
        while (auto message = queues_->processing->try_get()) {
            stage_clock(Stage::processing, [&] { processing_->handle(std::move(*message)); });
            moved = true;
        }
        while (auto message = queues_->carrier->try_get())
            stage_clock(Stage::carrier_analyzer, [&] { analyzer_->handle(std::move(*message)); });
        stage_clock(Stage::output, [&] {
            while (auto message = queues_->output->try_get()) {
                output_->handle(std::move(*message));
                moved = true;
            }
            // The device takes a block only when one waits: no underruns in between.
            if (output_->queued_blocks() > 0) {
                backend_->pump(1);
                moved = true;
            }
            output_->forward_played();
        });
        while (auto message = queues_->info->try_get()) {
            played += std::holds_alternative<RadioInfo>(*message);
            info.push_back(std::move(*message));
        }
        return moved;
    }

    std::map<std::string, std::shared_ptr<const SynthBand>> bands_;
    std::shared_ptr<Queues> queues_ = std::make_shared<Queues>();
    std::shared_ptr<CaptureAudioBackend> backend_ = std::make_shared<CaptureAudioBackend>();
    std::unique_ptr<quarvelRadio> radio_;
    std::unique_ptr<RadioInputStage> input_;
    std::unique_ptr<RadioProcessingStage> processing_;
    std::unique_ptr<CarrierAnalyzer> analyzer_;
    std::unique_ptr<RadioOutputStage> output_;
};

}  // namespace brellix::test
