#pragma once
// One piece of work on a worker thread whose result the GUI thread picks up with
// poll(): nothing waits for the other side. Dropping the job before it finished
// asks the work to stop (it sees `cancelled`) and abandons its result.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/worker.h"

namespace brellix::app {

template <typename Result>
class BackgroundJob {
public:
    using Work = std::function<Result(const std::atomic<bool>& cancelled)>;
    // A crash of the work becomes its result through `on_crash` (crash report in).
    BackgroundJob(std::string name, Work work, std::function<Result(const std::string&)> on_crash)
        : shared_(std::make_shared<Shared>()) {
        worker_.emplace(
            std::move(name),
            [shared = shared_, work = std::move(work)] {
                Result result = work(shared->cancelled);
                std::lock_guard lock(shared->mutex);
                shared->result.emplace(std::move(result));
            },
            [shared = shared_, on_crash = std::move(on_crash)](const std::string& report) {
                std::lock_guard lock(shared->mutex);
                shared->result.emplace(on_crash(report));
            });
    }
    ~BackgroundJob() { shared_->cancelled = true; }
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // The result once the work has one; nothing while it runs.
    std::optional<Result> poll() {
        std::lock_guard lock(shared_->mutex);
        return shared_->result;
    }

private:
    struct Shared {
        std::mutex mutex;
        std::optional<Result> result;
        std::atomic<bool> cancelled{false};
    };
    std::shared_ptr<Shared> shared_;
    std::optional<Worker> worker_;
};

}  // namespace brellix::app
