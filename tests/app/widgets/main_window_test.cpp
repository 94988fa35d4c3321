/*
 * Runs the real main window on preferences in memory, a counting receiver and a fake clock, and
 * checks its layout, late start-up, update check, message boxes, help and closing. Timers fire
 * when a test advances the clock, but the first paint and the update check's worker need Qt's real
 * event loop, so start() and qWaitFor pump events as well. A test fills the store and adjusts the
 * services before start(), because the window takes them from there. Many tests set "update_check"
 * to "no" to keep that question out of the way of the boxes they look at.
 */
#include "app/widgets/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <future>
#include <thread>

#include "view/widgets/popup_stack.h"
#include "app/fake_window_seams.h"
#include "app/memory_preferences.h"
#include "app/update_check_flow.h"
#include "support/fake_scheduler.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;

using MemoryStore = MemoryPreferences;

class CountingRadio : public test::FakeRadio {
public:
    void radio_startup() override { ++startups; }
    // Reports success with an empty text, so the receiver adds no error to the close.
    std::pair<bool, std::string> radio_shutdown() override {
        ++shutdowns;
        return {true, {}};
    }
    // Hands the notice over and leaves nothing behind, so the next poll finds none. A plain copy
    // would bring the same box up at each poll.
    std::optional<std::string> take_notice() override { return std::exchange(notice, std::nullopt); }
    int startups = 0;
    int shutdowns = 0;
    std::optional<std::string> notice;
};

class CountingLocations : public LocationStore {
public:
    // Follows the list: the store counts as empty until the window has added a place.
    bool empty() const override { return added.empty(); }
    Status add_qth_entry(const std::string& name, const std::string& id) override {
        // Name and id are joined into one string, so a test compares both at once: "Home" and
        // "1234" give "Home/1234".
        added.push_back(name + "/" + id);
        return succeeded();
    }
    std::vector<std::string> added;
};

// The window's timers run on a fake clock that only the test moves, so nothing
// here depends on the machine's speed.
struct MainWindowTest : ::testing::Test {
    MemoryStore store;
    CountingRadio radio;
    CountingLocations locations;
    test::FakeScheduler scheduler;
    std::vector<std::string> opened;
    test::FakeWindowSeams fakes;
    // Declared last and therefore destroyed first, while the fakes and the clock it points to
    // still exist.
    std::unique_ptr<MainWindow> window;

    void SetUp() override {
        fakes.radio = &radio;
        fakes.locations = &locations;
    }

    // Gives a fresh set at each call, so a test can replace single services and move the result
    // into start().
    MainWindowServices services() {
        MainWindowServices s;
        s.preferences = &store;
        s.scheduler = &scheduler;
        s.minimum_late_startup = 0ms;
        // 1500 is above program_build, 1492, so a check that really runs finds a newer build.
        s.get_version = [] { return UpdateCheckResult{"VERSION", 1500, {}}; };
        // Notes the path and reports success, so no viewer opens during the tests.
        s.open_generic = [this](const std::string& path) {
            opened.push_back(path);
            return true;
        };
        s.resources_folder = "/res";
        s.release_build = true;
        s.program_version = "rev. 1492";
        s.program_build = 1492;
        return s;
    }

    // The late start-up waits for the first paint and then for its frame; the
    // clock stands where it ended, so the timers it started are due from now.
    void start(MainWindowServices s) {
        window = std::make_unique<MainWindow>(std::move(s), fakes.seams());
        window->show();
        // processEvents lets the first paint arrive and run_frame runs what was put off to the
        // frame. The test for started() stands before the advance, so the clock does not move on
        // once the window is up. The loop gives up after 500 rounds, 5 s of fake time.
        for (int step = 0; step < 500; ++step) {
            QApplication::processEvents();
            scheduler.run_frame();
            if (window->started()) break;
            scheduler.advance(10ms);
        }
        // Leaves start() alone on failure; the calling test still goes on.
        ASSERT_TRUE(window->started());
    }

    // Number 1 means the first button, other numbers the second. Null when no box is open or the
    // box has no such button.
    QPushButton* box_button(int number) const {
        Popup* popup = window->message_box_popup();
        if (popup == nullptr) return nullptr;
        return popup->findChild<QPushButton*>(number == 1 ? "message_box_button1" : "message_box_button2");
    }
    std::string box_title() const {
        Popup* popup = window->message_box_popup();
        // With no box open the title is empty, so a comparison fails instead of following a null
        // pointer.
        if (popup == nullptr) return {};
        return popup->options().title.toStdString();
    }
};

// Maps through all layers between the widget and the window, which makes rectangles of widgets
// with different parents comparable.
QRect in_window(const QWidget* widget, const QWidget* window) {
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

TEST_F(MainWindowTest, LayoutAfterStart) {
    store.entries["win_size"] = {1300, 860};
    start(services());
    // An ASSERT, because the numbers below are worked out from this size.
    ASSERT_EQ(window->size(), QSize(1300, 860));
    const QWidget* w = window.get();

    // Every id of the layout is there.
    for (const char* id : {"menu_bar", "button_analysis", "button_carrier_views", "button_database", "button_logbook",
                           "button_more", "main_box_root", "main_box", "main_view", "view_box", "scaleview_top",
                           "scaleview_bottom", "scaleview_left", "scaleview_right", "image_container_abs",
                           "image_container", "image_overlay", "carrierview_floater", "database_widget_space",
                           "logbook_widget_space", "player_widget", "log_floater", "label_status_frequency",
                           "label_status_date", "label_status_time", "label_status_fileinfo", "label_status_info"})
        EXPECT_NE(w->findChild<QWidget*>(id), nullptr) << id;
    // A release build drops the two development buttons; nine share the bar.
    EXPECT_EQ(w->findChild<QWidget*>("button_sdr"), nullptr);
    EXPECT_EQ(w->findChild<QWidget*>("button_notebook"), nullptr);
    const auto buttons = w->findChild<QWidget*>("menu_bar")->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 9);
    QStringList captions;
    for (const auto* button : buttons) {
        captions << button->text();
        // 1300 less a margin of 5 on both sides is 1290; shared by nine that is 143.33, so the
        // tolerance of 1 lets a button be 143 or 144 wide.
        EXPECT_NEAR(button->width(), (1300 - 10) / 9.0, 1.0) << button->text().toStdString();
    }
    EXPECT_EQ(captions, (QStringList{"Import", "Load", "Analysis", "Carrier Views", "Database", "Logbook", "More",
                                     "Setup", "About"}));
    // No analysis is loaded yet, and these three stay disabled without one.
    EXPECT_FALSE(w->findChild<QWidget*>("button_analysis")->isEnabled());
    EXPECT_FALSE(w->findChild<QWidget*>("button_carrier_views")->isEnabled());
    EXPECT_FALSE(w->findChild<QWidget*>("button_more")->isEnabled());

    const QRect menu = in_window(w->findChild<QWidget*>("menu_bar"), w);
    EXPECT_EQ(menu, QRect(5, 5, 1290, 35));
    const QRect status = in_window(w->findChild<QWidget*>("label_status_info"), w);
    EXPECT_EQ(status.height(), 14);
    EXPECT_EQ(status.width(), 345);
    // QRect::right() is the last column inside: 1300 less the margin of 5 is 1295, so the last
    // column is 1294.
    EXPECT_EQ(status.right(), 1300 - 5 - 1);
    EXPECT_EQ(status.bottom(), 860 - 5 - 1);
    const QRect player = in_window(w->findChild<QWidget*>("player_widget"), w);
    EXPECT_EQ(player.width(), 350);
    EXPECT_EQ(player.right(), 1300 - 5 - 1);

    // The image area with its scales: 50 px strips left and right, 30 px rows
    // above and below; with both panel rows at 0 it takes the rest.
    const QRect image = in_window(w->findChild<QWidget*>("image_container_abs"), w);
    const QRect left = in_window(w->findChild<QWidget*>("scaleview_left_abs"), w);
    const QRect right = in_window(w->findChild<QWidget*>("scaleview_right_abs"), w);
    const QRect top = in_window(w->findChild<QWidget*>("scaleview_top_abs"), w);
    const QRect bottom = in_window(w->findChild<QWidget*>("scaleview_bottom_abs"), w);
    const QRect view = in_window(w->findChild<QWidget*>("main_view"), w);
    EXPECT_EQ(left.width(), 50);
    EXPECT_EQ(right.width(), 50);
    EXPECT_EQ(top.height(), 30);
    EXPECT_EQ(bottom.height(), 30);
    // The + 1 turns the last column of one rectangle into the first of the next: equality means
    // that they touch, without gap or overlap.
    EXPECT_EQ(left.right() + 1, image.left());
    EXPECT_EQ(image.right() + 1, right.left());
    EXPECT_EQ(top.bottom() + 1, image.top());
    EXPECT_EQ(image.bottom() + 1, bottom.top());
    EXPECT_EQ(top.left(), image.left());
    EXPECT_EQ(top.width(), image.width());
    EXPECT_EQ(view.bottom(), bottom.bottom());
    // The panel ends at 1294 and is 350 wide, so it starts at 945. The view ends at 939, which
    // leaves columns 940 to 944 as the gap of 5.
    EXPECT_EQ(view.right() + 5 + 1, player.left());
    EXPECT_EQ(w->findChild<QWidget*>("database_widget_space")->height(), 0);
    // The overlay has to match the image area exactly, so that a point has the same coordinates in
    // both.
    EXPECT_EQ(in_window(w->findChild<QWidget*>("image_overlay"), w), image);
    const QRect floater = in_window(w->findChild<QWidget*>("carrierview_floater"), w);
    EXPECT_EQ(floater.size(), QSize(200, 90));
    EXPECT_EQ(image.right() - floater.right(), 3);
    EXPECT_EQ(image.bottom() - floater.bottom(), 3);

    // The floater follows the image area when the window changes size.
    window->resize(1500, 900);
    // The layouts take up the new size while events are processed; measured before that, the
    // rectangles could still be the old ones.
    QApplication::processEvents();
    const QRect image_after = in_window(w->findChild<QWidget*>("image_container_abs"), w);
    const QRect floater_after = in_window(w->findChild<QWidget*>("carrierview_floater"), w);
    EXPECT_EQ(image_after.right() - floater_after.right(), 3);
    EXPECT_EQ(image_after.bottom() - floater_after.bottom(), 3);

    EXPECT_EQ(w->findChild<QLabel*>("label_status_frequency")->text(), "Ready.");
    EXPECT_EQ(w->findChild<QLabel*>("label_status_info")->text(), "Press F1 for help.");

    const QString folder = BRELLIX_TEST_OUTPUT_DIR;
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(folder + "/main_window.png"));
}

TEST_F(MainWindowTest, LateStartUp) {
    store.entries["demodulator"] = "DSB";  // not offered by the receiver
    store.entries["qth"] = "Home";
    store.entries["mwlist_email"] = "dx@example.org";
    store.entries["mwlist_omid"] = "1234";
    start(services());
    EXPECT_EQ(radio.startups, 1);
    // The stored value is not on offer, so the window falls back to AM instead of passing it on.
    EXPECT_EQ(window->demodulator(), "AM");
    // The old single place from the preferences goes into the empty location store, together with
    // its id.
    EXPECT_EQ(locations.added, (std::vector<std::string>{"Home/1234"}));
    // The default "ask" brings the question 1 s later.
    scheduler.advance(999ms);
    // Checked 1 ms early, so that a box that comes at once fails the test too.
    EXPECT_EQ(window->message_box_popup(), nullptr);
    scheduler.advance(1ms);
    ASSERT_NE(window->message_box_popup(), nullptr);
    EXPECT_EQ(box_title(), "Enable Version Check");
    QTest::mouseClick(box_button(2), Qt::LeftButton);
    EXPECT_EQ(window->settings().update_check_state, "yes");
    EXPECT_EQ(store.writes, 0);  // nothing is written while running
}

TEST_F(MainWindowTest, WhatTheReceiverHasToTellComesUpOnceAndTheWindowGoesOn) {
    store.entries["update_check"] = "no";
    start(services());
    radio.notice = "The sound device could not be opened (no sound output device).";
    // Polls come every 50 ms, so this is enough to reach one; the 200 ms further down cover four.
    scheduler.advance(50ms);  // the next poll
    ASSERT_NE(window->message_box_popup(), nullptr);
    EXPECT_EQ(box_title(), "Error");
    EXPECT_EQ(window->message_box_popup()->findChild<QLabel*>("message_box_text")->text().toStdString(),
              "The sound device could not be opened (no sound output device).");
    QTest::mouseClick(box_button(1), Qt::LeftButton);
    scheduler.advance(200ms);  // four polls
    EXPECT_EQ(window->message_box_popup(), nullptr);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, UpdateCheckThatFindsANewerBuild) {
    store.entries["update_check"] = "yes";
    // A date long past makes the check due on this start.
    store.entries["update_check_next"] = "2001-01-01";
    start(services());
    scheduler.advance(1000ms);
    // The answer comes from the check's worker.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->message_box_popup() != nullptr; }, 5000));
    EXPECT_EQ(box_title(), "Update Available");
    EXPECT_EQ(window->message_box_popup()->findChild<QLabel*>("message_box_text")->text(),
              "Brellix version 1500 is available for download");
    // The next check is due at the coming midnight in UTC, not 24 hours from now: a run at 15:30
    // on the 3rd gives 00:00 on the 4th.
    EXPECT_EQ(window->settings().update_check_next,
              utc_midnight(std::chrono::time_point_cast<Microseconds>(std::chrono::system_clock::now())) +
                  std::chrono::days(1));
}

TEST_F(MainWindowTest, TheUpdateCheckWaitsForItsReplyOffTheGuiThread) {
    store.entries["update_check"] = "yes";
    store.entries["update_check_next"] = "2001-01-01";
    // Holds the worker inside its request until the test lets it go, which makes "still waiting" a
    // state the test can look at.
    std::promise<void> reply;
    std::shared_future<void> replied = reply.get_future().share();
    std::atomic<bool> asked{false};
    std::thread::id asked_on;
    auto s = services();
    s.get_version = [&asked, &asked_on, replied] {
        asked_on = std::this_thread::get_id();
        // Set after the thread id. The flag is atomic, so once the test has seen it true it can
        // read the id without a race.
        asked = true;
        // Limited to 5 s, so that a failing test that does not get to set_value() cannot block the
        // worker for good.
        replied.wait_for(5s);
        return UpdateCheckResult{"VERSION", 1500, {}};
    };
    start(std::move(s));
    scheduler.advance(1000ms);
    ASSERT_TRUE(QTest::qWaitFor([&asked] { return asked.load(); }, 5000));
    EXPECT_NE(asked_on, std::this_thread::get_id());
    // While the request waits for its reply the window answers.
    EXPECT_EQ(window->message_box_popup(), nullptr);
    // A box can be opened and closed during the request, which would hang here if the check ran on
    // the GUI thread.
    window->message_box("Meanwhile", "the window answers");
    EXPECT_EQ(box_title(), "Meanwhile");
    QTest::mouseClick(box_button(1), Qt::LeftButton);
    // Only now can the worker return its result, so the box that follows has to be the check's
    // answer.
    reply.set_value();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->message_box_popup() != nullptr; }, 5000));
    EXPECT_EQ(box_title(), "Update Available");
}

TEST_F(MainWindowTest, MessageBoxesComeOneAtATimeAndF1FollowsThePopup) {
    store.entries["update_check"] = "no";
    start(services());
    window->message_box("First", "one");
    window->message_box("Second", "two\nlines");
    // The second box waits behind the first instead of covering it.
    ASSERT_EQ(box_title(), "First");
    EXPECT_EQ(window->message_box_popup()->size(), QSize(922, 185));  // 921.6 dp at density 1
    // Keys do nothing while a box is open, except F1.
    QTest::keyClick(window.get(), Qt::Key_F1);
    EXPECT_EQ(opened.back(), "/res/brellix_help.html");
    // A click outside does not close a message box.
    QTest::mouseClick(&window->popups(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(box_title(), "First");
    QTest::mouseClick(box_button(1), Qt::LeftButton);
    EXPECT_EQ(box_title(), "Second");
    // The second line of text makes the box 25 pixels higher, 210 instead of 185; the width stays.
    EXPECT_EQ(window->message_box_popup()->size(), QSize(922, 210));
    QTest::mouseClick(box_button(1), Qt::LeftButton);
    EXPECT_EQ(window->message_box_popup(), nullptr);
    EXPECT_TRUE(window->popups().empty());

    // The About box: its Help opens the main page; a click outside closes it.
    QTest::mouseClick(window->widgets().button_about, Qt::LeftButton);
    ASSERT_EQ(window->popups().size(), 1u);
    EXPECT_EQ(window->popups().topmost()->size(), QSize(921, 360));
    EXPECT_EQ(window->popups().topmost()->options().title, "About Brellix");
    QPushButton* help = nullptr;
    // Searched by caption among the buttons of the topmost popup.
    for (auto* button : window->popups().topmost()->findChildren<QPushButton*>())
        if (button->text() == "Help") help = button;
    ASSERT_NE(help, nullptr);
    QTest::mouseClick(help, Qt::LeftButton);
    EXPECT_EQ(opened.back(), "/res/brellix_help.html");
    // The same click that left the message box open closes this one.
    QTest::mouseClick(&window->popups(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(window->popups().empty());
}

TEST_F(MainWindowTest, HelpThatCannotBeOpenedSaysSo) {
    store.entries["update_check"] = "no";
    auto s = services();
    // Replaces the opener that reports success, so the window takes its failure path.
    s.open_generic = [](const std::string&) { return false; };
    start(std::move(s));
    QTest::keyClick(window.get(), Qt::Key_F1);
    EXPECT_EQ(box_title(), "Error");
    EXPECT_EQ(window->message_box_popup()->findChild<QLabel*>("message_box_text")->text(), "Could not open help.");
}

TEST_F(MainWindowTest, CloseWritesThePreferencesOnceAndShutsTheReceiverDown) {
    store.entries["update_check"] = "no";
    // An entry the window reads but does not write back: it must be gone from the store after the
    // close.
    store.entries["qth"] = "Home";
    store.entries["flist_active_locations"] = PrefValue::array({"Home"});
    start(services());
    // Resized after the start, so the size saved below can come from the window at closing and not
    // from the preferences it was opened with.
    window->resize(1280, 850);
    window->close();
    EXPECT_TRUE(window->isVisible());  // the second half runs 0.2 s later
    window->close();                   // no longer seen
    // Together with the 1 ms below this makes the 0.2 s exactly, so a close that ends too early is
    // caught as well.
    scheduler.advance(199ms);
    EXPECT_TRUE(window->isVisible());
    scheduler.advance(1ms);
    EXPECT_FALSE(window->isVisible());
    // Once each, although close() was called twice.
    EXPECT_EQ(store.writes, 1);
    EXPECT_EQ(radio.shutdowns, 1);
    // The store keeps the order in which entries were written, so the version has to be the first
    // one written.
    EXPECT_EQ(store.entries.begin().key(), "version");
    EXPECT_EQ(store.entries["version"], 1492);
    EXPECT_EQ(store.entries["win_size"], PrefValue({1280, 850}));
    EXPECT_EQ(store.entries["flist_active_locations"], PrefValue::array({"Home"}));
    EXPECT_FALSE(store.entries.contains("qth"));
}

TEST_F(MainWindowTest, ASettingsFileThatCannotBeWrittenIsReportedBeforeTheWindowCloses) {
    store.entries["update_check"] = "no";
    // Makes the store turn the write down, which gives the close an error to report.
    store.refuse = true;
    start(services());
    window->close();
    scheduler.advance(200ms);
    ASSERT_NE(window->message_box_popup(), nullptr);
    EXPECT_EQ(box_title(), "Error");
    // The window stays up as long as the box is unread, since the box would vanish with it; the
    // click on its button ends the close.
    EXPECT_TRUE(window->isVisible());
    QTest::mouseClick(box_button(1), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(radio.shutdowns, 1);
}

// A termination request (what SIGTERM and Ctrl-C become) waits for nobody to
// read the close's error box: the program ends after the writes it could make.
TEST_F(MainWindowTest, ATerminationRequestEndsTheProgramEvenWhenTheCloseHasAnError) {
    store.entries["update_check"] = "no";
    store.refuse = true;
    for (const bool box_up_first : {true, false}) {
        SCOPED_TRACE(box_up_first ? "request while the error box is up" : "request instead of a close");
        // The fixture and its radio serve both rounds, so the count starts again for each new
        // window.
        radio.shutdowns = 0;
        start(services());
        // Begins after the start-up, so the captured text is that of the close.
        testing::internal::CaptureStderr();
        if (box_up_first) {
            window->close();
            // The close's second half has to run first, as it is what brings up the error box.
            scheduler.advance(200ms);
            ASSERT_NE(window->message_box_popup(), nullptr);
        }
        window->on_termination_request();
        scheduler.advance(200ms);
        // The errors the box would have shown go to standard error.
        EXPECT_NE(testing::internal::GetCapturedStderr().find("The settings could not be saved: disk full"),
                  std::string::npos);
        EXPECT_FALSE(window->isVisible());
        // One shutdown in both rounds: a request that arrives during a close must not shut the
        // receiver down a second time.
        EXPECT_EQ(radio.shutdowns, 1);
        // The old window has to go before the next start(), which would otherwise build the new
        // one while this one still exists.
        window.reset();
    }
}

TEST_F(MainWindowTest, NostartClosesAfterTheFirstLayoutWithoutStartingAnything) {
    auto s = services();
    s.option_nostart = true;
    // Built by hand, because start() would fail here: it insists on a window that has started.
    window = std::make_unique<MainWindow>(std::move(s), fakes.seams());
    window->show();
    QApplication::processEvents();
    // One frame is enough, and the clock is not advanced: the window closes without waiting for a
    // timer.
    scheduler.run_frame();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->started());
    EXPECT_EQ(radio.startups, 0);
    // This way of closing skips the saving, so a run with the option leaves the preferences as
    // they were.
    EXPECT_EQ(store.writes, 0);
}

}  // namespace
}  // namespace brellix::app
