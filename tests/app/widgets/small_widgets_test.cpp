/*
 * Tries two small widgets by themselves, without a main window, by sending them QTest mouse
 * clicks: a button that tells which mouse button pressed it, and an info box whose close button
 * does no more than run the callback given at construction.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/widgets/carrier_info_box.h"
#include "app/widgets/clickable_button.h"

namespace brellix::app {
namespace {

TEST(ClickableButton, EveryMouseButtonRunsThePressActionAndIsNamed) {
    ClickableButton button("+10s");
    button.resize(80, 30);
    button.show();
    std::vector<std::string> seen;
    // The name is read while the click is being delivered. Before the first click there is none,
    // so "none" in the list would mean a click that arrived without its name.
    QObject::connect(&button, &QPushButton::clicked, [&] { seen.push_back(button.mouse_button().value_or("none")); });
    EXPECT_EQ(button.mouse_button(), std::nullopt);
    QTest::mouseClick(&button, Qt::RightButton);
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::MiddleButton);
    EXPECT_EQ(seen, (std::vector<std::string>{"right", "left", "middle"}));
}

TEST(CarrierInfoBox, InfoTextAndCloseCallback) {
    int closes = 0;
    CarrierInfoBox box([&] { ++closes; });
    box.show();
    EXPECT_EQ(box.size(), QSize(200, 90));
    box.set_info_text("6095 kHz");
    EXPECT_EQ(box.info_label()->text(), "<span style=\"font-size:22px\"><b>6095 kHz</b>");
    QTest::mouseClick(box.close_button(), Qt::LeftButton);
    QTest::mouseClick(box.close_button(), Qt::LeftButton);
    EXPECT_EQ(closes, 2);
    EXPECT_TRUE(box.isVisible());  // its owner removes it
}

}  // namespace
}  // namespace brellix::app
