#pragma once
// A named worker thread: the program's stand-in for a worker process. The body
// runs inside the crash wrapper: a failure that escapes it becomes the crash
// report ("Crash in process " + name + line break + trace lines), which goes to
// the debug output and to the owner's crash handler; the worker then ends as
// after a normal return. The owner learns that the worker ended through
// `ended()` and joins it with or without a time-out.
//
// A worker talks to the rest of the program only through the queues its body
// holds (see message_queue.h); whatever the body captures it owns.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace brellix {

// Logical processors as the system reports them, at least 1. Tests may fix the
// answer with override_cpu_count (nothing restores the system's answer).
unsigned cpu_count();
void override_cpu_count(std::optional<unsigned> count);

class Worker {
public:
    // Called on the worker thread with the crash report, after it went to the
    // debug output. It typically puts an error message on the owner's queue.
    using CrashHandler = std::function<void(const std::string& crash_report)>;

    // Starts the thread at once; does not wait for the body to run.
    template <typename Body>
    Worker(std::string name, Body body, CrashHandler on_crash = {})
        : state_(make_state(std::move(name), std::move(on_crash))) {
        thread_ = std::thread([state = state_, body = std::move(body)]() mutable {
            run_wrapped(*state, [&body] { body(); });
        });
    }

    // A moved-from worker may only be destroyed or assigned to.
    Worker(Worker&&) noexcept = default;
    Worker& operator=(Worker&& other) noexcept;
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Joins a worker that has ended. A worker still running is left to run on by
    // itself: a thread cannot be stopped from outside, and waiting here could
    // hang its owner for good.
    ~Worker();

    const std::string& name() const;

    // True once the body has returned or crashed (and the crash handler ran).
    bool ended() const;
    bool crashed() const;
    // The crash report of a crashed worker, empty otherwise.
    std::string crash_report() const;

    // Waits at most `timeout` for the worker to end; true when it has ended and
    // its thread has been joined.
    bool join_for(std::chrono::nanoseconds timeout);
    // Waits as long as it takes.
    void join();

private:
    struct State;
    static std::shared_ptr<State> make_state(std::string name, CrashHandler on_crash);
    static void run_wrapped(State& state, const std::function<void()>& body);
    void release();

    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace brellix
