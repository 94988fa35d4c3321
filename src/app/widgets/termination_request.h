#pragma once
// A termination request from the system (SIGTERM, or Ctrl-C in a terminal)
// becomes the window's close request, so the settings are written as on any
// orderly close. The signal handler only writes one byte to a pipe; the GUI
// thread does the rest.

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace brellix::app {

class TerminationRequest : public QObject {
public:
    // `on_request` runs on the GUI thread after each SIGTERM or SIGINT.
    explicit TerminationRequest(std::function<void()> on_request, QObject* parent = nullptr);
    ~TerminationRequest() override;

private:
    std::function<void()> on_request_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace brellix::app
