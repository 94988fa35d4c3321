/*
 * Turns SIGTERM, SIGINT and, where asked, SIGHUP into a callback run by the event loop. The
 * handler writes one byte to a process-wide pipe; a socket notifier on its read end drains it and
 * calls `on_request_`. The destructor gives the signals their default action back, but the pipe
 * stays open for a later object.
 */
#include "platform/widgets/termination_request.h"

#include <QSocketNotifier>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace brellix {

#ifndef _WIN32
namespace {
int signal_pipe[2] = {-1, -1};

void on_signal(int signal_number) {
    const auto byte = static_cast<unsigned char>(signal_number);
    [[maybe_unused]] const auto written = ::write(signal_pipe[1], &byte, 1);
}

std::string_view signal_name(int signal_number) {
    switch (signal_number) {
        case SIGINT: return "SIGINT";
        case SIGHUP: return "SIGHUP";
        default: return "SIGTERM";
    }
}

void set_action(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal_number, &action, nullptr);
}
}  // namespace
#endif

TerminationRequest::TerminationRequest(std::function<void(std::string_view)> on_request, bool hang_up,
                                       QObject* parent)
    : QObject(parent), on_request_(std::move(on_request)), hang_up_(hang_up) {
#ifndef _WIN32
    // Non-blocking at both ends: a full pipe cannot stall the handler, and the drain below ends
    // once the pipe is empty. If pipe2 fails, `notifier_` stays null and no signal action changes.
    if (signal_pipe[0] < 0 && ::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, this);
    QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] {
        // Requests that came together are one: the first names it.
        unsigned char bytes[16];
        int first = 0;
        // SIGINT (2) followed by SIGTERM (15) before the loop runs gives one call, with "SIGINT".
        for (ssize_t got; (got = ::read(signal_pipe[0], bytes, sizeof bytes)) > 0;)
            if (first == 0) first = bytes[0];
        if (first != 0 && on_request_) on_request_(signal_name(first));
    });
    set_action(SIGTERM, on_signal);
    set_action(SIGINT, on_signal);
    if (hang_up_) set_action(SIGHUP, on_signal);
#endif
}

TerminationRequest::~TerminationRequest() {
#ifndef _WIN32
    if (notifier_ == nullptr) return;
    set_action(SIGTERM, SIG_DFL);
    set_action(SIGINT, SIG_DFL);
    if (hang_up_) set_action(SIGHUP, SIG_DFL);
#endif
}

}  // namespace brellix
