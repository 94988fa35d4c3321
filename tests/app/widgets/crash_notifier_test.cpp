/*
 * Checks the crash report as text, in its window and from a separate process. The expected text is
 * built by header(), to which each test adds its trace. The window test works inside the callback
 * of run, which returns after that callback has closed the window.
 */
#include "app/widgets/crash_notifier.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "platform/version.h"
#include "support/child_process.h"

namespace brellix {
namespace {

using crash_notifier::CrashNotifierApp;

std::string header() {
    return "Brellix crashed - sorry for the inconvenience\n"
           "Please send below information to the support@brellix.example:\n"
           "----------------------------------------------------\n"
           "Brellix " +
           version::program_version() + "\n";
}

TEST(CrashNotifier, ReportText) {
    EXPECT_EQ(crash_notifier::crash_report(""), header());
    EXPECT_EQ(crash_notifier::crash_report("Crash in process _worker_func\nstd::bad_alloc: std::bad_alloc\n"),
              header() + "Crash in process _worker_func\nstd::bad_alloc: std::bad_alloc\n");
    // The first line takes 46 characters with its line break, so the second starts at offset 46;
    // its 54 characters end at the colon. The second argument replaces the address in that line.
    EXPECT_EQ(crash_notifier::crash_report("x", "help@example.org").substr(46, 54),
              "Please send below information to the help@example.org:");
}

TEST(CrashNotifier, WindowShowsTheReportFromItsStartAndCopiesAllOfIt) {
    std::string long_trace;
    // Two hundred lines make a report long enough for its start and its end to be different places
    // to open at.
    for (int i = 0; i < 200; ++i) long_trace += "frame " + std::to_string(i) + "\n";
    // Puts other text on the clipboard first, so the later match has to come from the button.
    QGuiApplication::clipboard()->setText("something else");

    bool checked = false;
    crash_notifier::run(long_trace, [&](CrashNotifierApp& window) {
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.isWindow());
        auto* field = window.findChild<QPlainTextEdit*>("text_widget");
        auto* button = window.findChild<QPushButton*>("copy_to_clipboard");
        ASSERT_NE(field, nullptr);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), "Copy to clipboard");
        EXPECT_EQ(button->height(), 35);
        EXPECT_EQ(field->toPlainText().toStdString(), header() + long_trace);
        // A cursor at 0 keeps the start of the report in view, not the end of the trace.
        EXPECT_EQ(field->textCursor().position(), 0);
        EXPECT_TRUE(field->isReadOnly());

        // Sent straight to the field, so the key needs no keyboard focus; the text must stay as it
        // was.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        QApplication::sendEvent(field, &press);
        EXPECT_EQ(field->toPlainText().toStdString(), header() + long_trace);

        button->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), header() + long_trace);
        // Reached after the checks above, so a callback that never ran or left early fails the
        // test.
        checked = true;
        window.close();
    });
    EXPECT_TRUE(checked);  // run returned once the window was closed
}

TEST(CrashNotifier, WorksBeforeAnyApplicationExists) {
    // The tests in this process already use an application object, so the case without one needs a
    // process of its own.
    const auto result = test::run_child({test::own_program_folder() + "/crash_window_probe"},
                                        {{"QT_QPA_PLATFORM", "offscreen"}});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.standard_output, header() + "probe trace\n");
}

}  // namespace
}  // namespace brellix
