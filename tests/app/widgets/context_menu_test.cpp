/*
 * Checks the context menu through its real buttons: their order, captions and height, and the
 * caption each click hands to the callback. The full menu and the short one are built by the same
 * constructor and differ in its second flag.
 */
#include "app/widgets/context_menu.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

namespace brellix::app {
namespace {

// Direct children come back in the order they were added, which is why the first test also
// compares their positions.
QList<QPushButton*> buttons_of(const ContextMenu& menu) {
    return menu.findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
}

TEST(ContextMenuWidget, ButtonsFromTopToBottomReportTheirCaptions) {
    std::vector<std::string> reported;
    ContextMenu menu([&](const std::string& caption) { reported.push_back(caption); }, true, true, true);
    menu.resize(250, menu.menu_height());
    menu.show();
    // Both heights fit 70 pixels plus 35 for a button: 70 + 6 * 35 = 280 here, 70 + 2 * 35 = 140
    // in the short menu.
    EXPECT_EQ(menu.menu_height(), 280);

    const auto buttons = buttons_of(menu);
    ASSERT_EQ(buttons.size(), 6);
    std::vector<std::string> captions;
    // Starts below zero so that a first button at the very top would pass too.
    int previous_top = -1;
    for (QPushButton* button : buttons) {
        captions.push_back(button->text().toStdString());
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(button->height(), 35);
        EXPECT_GT(button->y(), previous_top);
        previous_top = button->y();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    const std::vector<std::string> expected{"Play / Pause", "High resolution carrier view", "Mark end time",
                                            "Toggle bookmark", "Show channel", "Dismiss"};
    EXPECT_EQ(captions, expected);
    EXPECT_EQ(reported, expected);  // one report per press
    EXPECT_EQ(menu.events().SHOWHIDE, "Show channel");
    EXPECT_EQ(menu.events().MARK_TIME, "Mark end time");
}

TEST(ContextMenuWidget, ShortMenuHasPlayPauseAndDismissOnly) {
    ContextMenu menu(nullptr, true, false, true);
    const auto buttons = buttons_of(menu);
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), "Play / Pause");
    EXPECT_EQ(buttons[1]->text(), "Dismiss");
    EXPECT_EQ(menu.menu_height(), 140);
    // The entries it leaves out still follow the clicked point.
    EXPECT_EQ(menu.events().SHOWHIDE, "Show channel");
    QTest::mouseClick(buttons[0], Qt::LeftButton);  // no callback: nothing happens
}

}  // namespace
}  // namespace brellix::app
