#include "platform/worker.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <pthread.h>
#endif

#include "platform/debug.h"
#include "platform/failure_trace.h"

namespace brellix {

namespace {

std::atomic<unsigned> cpu_count_override{0};

thread_local std::stop_token current_worker_stop;

void name_current_thread([[maybe_unused]] const std::string& name) {
#if defined(__linux__)
    // The kernel keeps 15 characters; the name only helps debuggers and top.
    ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
#endif
}

}  // namespace

unsigned cpu_count() {
    if (const unsigned fixed = cpu_count_override.load(); fixed > 0) return fixed;
    const unsigned reported = std::thread::hardware_concurrency();
    return reported > 0 ? reported : 1;
}

void override_cpu_count(std::optional<unsigned> count) { cpu_count_override.store(count.value_or(0)); }

struct Worker::State {
    State(std::string worker_name, CrashHandler handler, WorkerData held)
        : name(std::move(worker_name)), on_crash(std::move(handler)), data(held) {}

    const std::string name;
    const CrashHandler on_crash;
    const WorkerData data;
    std::stop_source stop;
    mutable std::mutex mutex;
    std::condition_variable finished;
    bool ended = false;
    bool crashed = false;
    std::string crash_report;
};

namespace {

// Every worker that has not ended, and the threads of those whose owners let go
// of them while they were busy. It is never destroyed: workers may end while the
// program's statics are going.
bool has_ended(const Worker::State& state) {
    std::lock_guard lock(state.mutex);
    return state.ended;
}

class WorkerRegistry {
public:
    static WorkerRegistry& instance() {
        alignas(WorkerRegistry) static unsigned char storage[sizeof(WorkerRegistry)];
        static WorkerRegistry* registry = ::new (storage) WorkerRegistry();
        return *registry;
    }

    // A worker started while the program's end waits for the others (by one of
    // them, finishing its job) is asked to stop at once, or the end would wait
    // for it in vain.
    void add(const std::shared_ptr<Worker::State>& state) {
        std::lock_guard lock(mutex_);
        if (ending_ > 0) state->stop.request_stop();
        running_.push_back(state);
    }

    void remove(const Worker::State* state) {
        {
            std::lock_guard lock(mutex_);
            std::erase_if(running_, [state](const auto& entry) { return entry.get() == state; });
        }
        changed_.notify_all();
    }

    // Keeps the thread of a worker still busy; those left earlier that have ended
    // are joined now, so that their stacks do not wait for the program's end.
    void leave_behind(std::shared_ptr<Worker::State> state, std::thread thread) {
        std::vector<std::thread> finished;
        {
            std::lock_guard lock(mutex_);
            for (auto entry = left_behind_.begin(); entry != left_behind_.end();) {
                if (has_ended(*entry->first)) {
                    finished.push_back(std::move(entry->second));
                    entry = left_behind_.erase(entry);
                } else {
                    ++entry;
                }
            }
            left_behind_.emplace_back(std::move(state), std::move(thread));
        }
        for (std::thread& done : finished) done.join();
    }

    std::size_t running() const {
        std::lock_guard lock(mutex_);
        return running_.size();
    }

    bool stop_and_join_all(std::chrono::nanoseconds timeout, std::chrono::nanoseconds grace) {
        using Clock = std::chrono::steady_clock;
        std::unique_lock lock(mutex_);
        for (const auto& state : running_) state->stop.request_stop();
        ++ending_;
        const Clock::time_point start = Clock::now();
        const auto until = [start](std::chrono::nanoseconds wait) {
            return wait >= Clock::time_point::max() - start ? Clock::time_point::max()
                                                            : start + std::chrono::duration_cast<Clock::duration>(wait);
        };
        // All of them for the grace; after it, only those that may hold user data
        // (the others may still end meanwhile).
        changed_.wait_until(lock, until(std::min(grace, timeout)), [this] { return running_.empty(); });
        changed_.wait_until(lock, until(timeout), [this] { return !any_running(WorkerData::may_hold_user_data); });
        --ending_;
        if (!running_.empty()) {
            for (const auto& state : running_) {
                if (state->data == WorkerData::holds_none)
                    debug_print("worker", state->name, "holds no user data and is still busy; the end goes on");
                else
                    debug_print("worker", state->name, "did not end in time");
            }
            return false;
        }
        // Every body has returned: what is left of these threads is their return.
        auto threads = std::move(left_behind_);
        left_behind_.clear();
        lock.unlock();
        for (auto& [state, thread] : threads)
            if (thread.joinable()) thread.join();
        return true;
    }

private:
    WorkerRegistry() = default;

    // Under the lock.
    bool any_running(WorkerData data) const {
        return std::any_of(running_.begin(), running_.end(), [data](const auto& state) { return state->data == data; });
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::shared_ptr<Worker::State>> running_;
    int ending_ = 0;  // stop_and_join_all calls waiting
    std::vector<std::pair<std::shared_ptr<Worker::State>, std::thread>> left_behind_;
};

void run_wrapped(Worker::State& state, std::function<void(std::stop_token)>& body) {
    name_current_thread(state.name);
    current_worker_stop = state.stop.get_token();
    std::string report;
    try {
        body(state.stop.get_token());
    } catch (...) {
        // Everything is caught: a worker's failure must never take the program down.
        try {
            report = crash_report_text(state.name, std::current_exception());
        } catch (...) {
            report = "Crash in process " + state.name + "\n";
        }
    }
    // What the body owns goes before the worker counts as ended.
    try {
        body = nullptr;
    } catch (...) {
    }
    if (!report.empty()) {
        try {
            debug_print(report);
            if (state.on_crash) state.on_crash(report);
        } catch (...) {
            // The owner still sees the crash through crashed() and crash_report().
        }
    }
    {
        std::lock_guard lock(state.mutex);
        state.ended = true;
        state.crashed = !report.empty();
        state.crash_report = std::move(report);
    }
    state.finished.notify_all();
}

}  // namespace

std::shared_ptr<Worker::State> Worker::make_state(std::string name, CrashHandler on_crash, WorkerData data) {
    return std::make_shared<State>(std::move(name), std::move(on_crash), data);
}

void Worker::start(std::function<void(std::stop_token)> body) {
    WorkerRegistry::instance().add(state_);
    try {
        thread_ = std::thread([state = state_, body = std::move(body)]() mutable {
            run_wrapped(*state, body);
            WorkerRegistry::instance().remove(state.get());
        });
    } catch (...) {
        WorkerRegistry::instance().remove(state_.get());
        throw;
    }
}

Worker& Worker::operator=(Worker&& other) noexcept {
    if (this != &other) {
        release();
        state_ = std::move(other.state_);
        thread_ = std::move(other.thread_);
    }
    return *this;
}

Worker::~Worker() { release(); }

void Worker::release() {
    if (!thread_.joinable()) return;
    state_->stop.request_stop();
    if (ended()) {
        thread_.join();
    } else {
        debug_print("worker", state_->name, "still busy; it ends after its current job");
        WorkerRegistry::instance().leave_behind(state_, std::move(thread_));
    }
}

const std::string& Worker::name() const { return state_->name; }

void Worker::request_stop() { state_->stop.request_stop(); }

bool Worker::stop_requested() const { return state_->stop.stop_requested(); }

bool Worker::ended() const {
    std::lock_guard lock(state_->mutex);
    return state_->ended;
}

bool Worker::crashed() const {
    std::lock_guard lock(state_->mutex);
    return state_->crashed;
}

std::string Worker::crash_report() const {
    std::lock_guard lock(state_->mutex);
    return state_->crash_report;
}

bool Worker::join_for(std::chrono::nanoseconds timeout) {
    {
        std::unique_lock lock(state_->mutex);
        if (!state_->finished.wait_for(lock, timeout, [this] { return state_->ended; })) return false;
    }
    // The thread has nothing left to do but return.
    if (thread_.joinable()) thread_.join();
    return true;
}

void Worker::join() {
    {
        std::unique_lock lock(state_->mutex);
        state_->finished.wait(lock, [this] { return state_->ended; });
    }
    if (thread_.joinable()) thread_.join();
}

std::stop_token this_worker_stop_token() { return current_worker_stop; }

std::size_t running_worker_count() { return WorkerRegistry::instance().running(); }

bool stop_and_join_all_workers(std::chrono::nanoseconds timeout, std::chrono::nanoseconds grace) {
    return WorkerRegistry::instance().stop_and_join_all(timeout, grace);
}

}  // namespace brellix
