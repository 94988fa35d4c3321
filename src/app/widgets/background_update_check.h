#pragma once
// The window's update check off the GUI thread: the request for the newest build
// (a network call of up to twenty seconds) runs on a worker through the
// program's one background call, and its answer comes back to the GUI thread,
// where the window shows or keeps what it says. No wait popup: the check runs
// unseen while the user works.

#include <QObject>
#include <functional>
#include <memory>

#include "platform/background_call.h"
#include "platform/version_check.h"
#include "platform/widgets/qt_wake_up.h"

namespace brellix::app {

class BackgroundUpdateCheck {
public:
    using GetVersion = std::function<UpdateCheckResult()>;
    using Done = std::function<void(const UpdateCheckResult&)>;

    // `done` runs on the thread of `context` (the window's) with each answer.
    BackgroundUpdateCheck(QObject* context, GetVersion get_version, Done done);
    ~BackgroundUpdateCheck();
    BackgroundUpdateCheck(const BackgroundUpdateCheck&) = delete;
    BackgroundUpdateCheck& operator=(const BackgroundUpdateCheck&) = delete;

    // Starts a check; nothing while one runs.
    void start();
    bool running() const { return call_ != nullptr; }

private:
    void collect();

    GetVersion get_version_;
    Done done_;
    std::unique_ptr<QueuedWakeUp> wake_up_;
    std::unique_ptr<BackgroundCall<UpdateCheckResult>> call_;
};

}  // namespace brellix::app
