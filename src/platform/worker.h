#pragma once
// A named worker thread: the program's stand-in for a worker process. The body
// runs inside the crash wrapper: a failure that escapes it becomes the crash
// report ("Crash in process " + name + line break + trace lines), which goes to
// the debug output and to the owner's crash handler; the worker then ends as
// after a normal return. The owner learns that the worker ended through
// `ended()` and joins it with or without a time-out.
//
// The body may take a std::stop_token: request_stop() (and dropping the Worker)
// fires it, and so does the program's end (platform/program_end.h). Blocking
// waits of a worker take the token (MessageQueue::get(stop), for one), so a stop
// request ends a worker that waits for work; a worker busy with a job ends after it.
//
// A worker talks to the rest of the program only through the queues its body
// holds (see message_queue.h); whatever the body captures it owns.
//
// The program's end waits for every worker that may hold user data, for as long
// as it takes to save it. A worker that holds none (one that only talks to a
// system library, which may hang in a call for half a minute or measure for
// seconds) says so: the end gives it a short grace and then goes without it.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

namespace brellix {

// Logical processors as the system reports them, at least 1. Tests may fix the
// answer with override_cpu_count (nothing restores the system's answer).
unsigned cpu_count();
void override_cpu_count(std::optional<unsigned> count);

// Whether the program's end waits for a worker.
enum class WorkerData {
    may_hold_user_data,  // the end waits for it, with its long time-out
    holds_none,          // the end waits only a short grace for it
};

class Worker {
public:
    // Called on the worker thread with the crash report, after it went to the
    // debug output. It typically puts an error message on the owner's queue.
    using CrashHandler = std::function<void(const std::string& crash_report)>;

    // Starts the thread at once; does not wait for the body to run. The body is
    // `void()` or `void(std::stop_token)`.
    template <typename Body>
    Worker(std::string name, Body body, CrashHandler on_crash = {}, WorkerData data = WorkerData::may_hold_user_data)
        : state_(make_state(std::move(name), std::move(on_crash), data)) {
        static_assert(std::is_invocable_v<Body&, std::stop_token> || std::is_invocable_v<Body&>,
                      "a worker body takes a std::stop_token or nothing");
        start([body = std::move(body)](std::stop_token stop) mutable {
            if constexpr (std::is_invocable_v<Body&, std::stop_token>)
                body(std::move(stop));
            else
                body();
        });
    }

    // A moved-from worker may only be destroyed or assigned to.
    Worker(Worker&&) noexcept = default;
    Worker& operator=(Worker&& other) noexcept;
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Asks the worker to stop and joins it when it has ended. A worker still busy
    // is not waited for (that could hang its owner): it ends by itself after its
    // current job, and the program's end waits for it.
    ~Worker();

    const std::string& name() const;

    // Fires the body's stop token; does not wait.
    void request_stop();
    bool stop_requested() const;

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

    struct State;

private:
    static std::shared_ptr<State> make_state(std::string name, CrashHandler on_crash, WorkerData data);
    void start(std::function<void(std::stop_token)> body);
    void release();

    std::shared_ptr<State> state_;
    std::thread thread_;
};

// The stop token of the worker whose body runs on the calling thread; on any
// other thread a token that never fires. A blocking call deep inside a body that
// is handed no token (a network request) takes this one, so a stop request ends
// it as well.
std::stop_token this_worker_stop_token();

// Workers that have not ended yet, those left behind by their owners included.
std::size_t running_worker_count();

// The first half of the program's end (see program_end.h): fires the stop token of
// every worker, then waits up to `timeout` for those that may hold user data and up
// to `grace` (at most `timeout`) for those that hold none, and joins those left
// behind once all have ended. True when none runs any more.
bool stop_and_join_all_workers(std::chrono::nanoseconds timeout,
                               std::chrono::nanoseconds grace = std::chrono::nanoseconds::max());

}  // namespace brellix
