#include "app/widgets/application.h"

#include <cstdlib>

#include "platform/debug.h"

namespace brellix::app {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("Brellix");
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (!failure_) failure_ = std::current_exception();
        exit(1);
        return false;
    }
}

int Application::run() {
    const int status = exec();
    if (failure_) {
        auto failure = failure_;
        failure_ = nullptr;
        std::rethrow_exception(failure);
    }
    return status;
}

void quiet_toolkit_logs() {
    if (std::getenv(kDevelopmentRunVariable) != nullptr) return;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

}  // namespace brellix::app
