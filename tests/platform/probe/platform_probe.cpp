// Runs platform services in a fresh process, where tests cannot reach otherwise:
//   platform_probe worker_crash   -> a worker crashes; its report reaches the debug output
//   platform_probe crash_window   -> the crash report window without any application
//                                     object yet; prints what the button copied
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/crash_notifier.h"
#include "platform/worker.h"

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "worker_crash") {
        brellix::Worker worker("probe_worker", [] { throw std::runtime_error("probe failure"); });
        worker.join();
        return worker.crashed() ? 0 : 1;
    }
    if (mode == "crash_window") {
        const bool had_application = QCoreApplication::instance() != nullptr;
        bool shown = false;
        brellix::crash_notifier::run("probe trace\n", [&](brellix::crash_notifier::CrashNotifierApp& window) {
            shown = window.isVisible();
            window.copy_button()->click();
            const std::string copied = QGuiApplication::clipboard()->text().toStdString();
            std::fwrite(copied.data(), 1, copied.size(), stdout);
            window.close();
        });
        if (had_application || !shown || QApplication::instance() != nullptr) return 1;
        return 0;
    }
    return 2;
}
