/*
 * Drives a one-line text input popup on a test host with key presses and mouse clicks, and reads
 * back what its answer callback received. A string in the answers list stands for a commit and an
 * empty optional for an abort, so the list's size tells how many dialogs have answered. The host's
 * popup list tells separately whether a dialog is still up.
 */
#include "dialogs/widgets/text_input_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <optional>

#include "chooser_widgets_fixture.h"
#include "support/test_dialog_host.h"
#include "view/widgets/focus_keeper.h"

namespace brellix::dialogs {
namespace {

using namespace std::chrono_literals;

struct TextInputDialogTest : ::testing::Test {
    brellix::test::TestDialogHost host;
    std::vector<std::optional<std::string>> answers;

    TextInputDialog* open(std::string text, bool select_all = false, std::optional<int> cursor = std::nullopt) {
        TextInputRequest request;
        request.title = "Save recording";
        request.action_list = {"Delete", "Save"};
        request.input_string = std::move(text);
        request.select_all = select_all;
        request.cursor_pos = cursor;
        // The callback writes into the fixture, so dialogs opened one after another in a test
        // append to the same list in the order they are answered.
        return show_text_input(host, request, [this](const std::optional<std::string>& answer) { answers.push_back(answer); });
    }
    QPushButton* button(TextInputDialog* dialog, const char* name) { return dialog->findChild<QPushButton*>(name); }
};

TEST_F(TextInputDialogTest, CommitHandsOverTheLineAsTypedAndBlankLinesWait) {
    TextInputDialog* dialog = open("");
    EXPECT_EQ(host.popups().topmost()->size(), QSize(680, 150));
    // The entries of action_list caption the buttons in order: the first btn_abort, the second
    // btn_commit.
    EXPECT_EQ(button(dialog, "btn_abort")->text(), "Delete");
    EXPECT_EQ(button(dialog, "btn_commit")->text(), "Save");
    test::grab_topmost(host.popups(), "text_input");
    QTest::keyClick(dialog->line(), Qt::Key_Return);
    dialog->line()->setText("   ");
    QTest::mouseClick(button(dialog, "btn_commit"), Qt::LeftButton);
    // Neither Return on an empty line nor a commit click on three spaces may answer or close the
    // popup.
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(host.popups().size(), 1u);
    // The blank check must not trim the answer: both outer spaces have to survive.
    dialog->line()->setText(" 999 ");
    QTest::keyClick(dialog->line(), Qt::Key_Return);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::optional<std::string>(" 999 "));
    EXPECT_TRUE(host.popups().empty());
}

TEST_F(TextInputDialogTest, DiscardAlwaysClosesWithNothing) {
    TextInputDialog* dialog = open("14_00");
    QTest::mouseClick(button(dialog, "btn_abort"), Qt::LeftButton);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].has_value());
    // Also on a blank line, which could otherwise never be left.
    dialog = open("");
    QTest::mouseClick(button(dialog, "btn_abort"), Qt::LeftButton);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[1].has_value());
    EXPECT_TRUE(host.popups().empty());
}

TEST_F(TextInputDialogTest, FocusPlacesTheCursorOrSelectsTheText) {
    // Qt gives a widget focus only in the active window, so hasFocus would fail without this wait.
    host.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window()));
    // Position 8 lies between the two underscores, so it differs from both the start (0) and the
    // end (10).
    TextInputDialog* dialog = open("rec_999__x", false, 8);
    host.clock().advance(50ms);
    EXPECT_TRUE(dialog->line()->hasFocus());
    EXPECT_EQ(dialog->line()->cursorPosition(), 8);
    EXPECT_FALSE(dialog->line()->hasSelectedText());
    QTest::mouseClick(button(dialog, "btn_abort"), Qt::LeftButton);

    dialog = open("1000.0", true);
    host.clock().advance(50ms);
    EXPECT_EQ(dialog->line()->selectedText(), "1000.0");
}

TEST_F(TextInputDialogTest, TheAnswerMayOpenTheNextInputAtOnce) {
    TextInputRequest request;
    request.title = "First";
    request.action_list = {"Discard", "Save"};
    request.input_string = "name";
    TextInputDialog* second = nullptr;
    TextInputDialog* first = show_text_input(host, request, [&](const std::optional<std::string>&) {
        TextInputRequest again = request;
        again.title = "File exists";
        // This callback captures only the fixture, since it runs after the outer callback and its
        // local request are gone.
        second = show_text_input(host, again, [this](const std::optional<std::string>& answer) { answers.push_back(answer); });
    });
    QTest::mouseClick(button(first, "btn_commit"), Qt::LeftButton);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(host.popups().size(), 1u);
    // A count of one could also mean that the first dialog stayed and the second closed; the title
    // rules that out.
    EXPECT_EQ(host.popups().topmost()->options().title, "File exists");
    QTest::mouseClick(button(second, "btn_commit"), Qt::LeftButton);
    EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{"name"}));
}

}  // namespace
}  // namespace brellix::dialogs
