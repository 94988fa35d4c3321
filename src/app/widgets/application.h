#pragma once
// The GUI application of the main-window start mode. No exception crosses its
// event loop: the first one escaping an event handler is kept, the loop ends,
// and run() throws it again for the start-up code's crash path.

#include <QApplication>
#include <exception>

namespace brellix::app {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // exec(); rethrows a failure kept by notify().
    int run();

private:
    std::exception_ptr failure_;
};

// Silences the toolkit's own log lines, all but a fatal one, unless the
// development-run marker is set.
void quiet_toolkit_logs();

}  // namespace brellix::app
