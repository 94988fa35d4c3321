#include "app/widgets/application.h"

#include <cstdio>
#include <cstdlib>

#include "platform/debug.h"
#include "view/widgets/application_font.h"

namespace brellix::app {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("Brellix");
    use_density_application_font();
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
    // A fatal message still reaches standard error: the toolkit ends the program
    // right after it, and an end without a word would leave the user guessing.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtFatalMsg) return;
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        std::fflush(stderr);
    });
}

}  // namespace brellix::app
