#include "platform/worker.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>

#if defined(__linux__)
#include <pthread.h>
#endif

#include "platform/debug.h"
#include "platform/failure_trace.h"

namespace brellix {

namespace {

std::atomic<unsigned> cpu_count_override{0};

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
    State(std::string worker_name, CrashHandler handler)
        : name(std::move(worker_name)), on_crash(std::move(handler)) {}

    const std::string name;
    const CrashHandler on_crash;
    mutable std::mutex mutex;
    std::condition_variable finished;
    bool ended = false;
    bool crashed = false;
    std::string crash_report;
};

std::shared_ptr<Worker::State> Worker::make_state(std::string name, CrashHandler on_crash) {
    return std::make_shared<State>(std::move(name), std::move(on_crash));
}

void Worker::run_wrapped(State& state, const std::function<void()>& body) {
    name_current_thread(state.name);
    std::string report;
    try {
        body();
    } catch (...) {
        // Everything is caught: a worker's failure must never take the program down.
        try {
            report = crash_report_text(state.name, std::current_exception());
        } catch (...) {
            report = "Crash in process " + state.name + "\n";
        }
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
    if (ended()) {
        thread_.join();
    } else {
        debug_print("worker", state_->name, "still running, left behind");
        thread_.detach();
    }
}

const std::string& Worker::name() const { return state_->name; }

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

}  // namespace brellix
