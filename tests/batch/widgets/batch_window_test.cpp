#include "batch/widgets/batch_window.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/version.h"

namespace brellix {
namespace {

TEST(BatchWindow, LogAboveACancelButtonOfThirtyPixels) {
    BatchWindow window;
    window.resize(500, 300);
    window.show();
    EXPECT_EQ(window.windowTitle().toStdString(), "Brellix " + version::program_version() + " - Batch Processor");
    auto* log = window.findChild<QPlainTextEdit*>("text_window");
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->isReadOnly());
    EXPECT_EQ(window.button()->objectName(), "button");
    EXPECT_EQ(window.button()->text(), "Cancel");
    EXPECT_EQ(window.button()->height(), 30);
    EXPECT_EQ(window.button()->width(), window.width());
    EXPECT_LT(log->geometry().bottom(), window.button()->geometry().top());

    window.append_entry("2026-12-17 21:00:00 UTC: first");
    window.append_entry("2026-12-17 21:00:01 UTC: Crash in batch import\ntrace\n");
    window.append_entry("2026-12-17 21:00:01 UTC: Shutting down in 60 seconds.");
    EXPECT_EQ(window.log_text(),
              "2026-12-17 21:00:00 UTC: first\n2026-12-17 21:00:01 UTC: Crash in batch import\ntrace\n\n"
              "2026-12-17 21:00:01 UTC: Shutting down in 60 seconds.");
}

TEST(BatchWindow, ForwardsTheButtonAndOneCloseHoweverItComes) {
    BatchWindow window;
    int cancels = 0;
    int closes = 0;
    window.on_cancel = [&] { ++cancels; };
    window.on_close = [&] {
        ++closes;
        window.close();  // the loop closes the window in answer
    };
    window.show();
    window.button()->click();
    EXPECT_EQ(cancels, 1);
    window.close();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace brellix
