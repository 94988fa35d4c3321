#pragma once
// Stand-ins for the receiver's stages, for tests of the controller and of whole
// receivers: each fake hands its queues to the test and returns (so the test reads
// what the controller sent), or with `serve` takes messages until its end word, as
// a real stage does. Replace single entries with real stages to test them together.

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "radio/quarvel_radio.h"

namespace brellix::test {

struct FakeStages {
    struct Handles {
        std::mutex mutex;
        InputQueue input;
        ProcessingQueue processing;
        OutputQueue output;
        CarrierAnalyzerQueue carrier;
        InfoQueue info;
    };
    std::shared_ptr<Handles> handles = std::make_shared<Handles>();
    std::shared_ptr<std::atomic<bool>> release_stuck = std::make_shared<std::atomic<bool>>(false);

    quarvelRadio::StageEntries entries(bool serve = false) {
        quarvelRadio::StageEntries e;
        auto h = handles;
        e.input = [h, serve](InputQueue in, ProcessingQueue, InfoQueue info, std::stop_token) {
            {
                std::lock_guard lock(h->mutex);
                h->input = in;
                h->info = info;
            }
            while (serve && !std::holds_alternative<StageEnd>(in->get())) {}
        };
        e.processing = [h, serve](ProcessingQueue in, OutputQueue, InfoQueue, CarrierAnalyzerQueue, std::stop_token) {
            {
                std::lock_guard lock(h->mutex);
                h->processing = in;
            }
            while (serve && !std::holds_alternative<StageEnd>(in->get())) {}
        };
        e.output = [h, serve](OutputQueue in, InputQueue, InfoQueue, std::stop_token) {
            {
                std::lock_guard lock(h->mutex);
                h->output = in;
            }
            while (serve && !std::holds_alternative<StageEnd>(in->get())) {}
        };
        e.carrier_analyzer = [h, serve](CarrierAnalyzerQueue in, InfoQueue, std::stop_token) {
            {
                std::lock_guard lock(h->mutex);
                h->carrier = in;
            }
            while (serve && !std::holds_alternative<StageEnd>(in->get())) {}
        };
        return e;
    }

    // Downstream stand-ins that keep the pipeline moving: the processing stage
    // passes each block's id, count and date on as audio, the output stage "plays"
    // it at once: one SoundDone to the input stage and one RadioInfo per block.
    // The carrier analyzer only waits for its end word. `blocks` counts the IF
    // blocks the processing stage took.
    void pass_through(quarvelRadio::StageEntries& e, std::shared_ptr<std::atomic<int>> blocks) {
        e.processing = [blocks](ProcessingQueue in, OutputQueue out, InfoQueue, CarrierAnalyzerQueue, std::stop_token) {
            for (;;) {
                ProcessingMessage message = in->get();
                if (std::holds_alternative<StageEnd>(message)) return;
                if (auto* data = std::get_if<IqDataMessage>(&message)) {
                    ++*blocks;
                    AudioDataMessage audio;
                    audio.request_id = data->request_id;
                    audio.block_count = data->block_count;
                    audio.date = data->date;
                    out->put(std::move(audio));
                }
            }
        };
        e.output = [](OutputQueue in, InputQueue out, InfoQueue info, std::stop_token) {
            for (;;) {
                OutputMessage message = in->get();
                if (std::holds_alternative<StageEnd>(message)) return;
                if (auto* audio = std::get_if<AudioDataMessage>(&message)) {
                    out->put(SoundDone{});
                    info->put(RadioInfo{audio->request_id, audio->date});
                }
            }
        };
        e.carrier_analyzer = [](CarrierAnalyzerQueue in, InfoQueue, std::stop_token) {
            while (!std::holds_alternative<StageEnd>(in->get())) {}
        };
    }

    // Waits until every stage has handed over its queues.
    Handles& ready() {
        for (int i = 0; i < 2000; ++i) {
            {
                std::lock_guard lock(handles->mutex);
                if (handles->input && handles->processing && handles->output && handles->carrier) return *handles;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "stages did not start";
        return *handles;
    }
};

}  // namespace brellix::test
