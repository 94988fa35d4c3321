#pragma once
// A termination request from the system (SIGTERM, or Ctrl-C in a terminal; where
// asked, also SIGHUP, which a closed terminal sends) reaches the program on the
// GUI thread, named by its signal, so the program can end as on any orderly
// close. The signal handler only writes the signal's number to a pipe; the event
// loop does the rest.

#include <QObject>
#include <functional>
#include <string_view>

class QSocketNotifier;

namespace brellix {

class TerminationRequest : public QObject {
public:
    // `on_request` runs on the GUI thread after each request, with the signal's
    // name ("SIGTERM", "SIGINT", "SIGHUP"). With `hang_up` false a SIGHUP keeps
    // the system's action.
    explicit TerminationRequest(std::function<void(std::string_view signal_name)> on_request, bool hang_up = false,
                                QObject* parent = nullptr);
    ~TerminationRequest() override;

private:
    std::function<void(std::string_view)> on_request_;
    QSocketNotifier* notifier_ = nullptr;
    bool hang_up_ = false;
};

}  // namespace brellix
