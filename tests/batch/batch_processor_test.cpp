/*
 * Runs whole batches through BatchProcessor with a simulated clock, scripted imports and a
 * recorded log. BatchLoop::start builds a processor whose environment calls back into the fixture;
 * for each import it hands out the next ScriptedImport, which feeds FakeImport and takes back what
 * happened to it. Time passes through scheduler.advance: the start lines come at 100 ms, the first
 * task step at 200 ms, the first poll at 300 ms and further polls 1 s apart. A test that starts
 * several batches has to reset the log, the scripts and the counters it looks at before each one.
 */
#include "batch/batch_processor.h"

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <stdexcept>

#include "batch/batch_task.h"
#include "platform/preferences_store.h"
#include "support/fake_scheduler.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

// An import that answers the polls it was given, one per poll.
struct ScriptedImport {
    Status start_outcome = succeeded();
    // Taken from the front. Once they run out, or if none are given, FakeImport goes on answering
    // WAIT with fraction 0.
    std::deque<PollResult> polls;
    bool throw_in_poll = false;
    bool busy = false;
    int cancels = 0;
    Json configuration;
    // Differs from each limit the tests expect, so an import that was never handed a limit cannot
    // pass for one without limit.
    int max_threads = -99;
};

// Plays one script. It keeps a reference because the processor owns the import and may destroy it,
// while the test still reads busy, cancels and max_threads from the script afterwards.
class FakeImport final : public ImportRun {
public:
    explicit FakeImport(ScriptedImport& script) : script_(script) {}
    Status start() override {
        script_.busy = script_.start_outcome.ok();
        return script_.start_outcome;
    }
    Status wait_for_start() override { return succeeded(); }
    PollResult poll_result() override {
        // The order matters: a scripted exception comes before all else, and after a cancel the
        // remaining polls are ignored.
        if (script_.throw_in_poll) throw std::runtime_error("disk full");
        if (script_.cancels > 0) return PollResult::quitting();
        PollResult result = script_.polls.empty() ? PollResult::wait(0.0) : script_.polls.front();
        if (!script_.polls.empty()) script_.polls.pop_front();
        if (result.state != PollState::WAIT) script_.busy = false;
        return result;
    }
    bool is_busy() const override { return script_.busy; }
    void cancel() override {
        ++script_.cancels;
        script_.busy = false;
    }

private:
    ScriptedImport& script_;
};

class BatchLoop : public ::testing::Test {
protected:
    // Starts the processor on the given tasks; imports follow `scripts` in order.
    void start(std::vector<std::string> tasks) {
        processor = std::make_unique<BatchProcessor>(
            std::move(tasks),
            BatchEnvironment{
                .scheduler = scheduler,
                .read_preference = [this](std::string_view key) { return preferences.get(key); },
                .make_import =
                    [this](Json configuration, int max_threads) {
                        // More imports than scripts make at() throw instead of reading past the
                        // end. The counter goes up first, so imports_made includes such an
                        // attempt.
                        ScriptedImport& script = scripts.at(imports_made++);
                        script.configuration = std::move(configuration);
                        script.max_threads = max_threads;
                        return std::make_unique<FakeImport>(script);
                    },
                .find_location = nullptr,
                .append_log = [this](const std::string& entry) { log.push_back(entry); },
                .close_window = [this] { ++window_closes; },
                .start_notes = {},
                .utc_now = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1797541200)); },
                .hardware_threads = 16,
            });
    }

    // The log entries from `first` on, without their time stamps.
    std::vector<std::string> texts(std::size_t first = 0) const {
        // Checks the stamp of each entry while removing it: rfind with position 0 finds the stamp
        // only at the very start. An entry stays one string even if it has line breaks of its own.
        std::vector<std::string> result;
        for (std::size_t i = first; i < log.size(); ++i) {
            EXPECT_EQ(log[i].rfind(stamp, 0), 0u) << log[i];
            result.push_back(log[i].substr(stamp.size()));
        }
        return result;
    }

    // Lines logged after the start announcement of `tasks` tasks.
    std::vector<std::string> after_announcement(std::size_t tasks) const { return texts(3 + tasks); }

    const std::string stamp = "2026-12-17 21:00:00 UTC: ";
    test::TempDir folder;
    PreferencesStore preferences{folder / "preferences.py"};
    test::FakeScheduler scheduler;
    // Running imports refer to these elements, so the tests replace them with assign only after
    // processor.reset().
    std::deque<ScriptedImport> scripts;
    std::size_t imports_made = 0;
    std::vector<std::string> log;
    int window_closes = 0;
    // Declared last and so destroyed first, while the scheduler, log and scripts that its
    // callbacks use still exist.
    std::unique_ptr<BatchProcessor> processor;
};

TEST_F(BatchLoop, OneTaskRunsToCompletionAndTheWindowClosesTwoSecondsLater) {
    ASSERT_TRUE(preferences.update("max_threads", 3));
    scripts.resize(1);
    // The second poll reports 0.5 but the log gets just "10% completed", since one poll adds at
    // most one line.
    scripts[0].polls = {PollResult::wait(0.0), PollResult::wait(0.5), PollResult::done("/rec/night_f10k.brx")};
    start({"-import=f10k,path=/rec"});

    scheduler.advance(99ms);
    EXPECT_TRUE(log.empty());
    scheduler.advance(1ms);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Batch processing started.", "Number of available hardware threads: 16",
                                                 "User configured thread limit: 3",
                                                 "  Command line task #1: -import=f10k,path=/rec"}));
    scheduler.advance(100ms);  // the task step
    EXPECT_EQ(scripts[0].max_threads, 3);
    EXPECT_EQ(scripts[0].configuration["import_path"], "/rec");
    scheduler.advance(100ms);   // first poll
    scheduler.advance(2000ms);  // two more, 1 s apart
    EXPECT_EQ(after_announcement(1),
              (std::vector<std::string>{"Starting task #1", "  Preparing import...", "    path=/rec", "  0% completed",
                                        "  10% completed", "  Analysis file /rec/night_f10k.brx generation successful.",
                                        "  Task completed.", "All tasks completed. Closing..."}));
    // Done came at 2300 ms, so the close is due at 4300 ms: not yet after 1999 ms more, but 1 ms
    // later.
    scheduler.advance(1999ms);
    EXPECT_EQ(window_closes, 0);
    scheduler.advance(1ms);
    EXPECT_EQ(window_closes, 1);
    EXPECT_EQ(scheduler.pending(), 0u);
    EXPECT_EQ(processor->exit_code(), 0);
}

TEST_F(BatchLoop, ProgressLinesShowTheMarkOneLinePerPoll) {
    struct Case {
        const char* name;
        std::vector<double> fractions;
        std::vector<std::string> lines;
    };
    // The second case reports 0.05 and then 0.55 six times. The first line is 0%, the next five
    // polls catch up from 10% to 50%, and the last adds nothing because the mark now stands at
    // about 0.6.
    const Case cases[] = {
        // The mark is a sum of tenths: after three lines it lies just above 0.3, so
        // three of ten jobs done does not reach it; four do.
        {"ten jobs", {0.0, 0.1, 0.2, 0.3, 0.4}, {"  0% completed", "  10% completed", "  20% completed", "  30% completed"}},
        {"jump to 0.55",
         {0.05, 0.55, 0.55, 0.55, 0.55, 0.55, 0.55},
         {"  0% completed", "  10% completed", "  20% completed", "  30% completed", "  40% completed", "  50% completed"}},
        {"first poll reports progress", {0.35}, {"  0% completed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        scripts.assign(1, {});
        imports_made = 0;
        for (double fraction : c.fractions) scripts[0].polls.push_back(PollResult::wait(fraction));
        start({"-import=f10k,path=/rec"});
        // 300 ms lead to the first poll and each further one takes 1 s, so five fractions need
        // 4300 ms.
        scheduler.advance(300ms + 1000ms * static_cast<int>(c.fractions.size() - 1));
        std::vector<std::string> progress;
        for (const std::string& line : texts())
            if (line.ends_with("% completed")) progress.push_back(line);
        EXPECT_EQ(progress, c.lines);
        // The scripted polls must all have been asked for; otherwise a missing line could just
        // mean that the time ran out.
        ASSERT_EQ(scripts[0].polls.size(), 0u);
        processor.reset();
    }
}

TEST_F(BatchLoop, ThreadLimitIsLoggedAsStored) {
    const std::pair<Json, const char*> cases[] = {
        {0, "none"}, {3, "3"}, {-1, "-1"}, {"4", "none"},
        // Beyond an int: logged as stored, not cut to 32 bits ("-1", "3").
        {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"}, {std::int64_t{4294967299}, "4294967299"}};
    for (const auto& [stored, shown] : cases) {
        ASSERT_TRUE(preferences.update("max_threads", stored));
        log.clear();
        start({"-import=f10k"});
        // The batch gets no further than the start lines; the task step is due 100 ms later, so no
        // script is needed.
        scheduler.advance(100ms);
        EXPECT_EQ(texts()[2], std::string("User configured thread limit: ") + shown);
        processor.reset();
    }
}

// The import gets the stored limit as an int that means the same: a limit beyond
// an int limits nothing (it used to become -1 or 3), none stays none.
TEST_F(BatchLoop, TheImportGetsALimitThatMeansWhatWasStored) {
    // Zero stands for no limit, and -5 becomes 0 as well. Values above an int end at its maximum;
    // the last case does not even fit into a signed 64-bit integer.
    const std::pair<Json, int> cases[] = {{3, 3},
                                          {0, 0},
                                          {-5, 0},
                                          {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<int>::max()},
                                          {std::int64_t{4294967299}, std::numeric_limits<int>::max()},
                                          {std::uint64_t{18446744073709551615u}, std::numeric_limits<int>::max()}};
    for (const auto& [stored, limit] : cases) {
        ASSERT_TRUE(preferences.update("max_threads", stored));
        scripts.assign(1, {});
        scripts[0].polls = {PollResult::done("/rec/a.brx")};
        imports_made = 0;
        start({"-import=f10k,path=/rec"});
        // Just up to the task step, where the import is made; the scripted poll would be due at
        // 300 ms.
        scheduler.advance(200ms);
        ASSERT_EQ(imports_made, 1u) << stored;
        EXPECT_EQ(scripts[0].max_threads, limit) << stored;
        processor.reset();
    }
}

TEST_F(BatchLoop, ARefusedTaskEndsTheBatchAndClosesAfterOneMinute) {
    scripts.resize(1);
    scripts[0].polls = {PollResult::done("/rec/a.brx")};
    start({"-import=f10k,path=/a", "-import=f2k", "-import=f10k,path=/c"});
    // Announcement at 100 ms, first task at 200, its only poll at 300, second task at 400: the
    // refusal falls exactly on the end of this step, so the minute counts from here.
    scheduler.advance(400ms);
    EXPECT_EQ(after_announcement(3),
              (std::vector<std::string>{"Starting task #1", "  Preparing import...", "    path=/a",
                                        "  Analysis file /rec/a.brx generation successful.", "  Task completed.",
                                        "Starting task #2", "  Preparing import...",
                                        "illegal analysis import method: f2k", "Shutting down in 60 seconds."}));
    EXPECT_EQ(imports_made, 1u);
    scheduler.advance(59999ms);
    EXPECT_EQ(window_closes, 0);
    scheduler.advance(1ms);
    EXPECT_EQ(window_closes, 1);
    EXPECT_EQ(imports_made, 1u);  // the third task never started
    // Tasks leave the list when their turn comes, the refused one included; what remains is what
    // never ran.
    EXPECT_EQ(processor->commandline(), std::vector<std::string>{"-import=f10k,path=/c"});
    EXPECT_EQ(processor->exit_code(), 1);
}

TEST_F(BatchLoop, ATaskWithoutAPathIsRefusedAsSuch) {
    start({"-import=f10k, path=/x"});  // the blank makes it another option
    scheduler.advance(200ms);
    // Five blanks stand before path: four are the log's indent, the fifth belongs to the option's
    // name, which is why no path is found.
    EXPECT_EQ(after_announcement(1),
              (std::vector<std::string>{"Starting task #1", "  Preparing import...", "     path=/x",
                                        std::string(batch_task_without_path), "Shutting down in 60 seconds."}));
    EXPECT_EQ(imports_made, 0u);
    scheduler.advance(60s);
    EXPECT_EQ(processor->exit_code(), 1);
}

TEST_F(BatchLoop, ACommandThatIsNoTaskShowsTheSyntaxAndEndsWithItsOwnStatus) {
    // Without the leading dash this is no import command at all. Such a text gets exit code 2,
    // against 1 for a task that is recognised but refused.
    start({"import=f10k"});
    scheduler.advance(200ms);
    EXPECT_EQ(after_announcement(1),
              (std::vector<std::string>{"Starting task #1", "  Preparing import...", "  Illegal import command, aborting",
                                        std::string(batch_task_syntax[0]), std::string(batch_task_syntax[1]),
                                        "Shutting down in 60 seconds."}));
    scheduler.advance(60s);
    EXPECT_EQ(window_closes, 1);
    EXPECT_EQ(processor->exit_code(), 2);
}

TEST_F(BatchLoop, NotesAboutTheUsersFilesFollowTheStartLines) {
    scripts.resize(1);
    // Built by hand instead of with start(), because the notes and the absent preference have to
    // be given at construction. make_import can be null here, as the test ends before the task
    // step.
    processor = std::make_unique<BatchProcessor>(
        std::vector<std::string>{"-import=f10k"},
        BatchEnvironment{.scheduler = scheduler,
                         .read_preference = [](std::string_view) { return std::nullopt; },
                         .make_import = nullptr,
                         .find_location = nullptr,
                         .append_log = [this](const std::string& entry) { log.push_back(entry); },
                         .close_window = [] {},
                         .start_notes = {"Preferences file /p could not be read (line 1: x); it is left as it is."},
                         .utc_now = [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1797541200)); },
                         .hardware_threads = 16});
    scheduler.advance(100ms);
    // The notes stand between the thread limit and the task list. With one note the start has one
    // line more than after_announcement counts on, so the whole log is compared.
    EXPECT_EQ(texts(), (std::vector<std::string>{"Batch processing started.", "Number of available hardware threads: 16",
                                                 "User configured thread limit: none",
                                                 "Preferences file /p could not be read (line 1: x); it is left as it is.",
                                                 "  Command line task #1: -import=f10k"}));
}

TEST_F(BatchLoop, FailuresOfTheImportAreLoggedAndEndTheBatch) {
    struct Case {
        const char* name;
        std::string task;
        ScriptedImport script;
        std::vector<std::string> lines;
    };
    ScriptedImport refused_start;
    refused_start.start_outcome = failed("Error: File list is empty.");
    ScriptedImport worker_error;
    worker_error.polls = {PollResult::wait(0.0), PollResult::error("Crash in process worker_1\nboom\n")};
    ScriptedImport poll_throws;
    // An exception from poll_result must not escape the processor: it becomes a log entry with its
    // type and message, and the batch ends.
    poll_throws.throw_in_poll = true;
    const Case cases[] = {
        {"start refused", "-import=f10k,path=/empty", refused_start,
         {"    path=/empty", "Failed to start import: Error: File list is empty.", "Shutting down in 60 seconds."}},
        {"worker error", "-import=f10k,path=/r", worker_error,
         {"    path=/r", "  0% completed", "Aborted with error", "Crash in process worker_1\nboom\n",
          "Shutting down in 60 seconds."}},
        {"failure inside a poll", "-import=f10k,path=/r", poll_throws,
         {"    path=/r", "Crash in batch import\nstd::runtime_error: disk full\n", "Shutting down in 60 seconds."}},
        {"a typo in the task", "-import=f10k,calibration=known_1:460000:fast", {},
         {"    calibration=known_1:460000:fast", "calibration_sdr_clock_deviation not a number: fast",
          "Shutting down in 60 seconds."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        scripts.assign(1, c.script);
        imports_made = 0;
        window_closes = 0;
        start({c.task, "-import=f10k,path=/never"});
        // The latest failure, the worker error, comes with the second poll at 1300 ms, so its
        // close is due at 61300 ms. 10 s cover all the failures, and with the 52 s below the close
        // has happened in each case.
        scheduler.advance(10s);
        std::vector<std::string> lines = after_announcement(2);
        lines.erase(lines.begin(), lines.begin() + 2);  // "Starting task #1", "  Preparing import..."
        EXPECT_EQ(lines, c.lines);
        EXPECT_LE(imports_made, 1u);
        scheduler.advance(52s);
        EXPECT_EQ(window_closes, 1);
        EXPECT_EQ(processor->exit_code(), 1);
        processor.reset();
    }
}

TEST_F(BatchLoop, CancelWhileImportingStopsTheImportAndClosesTwoSecondsLater) {
    scripts.resize(1);
    start({"-import=f10k,path=/r"});
    scheduler.advance(1300ms);  // importing, polls answer WAIT
    processor->on_cancel();
    // on_cancel does not stop the import itself; that happens in a step 100 ms later, at 1400 ms,
    // and the window closes 2 s after that.
    EXPECT_EQ(scripts[0].cancels, 0);
    scheduler.advance(100ms);
    EXPECT_EQ(scripts[0].cancels, 1);
    scheduler.advance(1999ms);  // the pending poll ends quietly
    EXPECT_EQ(window_closes, 0);
    scheduler.advance(1ms);
    EXPECT_EQ(window_closes, 1);
    const std::vector<std::string> lines = texts();
    // The polls at 300 and 1300 ms both reported 0: the first reached the mark and raised it, the
    // second did not. The one at 2300 ms answers `quitting` and logs nothing.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "  0% completed"), 1);
    EXPECT_EQ(lines.back(), "Aborting import, please wait");
    EXPECT_EQ(processor->exit_code(), 1);
}

TEST_F(BatchLoop, CancelWithoutABusyImportClosesOnUserRequest) {
    scripts.resize(1);
    start({"-import=f2k", "-import=f10k,path=/r"});
    scheduler.advance(200ms);  // refused: waiting 60 s
    processor->on_cancel();
    // The refusal ended the batch: the task after it is not named again.
    EXPECT_EQ(texts().back(), "Close on user request");
    // Cancelling cuts the wait of 60 s down to 2 s.
    scheduler.advance(2s);
    EXPECT_EQ(window_closes, 1);
}

TEST_F(BatchLoop, ClosingTheWindowCancelsABusyImportAndDisarmsEveryTimer) {
    scripts.resize(2);
    start({"-import=f10k,path=/r"});
    scheduler.advance(1300ms);
    ASSERT_TRUE(scripts[0].busy);
    // Unlike on_cancel, close() acts at once: the import is cancelled, the timers are gone and the
    // window is closed without time passing.
    processor->close();
    EXPECT_EQ(scripts[0].cancels, 1);
    EXPECT_EQ(scheduler.pending(), 0u);
    EXPECT_EQ(window_closes, 1);

    // Cancel before the first task: its step, already armed, starts nothing, and
    // the log names every task by its number.
    log.clear();
    // Points at scripts[1], so a started import would have a script and show up as an imports_made
    // of 2.
    imports_made = 1;
    start({"-import=f10k,path=/r", "-import=f9k,path=/s"});
    scheduler.advance(100ms);
    processor->on_cancel();
    scheduler.advance(2s);
    EXPECT_EQ(imports_made, 1u);
    EXPECT_EQ(after_announcement(2), (std::vector<std::string>{"Close on user request",
                                                               "  Command line task #1 not run: -import=f10k,path=/r",
                                                               "  Command line task #2 not run: -import=f9k,path=/s"}));
    // The counter still holds the close of the first batch.
    EXPECT_EQ(window_closes, 2);
    EXPECT_EQ(scheduler.pending(), 0u);
    EXPECT_EQ(processor->exit_code(), 1);
}

TEST(BatchLogEntry, UtcStampBeforeTheFirstLineOnly) {
    // 59.999 s past the minute shows as 59: the fraction is cut off, not rounded up.
    const auto when = std::chrono::system_clock::time_point(std::chrono::seconds(1797541200) + 59999ms);
    EXPECT_EQ(batch_log_entry(when, "Crash in batch import\nline\n"),
              "2026-12-17 21:00:59 UTC: Crash in batch import\nline\n");
}

}  // namespace
}  // namespace brellix
