/*
 * Drives an import from start to end without real time, files or windows. A fake scheduler
 * advances the clock, ScriptedImport answers the polls from a list, and RecordingHost writes down
 * popups, boxes, loads and shutdowns in one list of events. The flow opens its popup after 100 ms,
 * creates and starts the import 100 ms later and then polls once a second, so the first poll falls
 * at 1200 ms. The ImportProgress tests pass their time points in directly.
 */
#include "app/import_flow.h"

#include <deque>

#include <gtest/gtest.h>

#include "support/fake_scheduler.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
using Clock = ImportProgress::Clock;

TEST(ImportProgress, PercentageAndRemainingTime) {
    const Clock::time_point t0{std::chrono::hours(5)};
    ImportProgress progress;
    // A report of zero shows no number and does not start the clock.
    EXPECT_EQ(progress.label(0.0, t0), "Importing... ");
    // Taken up to the next whole number; no estimate below 3 %.
    EXPECT_EQ(progress.label(0.004, t0), "Importing... 1%");
    // The clock started at that first report: 30 s later 5 % means 600 s in all,
    // 570 s left, shown as ceil(9.5) minutes.
    EXPECT_EQ(progress.label(0.05, t0 + 30s), "Importing... 5% (10m)");
    EXPECT_EQ(progress.estimate_s(), 570);
}

TEST(ImportProgress, AFallingEstimateIsTakenAtOnceARisingOneHalfway) {
    const Clock::time_point t0{std::chrono::hours(5)};
    ImportProgress progress;
    progress.label(0.01, t0);
    // Half done after 100 s means 200 s in all.
    progress.label(0.5, t0 + 100s);  // 100 s left
    ASSERT_EQ(progress.estimate_s(), 100);
    // 120 s for half means 240 s in all and 120 s left. That is more than the 100 s shown, so the
    // estimate goes to the middle, 110.
    progress.label(0.5, t0 + 120s);  // 120 s left: halfway up
    EXPECT_EQ(progress.estimate_s(), 110);
    // 150 / 0.625 is 240 s in all, which leaves 90 s. This is below 110 and is taken without
    // averaging.
    progress.label(0.625, t0 + 150s);  // 90 s left: taken as it is
    EXPECT_EQ(progress.estimate_s(), 90);

    // The next import measures its own time.
    progress.reset();
    // The first report after a reset starts the clock again, so no time has passed yet. There is
    // no suffix, although 5 % is enough for an estimate.
    EXPECT_EQ(progress.label(0.05, t0 + 200s), "Importing... 5%");
    EXPECT_EQ(progress.estimate_s(), 0);
}

TEST(ImportProgress, TimeSuffixAndSourceText) {
    // Zero means no estimate and gives no text. Seconds are shown up to 59, and from 60 on minutes
    // rounded up: 61 s gives 2 and 570 s, or 9.5 minutes, gives 10.
    const std::pair<long long, const char*> suffixes[] = {{0, ""}, {1, " (1s)"}, {59, " (59s)"},
                                                          {60, " (1m)"}, {61, " (2m)"}, {570, " (10m)"}};
    for (const auto& [estimate, text] : suffixes) EXPECT_EQ(remaining_time_suffix(estimate), text) << estimate;

    // A list of files is shown as a count, a single path as it stands.
    EXPECT_EQ(import_source_text(nlohmann::ordered_json::array({"/a.wav", "/b.wav", "/c.wav"})),
              "3 selected recordings");
    EXPECT_EQ(import_source_text("/data/night"), "/data/night");
}

// An import whose poll answers come from the test.
struct ScriptedImport : ImportRun {
    // Set to a failure to have start() refuse at once; wait_for_start() answers the same.
    Status start_status = succeeded();
    std::deque<PollResult> answers;
    int starts = 0;
    int cancels = 0;

    Status start() override {
        ++starts;
        return start_status;
    }
    Status wait_for_start() override { return start_status; }
    // Busy from creation until the first cancel; the scripted answers have no influence on it.
    bool is_busy() const override { return cancels == 0; }
    // A cancel takes precedence over the script. Without a script the answer is a wait at 0 %, and
    // the last scripted answer repeats, so a test need not supply one for every poll.
    PollResult poll_result() override {
        if (cancels > 0) return PollResult::quitting();
        if (answers.empty()) return PollResult::wait(0.0);
        // Copied before the entry is popped, since popping destroys it.
        PollResult next = answers.front();
        if (answers.size() > 1) answers.pop_front();
        return next;
    }
    void cancel() override { ++cancels; }
};

// What became of one progress popup; it outlives the popup itself.
struct PopupRecord {
    std::string title;
    // Every text in the order it was shown, beginning with the one the popup opened with.
    std::vector<std::string> texts;
    bool open = true;
    // Calling this stands for pressing the popup's cancel button.
    std::function<void()> cancel;
    // Needs at least one text, which load_popup() provides when it makes the record.
    std::string text() const { return texts.back(); }
};

struct RecordedPopup : ProgressPopup {
    // Shared with the host, so a test can still read the texts and the open state once the flow
    // has destroyed the popup.
    std::shared_ptr<PopupRecord> record;
    // Points to the host's list and is not owned. Assigning a new RecordingHost to the host
    // replaces the contents but not the list object, so the pointer stays valid.
    std::vector<std::string>* events;

    void set_text(const std::string& t) override { record->texts.push_back(t); }
    std::string text() const override { return record->text(); }
    void close() override {
        // Only the first close is logged, so closing again leaves the order of events unchanged.
        if (record->open) events->push_back("close " + record->title);
        record->open = false;
    }
    bool is_open() const override { return record->open; }
};

// The shared event list is what lets a test check the order between different kinds of calls, such
// as a load before a close. Details are kept in popups and boxes.
struct RecordingHost : ImportFlowHost {
    std::vector<std::shared_ptr<PopupRecord>> popups;
    std::vector<MessageBoxRequest> boxes;
    std::vector<std::string> events;

    std::unique_ptr<ProgressPopup> load_popup(const std::string& text, std::function<void()> cancel_callback,
                                              const std::string& title) override {
        auto popup = std::make_unique<RecordedPopup>();
        popup->record = std::make_shared<PopupRecord>(PopupRecord{title, {text}, true, std::move(cancel_callback)});
        popup->events = &events;
        popups.push_back(popup->record);
        events.push_back("open " + title);
        return popup;
    }
    void message_box(MessageBoxRequest request) override {
        // Logged before the request is moved into the list, because its title can no longer be
        // relied on afterwards.
        events.push_back("box " + request.title);
        boxes.push_back(std::move(request));
    }
    void load_callback(const std::string& path) override { events.push_back("load " + path); }
    void emergency_shutdown(const std::string& text) override { events.push_back("shutdown " + text); }
};

struct ImportFlowTest : ::testing::Test {
    // Declared before the flow, as is the host: the flow works with both, and members are
    // destroyed in reverse order, so it goes first.
    test::FakeScheduler scheduler;
    RecordingHost host;
    // Not owned. The flow receives each import, and these pointers can be used only as long as it
    // keeps that import alive.
    std::vector<ScriptedImport*> imports;
    std::vector<nlohmann::ordered_json> configurations;
    // Runs on each new import before the flow gets it, so the script is in place when start() is
    // called. A test sets it before the import is created.
    std::function<void(ScriptedImport&)> prepare = [](ScriptedImport&) {};
    ImportFlow flow{scheduler, host, [this](nlohmann::ordered_json configuration, int) {
                        auto import = std::make_unique<ScriptedImport>();
                        prepare(*import);
                        // The raw pointer is taken here because the unique_ptr is moved away in
                        // the return.
                        imports.push_back(import.get());
                        configurations.push_back(std::move(configuration));
                        return std::unique_ptr<ImportRun>(std::move(import));
                    }};

    static nlohmann::ordered_json configuration() {
        return {{"command", "f10k"}, {"import_path", "/data/night"}, {"qth_uuid", "u1"}};
    }
    // The newest popup. A test must know that one has been opened, since back() on an empty list
    // is undefined.
    PopupRecord& popup() { return *host.popups.back(); }
};

TEST_F(ImportFlowTest, PopupAfterATenthStartAfterAnotherThenAPollEverySecond) {
    prepare = [](ScriptedImport& import) {
        PollResult preparing = PollResult::wait(0.0);
        preparing.preparing = true;
        import.answers = {preparing, PollResult::wait(0.0), PollResult::wait(0.25)};
    };
    flow.start(configuration(), 3);
    // One millisecond short of the popup's delay, so that the next step shows the exact moment.
    scheduler.advance(99ms);
    EXPECT_TRUE(host.popups.empty());
    scheduler.advance(1ms);
    ASSERT_EQ(host.popups.size(), 1u);
    EXPECT_EQ(popup().title, "Importing /data/night");
    EXPECT_EQ(popup().text(), "Preparing import...");
    scheduler.advance(100ms);
    ASSERT_EQ(imports.size(), 1u);
    EXPECT_EQ(imports[0]->starts, 1);
    EXPECT_EQ(configurations[0], configuration());

    // The first poll, at 1200 ms, answers that the import is still preparing, and the text must
    // not change. The next two bring 0 % and 25 %.
    scheduler.advance(1000ms);  // still checking the recordings
    EXPECT_EQ(popup().texts, (std::vector<std::string>{"Preparing import..."}));
    scheduler.advance(1000ms);
    EXPECT_EQ(popup().text(), "Importing... ");
    scheduler.advance(1000ms);
    EXPECT_EQ(popup().text(), "Importing... 25%");
    EXPECT_TRUE(flow.running());
}

TEST_F(ImportFlowTest, ACancelBeforeTheImportExistsIsNotLost) {
    // The import is created at 200 ms, so all three moments come before it. The first two come
    // before the popup as well.
    for (const auto cancel_at : {0ms, 50ms, 150ms}) {
        SCOPED_TRACE(cancel_at.count());
        // Empties the popups and boxes of the previous round while the flow keeps working with the
        // same host object.
        host = RecordingHost{};
        imports.clear();
        flow.start(configuration(), 0);
        if (cancel_at >= 100ms) {
            scheduler.advance(100ms);
            popup().cancel();  // the popup's button, before the import exists
            // Lets the remaining 50 ms pass; the press itself came right after the popup opened.
            scheduler.advance(cancel_at - 100ms);
        } else {
            scheduler.advance(cancel_at);
            // There is no popup yet whose button could be pressed, so the flow is told directly.
            flow.do_import_cancel();
        }
        scheduler.advance(2000ms);
        EXPECT_TRUE(imports.empty());
        EXPECT_FALSE(flow.running());
        // The popup is opened once even when the cancel came before it, and it must be closed
        // again.
        ASSERT_EQ(host.popups.size(), 1u);
        EXPECT_FALSE(popup().open);
        EXPECT_TRUE(host.boxes.empty());
    }
}

TEST_F(ImportFlowTest, CancelWhileRunningClosesThePopupAtTheNextPollQuietly) {
    prepare = [](ScriptedImport& import) { import.answers = {PollResult::wait(0.4)}; };
    flow.start(configuration(), 0);
    // Reaches the first poll: 100 ms to the popup, 100 ms to the start and 1000 ms to the poll.
    scheduler.advance(1200ms);
    ASSERT_EQ(popup().text(), "Importing... 40%");
    popup().cancel();
    popup().cancel();
    EXPECT_EQ(imports[0]->cancels, 2);  // the engine's cancel is harmless twice
    // Cancelling only passes the request on. The popup closes when the next poll answers that the
    // import is quitting.
    EXPECT_TRUE(popup().open);
    scheduler.advance(1000ms);
    EXPECT_FALSE(popup().open);
    EXPECT_FALSE(flow.running());
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(host.events, (std::vector<std::string>{"open Importing /data/night", "close Importing /data/night"}));
    // Nothing may stay scheduled, or polling would go on for an import that has ended.
    EXPECT_EQ(scheduler.pending(), 0u);
}

TEST_F(ImportFlowTest, ARefusedStartShowsOneImportErrorBoxWithAbort) {
    // Refused at once, or by the checks that the first poll reports.
    for (const bool by_poll : {false, true}) {
        SCOPED_TRACE(by_poll);
        host = RecordingHost{};
        // The flag is captured by value because the function stays in the fixture after the loop
        // variable is gone.
        prepare = [by_poll](ScriptedImport& import) {
            if (!by_poll) {
                import.start_status = failed("Error: File list is empty.");
                return;
            }
            PollResult refused = PollResult::error("Error: File list is empty.");
            // Marks the error as a refusal. Without this flag a polled error counts as a worker
            // failure and ends in the emergency shutdown.
            refused.start_refused = true;
            import.answers = {refused};
        };
        flow.start(configuration(), 0);
        // Goes well past the first poll. The refusal would be answered again by every later poll,
        // so a single box also shows that polling has stopped.
        scheduler.advance(3000ms);
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].title, "Import Error");
        EXPECT_EQ(host.boxes[0].text, "Error: File list is empty.");
        EXPECT_EQ(host.boxes[0].button1_text, "Abort");
        EXPECT_FALSE(host.boxes[0].button2_text);
        EXPECT_FALSE(popup().open);
        EXPECT_FALSE(flow.running());
        for (const auto& event : host.events) EXPECT_FALSE(event.starts_with("shutdown")) << event;
    }
}

TEST_F(ImportFlowTest, DoneLoadsTheNewFileBeforeItsPopupCloses) {
    prepare = [](ScriptedImport& import) {
        import.answers = {PollResult::wait(0.5), PollResult::done("/data/night_f10k.brx")};
    };
    flow.start(configuration(), 0);
    // The second poll, at 2200 ms, reports the finished file; the rest of the time would bring out
    // any further event.
    scheduler.advance(5000ms);
    EXPECT_EQ(host.events, (std::vector<std::string>{"open Importing /data/night", "load /data/night_f10k.brx",
                                                     "close Importing /data/night"}));
    EXPECT_FALSE(flow.running());
    EXPECT_EQ(scheduler.pending(), 0u);
}

TEST_F(ImportFlowTest, AFailedReportAfterACompleteImportIsAMessageAndTheFileLoads) {
    prepare = [](ScriptedImport& import) {
        import.answers = {PollResult::done("/data/night_f10k.brx", "Error: No write access to /data")};
    };
    flow.start(configuration(), 0);
    scheduler.advance(2000ms);
    // The message comes last, after the file has been loaded and the popup is gone, so a failed
    // report does not hold up the result.
    EXPECT_EQ(host.events,
              (std::vector<std::string>{"open Importing /data/night", "load /data/night_f10k.brx",
                                        "close Importing /data/night", "box Image creation error"}));
    EXPECT_EQ(host.boxes[0].text, "Error: No write access to /data");
}

TEST_F(ImportFlowTest, AWorkerFailureEndsInTheEmergencyShutdown) {
    prepare = [](ScriptedImport& import) {
        import.answers = {PollResult::wait(0.1), PollResult::error("Crash in process _worker_func\ntrace\n")};
    };
    flow.start(configuration(), 0);
    scheduler.advance(5000ms);
    // The popup is closed before the shutdown, and the worker's text reaches the host unchanged,
    // line breaks included.
    EXPECT_EQ(host.events, (std::vector<std::string>{"open Importing /data/night", "close Importing /data/night",
                                                     "shutdown Crash in process _worker_func\ntrace\n"}));
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ImportFlowTest, ASecondImportMeasuresItsOwnTime) {
    // 1 % at the first poll starts the clock; 5 % thirty polls later.
    prepare = [](ScriptedImport& import) {
        import.answers = {PollResult::wait(0.01)};
        // These 29 answers fill the polls between the first and the thirty-first, which are 30 s
        // apart. A report of 0 % must neither restart the clock nor change the estimate.
        for (int i = 0; i < 29; ++i) import.answers.push_back(PollResult::wait(0.0));
        import.answers.push_back(PollResult::wait(0.05));
    };
    flow.start(configuration(), 0);
    // The first poll at 1200 ms plus 30 s: 30 / 0.05 is 600 s in all, so 570 s are left.
    scheduler.advance(1200ms + 30s);
    ASSERT_EQ(popup().text(), "Importing... 5% (10m)");
    EXPECT_EQ(flow.progress().estimate_s(), 570);
    popup().cancel();
    // Lets the next poll end the cancelled run before another one is started.
    scheduler.advance(1000ms);

    prepare = [](ScriptedImport& import) { import.answers = {PollResult::wait(0.05)}; };
    flow.start(configuration(), 0);
    scheduler.advance(1200ms);
    // A clock carried over from the first import would add a remaining time here.
    EXPECT_EQ(popup().text(), "Importing... 5%");
}

}  // namespace
}  // namespace brellix::app
