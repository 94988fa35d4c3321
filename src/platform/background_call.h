#pragma once
// How the window makes a call that blocks for seconds (the update check, the
// station-list download, the MWLIST upload: network requests with deadlines of up
// to two minutes) without blocking itself.
//
// The one rule: such a call never runs on the GUI thread, and the GUI thread never
// runs a nested event loop to wait for it. It runs as a named worker
// (platform/worker.h) that owns copies of its inputs; its single result comes
// back through a queue whose wake-up hook (for the window a QueuedWakeUp) makes
// the GUI thread collect it with take_result(). Meanwhile the window shows a modal
// wait popup: the popup stack's overlay takes every click, so the user can neither
// start the call twice nor close what waits for its result, while the window
// still repaints and its timers run. A failure that escapes the call becomes a
// failed result carrying the crash report; it never takes the window down.
//
// Dropping a BackgroundCall does not wait for it: its worker is asked to stop,
// finishes on its own and its result is dropped (the program's end joins it). A
// network request on that worker ends at once then (platform/http_client.h), so
// a wait popup's "Cancel" is dropping the call.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/message_queue.h"
#include "platform/outcome.h"
#include "platform/wake_up.h"
#include "platform/worker.h"

namespace brellix {

template <typename Result>
class BackgroundCall {
public:
    // Starts `job` at once on a worker named `name`; `wake_up` runs on the worker's
    // thread once the result is ready. `data` tells the program's end whether
    // to wait for a job still running.
    BackgroundCall(std::string name, std::function<Result()> job, WakeUp wake_up,
                   WorkerData data = WorkerData::may_hold_user_data)
        : results_(make_queue<Outcome<Result>>()),
          worker_(start(std::move(name), std::move(job), std::move(wake_up), results_, data)) {}

    BackgroundCall(const BackgroundCall&) = delete;
    BackgroundCall& operator=(const BackgroundCall&) = delete;

    // The result once the job has finished (only the first call gets it), else nothing.
    std::optional<Outcome<Result>> take_result() { return results_->try_get(); }

    bool finished() const { return worker_.ended(); }

private:
    static Worker start(std::string name, std::function<Result()> job, WakeUp wake_up,
                        QueueHandle<Outcome<Result>> results, WorkerData data) {
        results->set_wake_up(std::move(wake_up));
        return Worker(
            std::move(name), [job = std::move(job), results] { results->put(Outcome<Result>::success(job())); },
            [results](const std::string& crash_report) { results->put(Outcome<Result>::failure(crash_report)); },
            data);
    }

    QueueHandle<Outcome<Result>> results_;
    Worker worker_;
};

}  // namespace brellix
