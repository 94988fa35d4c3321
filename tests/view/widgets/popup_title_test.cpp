// A popup's title: a long one (a path) is shortened in the middle to the width
// the popup has, also when that width changes; a short one stays as it is.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>

#include "view/widgets/popup_stack.h"

namespace brellix {
namespace {

TEST(PopupTitle, ALongTitleIsShortenedInTheMiddleToThePopupsWidth) {
    QWidget window;
    window.resize(1200, 800);
    PopupStack popups(&window);
    window.show();
    const QString path = "/home/dxer/" + QString("recordings of the long evening on medium wave/").repeated(6) + "rec0";
    const QString title = "Importing " + path;
    PopupOptions options;
    options.title = title;
    options.size = QSize(500, 200);
    options.auto_dismiss = false;
    Popup* popup = popups.open(new QWidget, options);
    QApplication::processEvents();
    auto* label = popup->findChild<QLabel*>("popup_title");
    ASSERT_NE(label, nullptr);
    const auto check_fits = [&] {
        const QString shown = label->text();
        SCOPED_TRACE(shown.toStdString());
        EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(shown), label->contentsRect().width());
        EXPECT_TRUE(shown.startsWith("Importing /home/dxer/"));
        EXPECT_TRUE(shown.endsWith("medium wave/rec0"));
        EXPECT_TRUE(shown.contains(QChar(0x2026)));
        EXPECT_EQ(label->toolTip(), title);
        return shown.size();
    };
    const auto narrow = check_fits();
    // Wider, it shows more of the path.
    popups.resize_popup(popup, QSize(900, 200));
    QApplication::processEvents();
    EXPECT_GT(check_fits(), narrow);

    options.title = "1500 kHz";
    Popup* menu = popups.open(new QWidget, options);
    QApplication::processEvents();
    EXPECT_EQ(menu->findChild<QLabel*>("popup_title")->text(), "1500 kHz");
    EXPECT_EQ(menu->findChild<QLabel*>("popup_title")->toolTip(), "");
}

}  // namespace
}  // namespace brellix
