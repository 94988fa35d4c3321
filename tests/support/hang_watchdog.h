#pragma once
// For a test whose fault is a hang in the thread under test (a loop that never
// ends): a watchdog thread ends the test program with a line naming the hang
// once `most` has passed, so that the hang fails the run instead of holding it.
// Nothing is timed: a test that ends sooner leaves no trace.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace brellix::test {

class HangWatchdog {
public:
    explicit HangWatchdog(std::string what, std::chrono::seconds most = std::chrono::seconds(120))
        : what_(std::move(what)), watchdog_([this, most] { watch(most); }) {}
    ~HangWatchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_changed_.notify_all();
        watchdog_.join();
    }
    HangWatchdog(const HangWatchdog&) = delete;
    HangWatchdog& operator=(const HangWatchdog&) = delete;

private:
    void watch(std::chrono::seconds most) {
        std::unique_lock lock(mutex_);
        if (done_changed_.wait_for(lock, most, [this] { return done_; })) return;
        std::fprintf(stderr, "\nHANG: %s did not end within %lld s\n", what_.c_str(),
                     static_cast<long long>(most.count()));
        std::fflush(stderr);
        std::_Exit(1);
    }

    std::string what_;
    std::mutex mutex_;
    std::condition_variable done_changed_;
    bool done_ = false;
    std::thread watchdog_;
};

}  // namespace brellix::test
