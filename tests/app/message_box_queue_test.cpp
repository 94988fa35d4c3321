/*
 * Checks the queue that shows message boxes one at a time, the size computed for a box, and the
 * status bar's two layers of text. The queue drives a presenter that records titles and keeps the
 * box on screen; the tests press that box's buttons, which closes it, runs its action and brings
 * up the next. The status bar runs on a fake clock with a repeating refresh, so its time limits
 * are checked without waiting.
 */
#include "app/message_box_queue.h"

#include <gtest/gtest.h>

#include "app/status_bar.h"
#include "support/fake_scheduler.h"

namespace brellix::app {
namespace {

// Records what is on screen.
class RecordingPresenter : public MessageBoxPresenter {
public:
    void show(const std::shared_ptr<OpenMessageBox>& box) override {
        shown.push_back(box->request.title);
        current = box;
    }
    void dismiss(const std::shared_ptr<OpenMessageBox>& box) override {
        dismissed.push_back(box->request.title);
        // Clears only the box that is being closed. If another one is already on screen, it stays
        // current.
        if (current == box) current.reset();
    }
    std::vector<std::string> shown;
    std::vector<std::string> dismissed;
    std::shared_ptr<OpenMessageBox> current;
};

TEST(MessageBoxQueue, OneBoxAtATimeInRequestOrder) {
    RecordingPresenter screen;
    MessageBoxQueue queue(screen);
    queue.message_box("A", "first");
    queue.message_box("B", "second");
    queue.message_box("C", "third");
    EXPECT_EQ(screen.shown, (std::vector<std::string>{"A"}));
    EXPECT_EQ(queue.waiting(), 2u);
    // The argument is read anew for each press, so the same line closes A first and B next.
    queue.press(screen.current, 1);
    queue.press(screen.current, 1);
    EXPECT_EQ(screen.shown, (std::vector<std::string>{"A", "B", "C"}));
    queue.press(screen.current, 1);
    EXPECT_FALSE(queue.box_open());
    EXPECT_EQ(screen.dismissed, (std::vector<std::string>{"A", "B", "C"}));
}

TEST(MessageBoxQueue, ALatePressOnAClosedBoxDoesNothing) {
    RecordingPresenter screen;
    MessageBoxQueue queue(screen);
    int first = 0, second = 0;
    // Order of the fields: title, text, first button and its action, second button and its action.
    MessageBoxRequest request{"Q", "?", "No", [&] { ++first; }, "Yes", [&] { ++second; }};
    queue.message_box(request);
    queue.message_box("Next", "waiting");
    // Kept apart from screen.current, which moves on to "Next" after the first press. The later
    // presses thus hit a closed box; if they counted, they would run an action again or close the
    // wrong box.
    const auto box = screen.current;
    queue.press(box, 2);
    queue.press(box, 2);
    queue.press(box, 1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // The waiting box came up once and stays.
    EXPECT_EQ(screen.shown, (std::vector<std::string>{"Q", "Next"}));
    EXPECT_TRUE(queue.box_open());
}

TEST(MessageBoxQueue, AnActionThatOpensABoxGoesBeforeTheWaitingOnes) {
    RecordingPresenter screen;
    MessageBoxQueue queue(screen);
    // D can only appear at once if A no longer counts as open when its action runs. Otherwise D
    // would queue up behind B and C.
    MessageBoxRequest opener{"A", "opens D", "OK", [&] { queue.message_box("D", "from the action"); }, {}, {}};
    queue.message_box(opener);
    queue.message_box("B", "waiting");
    queue.message_box("C", "waiting");
    queue.press(screen.current, 1);
    // D at once; B, taken from the queue while D is open, goes back to the end.
    EXPECT_EQ(screen.shown, (std::vector<std::string>{"A", "D"}));
    queue.press(screen.current, 1);
    queue.press(screen.current, 1);
    queue.press(screen.current, 1);
    EXPECT_EQ(screen.shown, (std::vector<std::string>{"A", "D", "C", "B"}));
}

TEST(MessageBoxQueue, Sizes) {
    struct Case {
        int window_width;
        std::string text;
        bool two_buttons;
        double width, height, label;
    };
    // Width is half the window's, rounded, but at least 921.6: 1843 gives 921.5 and is raised,
    // 1845 gives 922.5 and ends at 922. The label takes 20 plus 25 per line, so two lines give 70.
    // The box adds 140 to that, or 180 with two buttons. An empty text counts as one line, and a
    // final line break starts another.
    const std::vector<Case> cases = {
        {1200, "one line", false, 921.6, 185, 45},
        {1200, "", false, 921.6, 185, 45},
        {1200, "two\nlines", true, 921.6, 250, 70},
        {1200, "ends with a break\n", false, 921.6, 210, 70},
        {1843, "x", false, 921.6, 185, 45},
        {1844, "x", false, 922, 185, 45},
        {1845, "x", false, 922, 185, 45},
        {3000, "x", false, 1500, 185, 45},
    };
    for (const auto& c : cases) {
        const MessageBoxSize size = message_box_size(c.window_width, c.text, c.two_buttons);
        EXPECT_DOUBLE_EQ(size.width_dp, c.width) << c.window_width << " " << c.text;
        EXPECT_DOUBLE_EQ(size.height_dp, c.height) << c.text;
        EXPECT_DOUBLE_EQ(size.label_height_dp, c.label) << c.text;
    }
}

TEST(StatusBar, InfoTextOverTheTaskTextOnTheClock) {
    using namespace std::chrono_literals;
    test::FakeScheduler scheduler;
    std::vector<std::string> writes;
    // Time comes from the scheduler, so advancing it moves the refresh timer and the bar's own
    // clock together.
    StatusBar bar([&] { return std::chrono::duration<double>(scheduler.now().time_since_epoch()).count(); },
                  [&](const std::string& text) { writes.push_back(text); });
    // The window's refresh every 0.25 s.
    ScheduledTimer refresh = scheduler.repeating(250ms, [&] { bar.update(); });
    scheduler.advance(1s);
    EXPECT_EQ(bar.label_text(), "");  // no stale info text at start
    // Four refreshes have run by now, and none of them wrote the unchanged empty label.
    EXPECT_TRUE(writes.empty());

    bar.set_task_text("Press F1 for help.");
    bar.set_info_text("Test enabled");
    struct Step {
        std::chrono::milliseconds advance;
        std::string shown;
    };
    // Shown for 2 s; the refresh at most 0.25 s later brings the task text back.
    for (const Step& step : std::vector<Step>{{1750ms, "Test enabled"}, {250ms, "Press F1 for help."}}) {
        // The steps add up to exactly 2 s, where the text is already over: it still shows at 1.75
        // s, and the refresh due at 2 s replaces it.
        scheduler.advance(step.advance);
        EXPECT_EQ(bar.label_text(), step.shown) << step.advance.count();
    }

    // The flag selects a longer period; the text is still there after 9.75 s.
    bar.set_info_text("long notice", true);
    scheduler.advance(9750ms);
    EXPECT_EQ(bar.label_text(), "long notice");
    // The same text again restarts its period from now.
    bar.set_info_text("long notice");
    // This goes well past 10 s after the first call, so the text is still here only because the
    // second call began a new period.
    scheduler.advance(1750ms);
    EXPECT_EQ(bar.label_text(), "long notice");
    // Clearing takes effect at once, without waiting for the next refresh.
    bar.clear_info_text();
    EXPECT_EQ(bar.label_text(), "Press F1 for help.");
    bar.set_task_text();
    EXPECT_EQ(bar.label_text(), "");
    // The label is written only when its text changes.
    const auto count = writes.size();
    // Eight more refreshes pass without a single write.
    scheduler.advance(2s);
    EXPECT_EQ(writes.size(), count);
}

}  // namespace
}  // namespace brellix::app
