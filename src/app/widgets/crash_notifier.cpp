/*
 * Shows a crash report in a window of its own and blocks until the user closes it. run() makes
 * sure there is an application that can show widgets, fills the window and spins a local event
 * loop, which the window's close callback ends. Where widgets cannot be shown, the report goes to
 * standard error instead.
 */
#include "app/widgets/crash_notifier.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <clocale>
#include <cstdio>
#include <memory>

#include "platform/version.h"
#include "view/widgets/application_font.h"

namespace brellix::crash_notifier {

namespace {

constexpr int kButtonHeight = 35;

// The size is passed along because a string_view need not end in a null character.
QString qt_text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

std::string crash_report(std::string_view text, std::string_view support_address) {
    std::string report = "Brellix crashed - sorry for the inconvenience\n";
    report += "Please send below information to the " + std::string(support_address) + ":\n";
    report += std::string(52, '-') + "\n";
    report += "Brellix " + version::program_version() + "\n";
    report += text;
    return report;
}

CrashNotifierApp::CrashNotifierApp(QWidget* parent) : QWidget(parent) {
    setObjectName("crash_notifier");
    auto* layout = new QVBoxLayout(this);
    text_widget_ = new QPlainTextEdit(this);
    text_widget_->setObjectName("text_widget");
    text_widget_->setReadOnly(true);
    copy_button_ = new QPushButton("Copy to clipboard", this);
    copy_button_->setObjectName("copy_to_clipboard");
    copy_button_->setFixedHeight(kButtonHeight);
    copy_button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(text_widget_, 1);
    layout->addWidget(copy_button_);
    QObject::connect(copy_button_, &QPushButton::clicked, this, [this] { on_copy_to_clipboard(); });
}

// Only stores the report; update_window() must follow for it to appear, while copying already uses
// the new text.
void CrashNotifierApp::set_text(std::string_view text, std::string_view support_address) {
    text_ = crash_report(text, support_address);
}

void CrashNotifierApp::update_window() {
    text_widget_->setPlainText(qt_text(text_));
    // Back to the top, so that the instructions are what the user sees first.
    text_widget_->moveCursor(QTextCursor::Start);
    text_widget_->ensureCursorVisible();
}

void CrashNotifierApp::on_copy_to_clipboard() { QGuiApplication::clipboard()->setText(qt_text(text_)); }

void CrashNotifierApp::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // A refused close leaves the callback in place for the next one. It is moved out and cleared
    // before the call, so it runs at most once.
    if (event->isAccepted() && on_closed_) {
        auto on_closed = std::move(on_closed_);
        on_closed_ = nullptr;
        on_closed();
    }
}

void run(std::string_view text, const std::function<void(CrashNotifierApp&)>& on_shown) {
    std::unique_ptr<QApplication> own_application;
    if (QCoreApplication::instance() == nullptr) {
        // The crash came before the program's own application existed.
        static int argc = 1;
        // Static because QApplication keeps referring to argc and argv for as long as it lives.
        static char program_name[] = "brellix";
        static char* argv[] = {program_name, nullptr};
        own_application = std::make_unique<QApplication>(argc, argv);
        use_density_application_font();
        // On Unix, QApplication takes the locale from the environment; this puts the decimal point
        // back for C number formatting.
        std::setlocale(LC_NUMERIC, "C");
    } else if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        // An application without GUI support cannot create widgets.
        const std::string report = crash_report(text);
        std::fwrite(report.data(), 1, report.size(), stderr);
        return;
    }

    // Declared after own_application, so the window is destroyed before the application it depends
    // on.
    CrashNotifierApp window;
    window.set_text(text);
    window.update_window();
    QEventLoop loop;
    // quit() has no effect on a loop that is not yet running, so a close before exec() is
    // remembered here; otherwise exec() would wait for a close that has already happened.
    bool closed = false;
    window.set_on_closed([&] {
        closed = true;
        loop.quit();
    });
    window.show();
    // The zero timer lets on_shown run from inside the loop, where it may close the window.
    if (on_shown) QTimer::singleShot(0, &window, [&] { on_shown(window); });
    if (!closed) loop.exec();
}

}  // namespace brellix::crash_notifier
