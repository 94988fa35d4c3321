#include "batch/widgets/batch_window.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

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

// Imports that are done at their first poll. `on_poll` runs in every poll, with
// the import's number (from 1), while the import is still busy; when it answers
// false the import goes on.
struct QuickImports {
    int made = 0;
    int cancels = 0;
    std::function<bool(int import_number)> on_poll;

    ImportRunFactory factory() {
        return [this](nlohmann::ordered_json, int) { return std::make_unique<QuickImport>(*this, ++made); };
    }

    class QuickImport final : public ImportRun {
    public:
        QuickImport(QuickImports& imports, int number) : imports_(imports), number_(number) {}
        Status start() override {
            busy_ = true;
            return succeeded();
        }
        Status wait_for_start() override { return succeeded(); }
        PollResult poll_result() override {
            if (!busy_) return PollResult::quitting();
            if (imports_.on_poll && !imports_.on_poll(number_)) return PollResult::wait(0.5);
            if (!busy_) return PollResult::quitting();  // cancelled meanwhile
            busy_ = false;
            return PollResult::done("/rec/" + std::to_string(number_) + ".brx");
        }
        bool is_busy() const override { return busy_; }
        void cancel() override {
            if (busy_) ++imports_.cancels;
            busy_ = false;
        }

    private:
        QuickImports& imports_;
        int number_;
        bool busy_ = false;
    };
};

void press_cancel() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<BatchWindow*>(widget); window != nullptr && window->isVisible())
            window->button()->click();
}

// The batch as the program runs it, the window's log lines without their time
// stamps; answers the exit status.
int run_batch(const std::vector<std::string>& tasks, QuickImports& imports, std::vector<std::string>& lines) {
    testing::internal::CaptureStdout();
    const int status =
        run_batch_processor([](std::string_view) { return std::nullopt; }, tasks, imports.factory());
    const std::string log = testing::internal::GetCapturedStdout();
    lines.clear();
    for (std::size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::size_t text = log.find(" UTC: ", start);
        if (text < end) lines.push_back(log.substr(text + 6, end - text - 6));
    }
    return status;
}

// After Cancel or a termination request no task starts, however close the next
// one was, and the log names those that did not run.
TEST(BatchRun, NoTaskStartsAfterCancelOrATerminationRequest) {
    const std::vector<std::string> tasks = {"-import=f10k,path=/r1", "-import=f10k,path=/r2", "-import=f10k,path=/r3"};
    struct Case {
        const char* name;
        // Runs in the first import's poll; answers whether that poll finds it done.
        std::function<bool()> during_first_import;
        const char* reason;
        int cancels;
    };
    const auto signal_while_importing = [](int signal_number) {
        return [signal_number] {
            std::raise(signal_number);
            return false;
        };
    };
    const Case cases[] = {
        // Pressed while the first import runs, and its next poll finds it done
        // before the cancel comes.
        {"cancel during the first task",
         [] {
             press_cancel();
             return true;
         },
         "Aborting import, please wait", 0},
        // Pressed once the first task has completed, with the second one's step
        // already armed.
        {"cancel between two tasks",
         [] {
             QTimer::singleShot(0, press_cancel);
             return true;
         },
         "Close on user request", 0},
        // The import that runs is cancelled.
        {"SIGTERM", signal_while_importing(SIGTERM), "Close on termination request (SIGTERM)", 1},
        {"SIGINT", signal_while_importing(SIGINT), "Close on termination request (SIGINT)", 1},
        {"SIGHUP", signal_while_importing(SIGHUP), "Close on termination request (SIGHUP)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuickImports imports;
        imports.on_poll = [&](int number) { return number != 1 || c.during_first_import(); };
        std::vector<std::string> lines;
        EXPECT_EQ(run_batch(tasks, imports, lines), 1);
        EXPECT_EQ(imports.made, 1);
        EXPECT_EQ(imports.cancels, c.cancels);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Starting task #2"), 0);
        const auto reason = std::find(lines.begin(), lines.end(), c.reason);
        ASSERT_LE(reason + 3, lines.end()) << testing::PrintToString(lines);
        EXPECT_EQ(std::vector<std::string>(reason + 1, reason + 3),
                  (std::vector<std::string>{"  Command line task #2 not run: -import=f10k,path=/r2",
                                            "  Command line task #3 not run: -import=f10k,path=/r3"}))
            << testing::PrintToString(lines);
    }
}

}  // namespace
}  // namespace brellix
