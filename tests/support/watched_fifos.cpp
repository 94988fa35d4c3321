#include "support/watched_fifos.h"

#include <algorithm>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace brellix::test {

WatchedFifos::WatchedFifos(std::vector<std::filesystem::path> paths, std::chrono::seconds release_after)
    : paths_(std::move(paths)) {
    for (const auto& path : paths_)
        if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("cannot make the FIFO " + path.string());
    watchdog_ = std::thread([this, from = std::chrono::steady_clock::now() + release_after] { watch(from); });
}

WatchedFifos::~WatchedFifos() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    stop_changed_.notify_all();
    watchdog_.join();
}

std::vector<std::filesystem::path> WatchedFifos::released() const {
    std::lock_guard lock(mutex_);
    return released_;
}

void WatchedFifos::watch(std::chrono::steady_clock::time_point release_from) {
    std::unique_lock lock(mutex_);
    if (stop_changed_.wait_until(lock, release_from, [this] { return stop_; })) return;
    // From here on, every reader that still waits (or comes to wait) is let go.
    while (!stop_) {
        for (const auto& path : paths_) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) continue;  // no reader: nobody waits on it
            struct stat status {};
            const bool fifo = ::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode);
            ::close(fd);
            if (!fifo) continue;  // the program has put a file of its own there
            if (std::find(released_.begin(), released_.end(), path) == released_.end()) released_.push_back(path);
        }
        stop_changed_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stop_; });
    }
}

}  // namespace brellix::test
