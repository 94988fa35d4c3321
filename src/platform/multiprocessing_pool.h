#pragma once
// The shared rendering pool: min(2, CPU count) worker threads that run submitted
// jobs in submission order. A job's result is asked for with a zero time-out: the
// answer is "pending", "done" (with the value) or "failed" (with the failure the
// job raised). Jobs have no crash wrapper: a failure stays in the job's result.
// Jobs must own everything they use (capture by value or move; shared data as
// std::shared_ptr<const T>); the result is moved back to the caller. A job may
// bring a wake-up hook that runs on the pool's thread once its result is in.

#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/failure_trace.h"
#include "platform/message_queue.h"
#include "platform/wake_up.h"
#include "platform/worker.h"

namespace brellix {

enum class PoolJobState { pending, done, failed };

// The pending result of one pool job; may be asked any number of times.
template <typename Result>
class PoolResult {
public:
    // Never waits.
    PoolJobState poll() const {
        std::lock_guard lock(mutex_);
        return state_;
    }
    bool ready() const { return poll() != PoolJobState::pending; }

    // The job's value; only after poll() answered done. A value taken with
    // take_value() is gone.
    const Result& value() const {
        std::lock_guard lock(mutex_);
        if (state_ != PoolJobState::done || !value_) throw std::logic_error("pool job has no value");
        return *value_;
    }
    Result take_value() {
        std::lock_guard lock(mutex_);
        if (state_ != PoolJobState::done || !value_) throw std::logic_error("pool job has no value");
        Result taken = std::move(*value_);
        value_.reset();
        return taken;
    }

    // The failure of a job that failed: the exception itself and its trace lines.
    std::exception_ptr failure() const {
        std::lock_guard lock(mutex_);
        return failure_;
    }
    std::string failure_text() const {
        std::lock_guard lock(mutex_);
        return failure_text_;
    }

    // Run by the pool's worker thread.
    void set_value(Result value) {
        std::lock_guard lock(mutex_);
        value_.emplace(std::move(value));
        state_ = PoolJobState::done;
    }
    void set_failure(std::exception_ptr failure) {
        std::string text = failure_trace_lines(failure);
        std::lock_guard lock(mutex_);
        failure_ = std::move(failure);
        failure_text_ = std::move(text);
        state_ = PoolJobState::failed;
    }

private:
    mutable std::mutex mutex_;
    PoolJobState state_ = PoolJobState::pending;
    std::optional<Result> value_;
    std::exception_ptr failure_;
    std::string failure_text_;
};

template <typename Result>
using PoolResultHandle = std::shared_ptr<PoolResult<Result>>;

// Worker count of the pool for a CPU count: min(2, count), at least 1.
std::size_t pool_size_for(unsigned cpu_count);

class RenderPool {
public:
    // Starts pool_size_for(cpu_count) worker threads.
    explicit RenderPool(unsigned cpu_count);
    // Drops the jobs not yet started, ends the workers and waits a short while
    // for a job still running; a worker still busy after that is left to the
    // program's end (platform/program_end.h), which waits for it.
    ~RenderPool();
    RenderPool(const RenderPool&) = delete;
    RenderPool& operator=(const RenderPool&) = delete;

    std::size_t size() const { return workers_.size(); }

    // Queues a call of `job()` (no arguments: bind them into the callable) and
    // returns its pending result at once. `on_ready` runs on the pool's thread
    // after the result is in (done or failed).
    template <typename Job>
    auto submit(Job job, WakeUp on_ready = {}) -> PoolResultHandle<std::invoke_result_t<Job&>> {
        using Result = std::invoke_result_t<Job&>;
        static_assert(!std::is_void_v<Result>, "a pool job returns its result");
        auto result = std::make_shared<PoolResult<Result>>();
        jobs_->put(std::make_unique<TypedTask<Job, Result>>(std::move(job), result, std::move(on_ready)));
        return result;
    }

private:
    struct Task {
        virtual ~Task() = default;
        virtual void run() = 0;
    };
    template <typename Job, typename Result>
    struct TypedTask final : Task {
        TypedTask(Job j, PoolResultHandle<Result> r, WakeUp w)
            : job(std::move(j)), result(std::move(r)), on_ready(std::move(w)) {}
        void run() override {
            try {
                result->set_value(job());
            } catch (...) {
                result->set_failure(std::current_exception());
            }
            if (on_ready) on_ready();
        }
        Job job;
        PoolResultHandle<Result> result;
        WakeUp on_ready;
    };
    using TaskMessage = std::unique_ptr<Task>;  // empty: the worker ends

    QueueHandle<TaskMessage> jobs_;
    std::vector<Worker> workers_;
};

// The program's one rendering pool, created at the first call with the CPU count
// of that moment; it ends with end_pool() at the program's end. Call it from the
// GUI thread.
RenderPool& get_pool();
// Ends the program's pool (jobs not started are dropped); a later get_pool()
// starts a new one. Part of the program's end.
void end_pool();

}  // namespace brellix
