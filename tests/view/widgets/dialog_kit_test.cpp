// The dialog kit: popup variants, one popup per dialog, the focus keeper and
// toggle rows, above a plain test window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "platform/widgets/qt_scheduler.h"
#include "support/test_dialog_host.h"
#include "view/display_density.h"
#include "view/widgets/dialog_popup.h"
#include "view/widgets/focus_keeper.h"
#include "view/widgets/toggle_row.h"

namespace brellix {
namespace {

using namespace std::chrono_literals;

// A dialog with one text line that asks for the focus once it is built.
struct LineDialog {
    QWidget* content = nullptr;
    QLineEdit* line = nullptr;
    FocusKeeper* keeper = nullptr;
};

LineDialog make_line_dialog(Scheduler& scheduler, const QString& name = "line_dialog") {
    LineDialog dialog;
    dialog.content = new QWidget;
    dialog.content->setObjectName(name);
    auto* layout = new QVBoxLayout(dialog.content);
    dialog.line = new QLineEdit(dialog.content);
    layout->addWidget(dialog.line);
    layout->addWidget(new QPushButton("OK", dialog.content));
    dialog.keeper = new FocusKeeper(dialog.line, scheduler);
    dialog.keeper->start();
    return dialog;
}

void settle() {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

TEST(DialogPopupTest, FixedPopupHasItsSizeInDpAndStaysOnAClickOutside) {
    set_display_density(1.5);
    test::TestDialogHost host;
    LineDialog dialog = make_line_dialog(host.scheduler());
    DialogOptions options;
    options.title = "Fixed";
    options.size = DialogSize::fixed_dp(400, 200);
    options.help = PopupContent::Setup;
    DialogPopup popup = open_dialog(host, dialog.content, options);
    set_display_density(1.0);
    ASSERT_TRUE(popup.is_open());
    EXPECT_EQ(popup.popup()->size(), QSize(600, 300));
    EXPECT_EQ(host.popups().topmost_content(), PopupContent::Setup);
    QTest::mouseClick(&host.popups(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(popup.is_open());
    popup.close();
    popup.close();  // a second close does nothing
    EXPECT_TRUE(host.popups().empty());
}

TEST(DialogPopupTest, ClickOutsideClosesWhereTheDialogAllowsIt) {
    test::TestDialogHost host;
    auto* content = new QWidget;
    DialogOptions options;
    options.title = "Menu";
    options.click_outside_closes = true;
    DialogPopup popup = open_dialog(host, content, options);
    QTest::mouseClick(&host.popups(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(popup.is_open());
    EXPECT_TRUE(host.popups().empty());
}

TEST(DialogPopupTest, RelativePopupTakesItsShareOfTheWindowAndFollowsIt) {
    test::TestDialogHost host(QSize(1000, 600));
    DialogOptions options;
    options.title = "Browser";
    options.size = DialogSize::window_fraction(0.9, 0.9);
    DialogPopup popup = open_dialog(host, new QWidget, options);
    EXPECT_EQ(popup.popup()->size(), QSize(900, 540));
    host.window().resize(1200, 800);
    settle();
    EXPECT_EQ(popup.popup()->size(), QSize(1080, 720));
    EXPECT_EQ(popup.popup()->pos(), QPoint(60, 40));
}

// At a high scaling a dialog may be larger than the window: it takes the
// window's size, centred, and its own again once the window is large enough.
TEST(DialogPopupTest, FixedPopupLargerThanTheWindowIsCutToItAndGrowsBackWithIt) {
    test::TestDialogHost host(QSize(1000, 600));
    DialogOptions options;
    options.title = "Large";
    options.size = DialogSize::fixed_dp(1050, 750);
    DialogPopup popup = open_dialog(host, new QWidget, options);
    EXPECT_EQ(popup.popup()->geometry(), QRect(0, 0, 1000, 600));
    host.window().resize(1100, 700);
    settle();
    EXPECT_EQ(popup.popup()->geometry(), QRect(25, 0, 1050, 700));
    host.window().resize(1200, 800);
    settle();
    EXPECT_EQ(popup.popup()->geometry(), QRect(75, 25, 1050, 750));
}

TEST(DialogPopupTest, OpeningADialogAgainReplacesItsOpenPopupOnly) {
    test::TestDialogHost host;
    DialogOptions options;
    options.title = "Picker";
    auto* other = new QWidget;
    other->setObjectName("other_dialog");
    DialogPopup beneath = open_dialog(host, other, options);
    auto* first_content = new QWidget;
    first_content->setObjectName("picker");
    DialogPopup first = open_dialog(host, first_content, options);
    auto* second_content = new QWidget;
    second_content->setObjectName("picker");
    DialogPopup second = open_dialog(host, second_content, options);
    EXPECT_FALSE(first.is_open());
    EXPECT_TRUE(second.is_open());
    EXPECT_TRUE(beneath.is_open());
    EXPECT_EQ(host.popups().size(), 2u);
    // The first opening's close reaches its own popup, not the one that replaced it.
    first.close();
    EXPECT_TRUE(second.is_open());
    EXPECT_EQ(open_popups_of(host.popups(), "picker").size(), 1u);
}

TEST(FocusKeeperTest, TheLineGetsTheFocusAfterFiftyMilliseconds) {
    test::TestDialogHost host;
    host.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window()));
    LineDialog dialog = make_line_dialog(host.scheduler());
    auto* other = new QPushButton("elsewhere", &host.window());
    other->show();
    other->setFocus();
    open_dialog(host, dialog.content, DialogOptions{});
    other->setFocus();
    host.clock().advance(49ms);
    EXPECT_FALSE(dialog.line->hasFocus());
    host.clock().advance(1ms);
    EXPECT_TRUE(dialog.line->hasFocus());
    host.clock().advance(50ms);  // the check finds it held: nothing more runs
    EXPECT_FALSE(dialog.keeper->active());
    EXPECT_EQ(dialog.keeper->attempts(), 1);
}

TEST(FocusKeeperTest, RetriesStopWhenTheDialogHides) {
    test::TestDialogHost host;
    LineDialog dialog = make_line_dialog(host.scheduler());
    dialog.line->setEnabled(false);  // the focus can never hold
    DialogPopup popup = open_dialog(host, dialog.content, DialogOptions{});
    host.clock().advance(175ms);
    ASSERT_TRUE(dialog.keeper->active());
    const int attempts = dialog.keeper->attempts();
    popup.close();
    EXPECT_FALSE(dialog.keeper->active());
    host.clock().advance(5s);
    EXPECT_EQ(dialog.keeper->attempts(), attempts);
    EXPECT_EQ(host.clock().pending(), 0u);
}

TEST(FocusKeeperTest, RetriesGiveUpAfterAFewTries) {
    test::TestDialogHost host;
    LineDialog dialog = make_line_dialog(host.scheduler());
    DialogPopup popup = open_dialog(host, dialog.content, DialogOptions{});
    dialog.line->setEnabled(false);  // a line that can never take the focus
    host.clock().advance(10s);
    EXPECT_FALSE(dialog.keeper->active());
    EXPECT_EQ(dialog.keeper->attempts(), FocusRetry::max_attempts);
    EXPECT_TRUE(popup.is_open());
}

// A popup above the dialog (a message box) keeps the keyboard: the keeper gives
// no focus and runs no timer while it is there, and starts again once it closes.
TEST(FocusKeeperTest, WaitsWhileAPopupLiesAboveAndTakesTheFocusOnceOnTop) {
    test::TestDialogHost host;
    host.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window()));
    LineDialog dialog = make_line_dialog(host.scheduler());
    open_dialog(host, dialog.content, DialogOptions{});
    auto* box = new QPushButton("OK");
    PopupOptions look;
    look.title = "Box";
    look.size = QSize(200, 100);
    Popup* cover = host.popups().open(box, look);
    box->setFocus();
    host.clock().advance(10s);
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(dialog.keeper->attempts(), 0);
    EXPECT_EQ(host.clock().pending(), 0u);

    host.popups().dismiss(cover);
    host.clock().advance(50ms);
    EXPECT_TRUE(dialog.line->hasFocus());
    host.clock().advance(50ms);
    EXPECT_FALSE(dialog.keeper->active());
    EXPECT_EQ(dialog.keeper->attempts(), 1);
}

// Opened and closed again before the first focus step, on the program's own
// timers: nothing runs on the closed dialog (under AddressSanitizer a late step
// would be a use after free).
TEST(FocusKeeperTest, ClosingWithinFiftyMillisecondsOfOpeningLeavesNothingBehind) {
    QtScheduler timers;
    test::TestDialogHost host;
    for (int round = 0; round < 20; ++round) {
        LineDialog dialog = make_line_dialog(timers, "quick");
        QPointer<QWidget> content = dialog.content;
        DialogPopup popup = open_dialog(host, dialog.content, DialogOptions{});
        QTest::qWait(round % 3 == 0 ? 0 : 10);
        popup.close();
        settle();
        EXPECT_TRUE(content.isNull());
    }
    QTest::qWait(250);
    EXPECT_TRUE(host.popups().empty());
}

TEST(ToggleRowTest, APressReportsItselfAndOnlyTheHandlerSetsTheState) {
    ToggleRow row({"15s", "10s", "5s"});
    std::vector<int> pressed;
    row.set_on_press([&](int index) { pressed.push_back(index); });
    QTest::mouseClick(row.button(1), Qt::LeftButton);
    EXPECT_EQ(pressed, std::vector<int>{1});
    EXPECT_FALSE(row.chosen().has_value());  // nothing chose it

    row.set_on_press([&](int index) { row.choose(index); });
    row.choose(2);
    QTest::mouseClick(row.button(0), Qt::LeftButton);
    EXPECT_EQ(row.chosen(), 0);
    EXPECT_FALSE(row.button(2)->is_down());
    QTest::mouseClick(row.button(0), Qt::LeftButton);  // pressing the chosen one keeps it chosen
    EXPECT_TRUE(row.button(0)->is_down());
}

TEST(ToggleRowTest, ButtonsOfOneCaptionGoDownTogether) {
    ToggleRow row({"Home", "Logs", "Home"});
    row.set_on_press([&](int index) {
        const QString caption = row.button(index)->text();
        row.set_down_where([&](int i) { return row.button(i)->text() == caption; });
    });
    QTest::mouseClick(row.button(2), Qt::LeftButton);
    EXPECT_TRUE(row.button(0)->is_down());
    EXPECT_FALSE(row.button(1)->is_down());
    EXPECT_TRUE(row.button(2)->is_down());
}

}  // namespace
}  // namespace brellix
