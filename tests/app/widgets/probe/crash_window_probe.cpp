// The crash report window in a fresh process without any application object yet:
// prints what the button copied.
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <cstdio>
#include <string>

#include "app/widgets/crash_notifier.h"

int main() {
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
