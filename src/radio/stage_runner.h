#pragma once
// How the receiver's stages run on their workers: the priority step each stage
// takes first, and the message loop of the stages that live on their queue.

#include <chrono>
#include <stop_token>
#include <string_view>
#include <utility>

#include "platform/message_queue.h"

namespace brellix {

// Asks for a stage's scheduling priority (osapi_process levels); a refusal is
// logged and the stage runs on at the priority it has.
void set_stage_priority(int level, std::string_view stage);

// Hands every message of `queue` to stage.handle until a message ends the stage
// (handle returns false: true is returned) or `stop` fires (false).
template <typename Stage, typename Message>
bool run_stage_loop(Stage& stage, const QueueHandle<Message>& queue, std::stop_token stop) {
    while (auto message = queue->get(stop))
        if (!stage.handle(std::move(*message))) return true;
    return false;
}

// The same for a stage with work between its messages: waits at most `poll` for
// a message and calls between() after every wait, with or without a message.
template <typename Stage, typename Message, typename Between>
bool run_stage_loop(Stage& stage, const QueueHandle<Message>& queue, std::stop_token stop,
                    std::chrono::milliseconds poll, Between&& between) {
    while (!stop.stop_requested()) {
        auto message = queue->get(poll);
        between();
        if (message && !stage.handle(std::move(*message))) return true;
    }
    return false;
}

}  // namespace brellix
