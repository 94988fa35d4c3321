#pragma once
// FIFOs at names a test gives, that nobody writes to: a reader that opens one
// blocking waits for a writer for ever. A watchdog thread releases such a reader
// once `release_after` has passed (it opens the FIFO for writing, which only
// succeeds while a reader holds it, and closes it at once: the reader's open
// returns and its read finds the end) and notes the name. A hang thus fails the
// test instead of holding it, and no test asserts a time.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace brellix::test {

class WatchedFifos {
public:
    explicit WatchedFifos(std::vector<std::filesystem::path> paths,
                          std::chrono::seconds release_after = std::chrono::seconds(30));
    ~WatchedFifos();
    WatchedFifos(const WatchedFifos&) = delete;
    WatchedFifos& operator=(const WatchedFifos&) = delete;

    // The names whose reader had to be released: each a hang.
    std::vector<std::filesystem::path> released() const;

private:
    void watch(std::chrono::steady_clock::time_point release_from);

    std::vector<std::filesystem::path> paths_;
    mutable std::mutex mutex_;
    std::condition_variable stop_changed_;
    bool stop_ = false;
    std::vector<std::filesystem::path> released_;
    std::thread watchdog_;
};

}  // namespace brellix::test
