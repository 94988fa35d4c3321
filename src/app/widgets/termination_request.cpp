/*
 * Turns SIGTERM and SIGINT into a callback on the Qt event loop by way of a pipe. The pipe belongs
 * to the process and is not closed with the object, so a later instance finds it open and uses it
 * again. On Windows the class only keeps the callback.
 */
#include "app/widgets/termination_request.h"

#include <QSocketNotifier>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace brellix::app {

#ifndef _WIN32
namespace {
int signal_pipe[2] = {-1, -1};

// POSIX allows few calls inside a signal handler; write() is one, while Qt calls and memory
// allocation are not. If the pipe is full the byte is dropped, which costs nothing, since the
// bytes already waiting wake the notifier.
void on_signal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signal_pipe[1], &byte, 1);
}
}  // namespace
#endif

TerminationRequest::TerminationRequest(std::function<void()> on_request, QObject* parent)
    : QObject(parent), on_request_(std::move(on_request)) {
#ifndef _WIN32
    if (signal_pipe[0] < 0 && ::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, this);
    // Reading until the pipe is empty relies on O_NONBLOCK, as a blocking read would hang the GUI
    // thread at the end. Signals that arrive close together merge: three waiting bytes are drained
    // at once and give one call.
    QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(signal_pipe[0], bytes, sizeof bytes) > 0) {
        }
        if (on_request_) on_request_();
    });
    // The handlers go in last, when the pipe they write to is there. SA_RESTART resumes many
    // interrupted system calls that would otherwise fail with EINTR.
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
#endif
}

TerminationRequest::~TerminationRequest() {
#ifndef _WIN32
    // Without a notifier the pipe could not be made and no handler was installed, so there is
    // nothing to reset.
    if (notifier_ == nullptr) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
#endif
}

}  // namespace brellix::app
