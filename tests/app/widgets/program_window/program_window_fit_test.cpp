// What a user reads in the window as the program makes it, at the scalings 1
// and 2: a message box shows its whole text, wrapped at words and a long path
// broken at its separators, growing with its lines and scrolling only beyond the
// window; on a first start at scaling 2 the Find in Logbook dialog lies within
// the window and a log row shows its date.

#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <filesystem>

#include "app/widgets/program_window/program_window_fixture.h"
#include "logbook/logbook_test_logs.h"
#include "logbook/widgets/log_row_list.h"
#include "support/station_list_fixture.h"
#include "view/widgets/wrapped_label.h"

namespace brellix::app {
namespace {

namespace fs = std::filesystem;

QImage grabbed(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// Where a label paints its text: the pixels in which a grab of it differs from a
// grab with its text taken away.
QRect painted_text(QLabel* label) {
    const QImage with_text = grabbed(label);
    const QString text = label->text();
    label->setText(QString());
    const QImage without_text = grabbed(label);
    label->setText(text);
    QRect painted;
    for (int y = 0; y < with_text.height(); ++y)
        for (int x = 0; x < with_text.width(); ++x)
            if (with_text.pixel(x, y) != without_text.pixel(x, y)) painted |= QRect(x, y, 1, 1);
    return painted;
}

QString without_blanks(QString text) { return text.remove(QRegularExpression("\\s")); }

// A widget's place in the window.
QRect in_window(const QWidget* widget) { return {widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()}; }

// A part of a scrolling list, which may run on beyond what is in view.
bool scrolls(const QWidget* part, const QWidget* outside) {
    for (const QWidget* at = part->parentWidget(); at != nullptr && at != outside; at = at->parentWidget())
        if (at->inherits("QAbstractScrollArea")) return true;
    return false;
}

// Three hundred characters of words.
std::string long_message() {
    std::string text;
    while (text.size() < 300) text += "The viewing state could not be read and the file opens without it. ";
    return text.substr(0, 300);
}

// A path of two hundred characters, in a box's sentence.
std::string long_path_message() {
    std::string path = "/home/dxer";
    for (int i = 0; path.size() < 190; ++i) path += "/mediumwave_session_" + std::to_string(2020 + i);
    path = path.substr(0, 190) + "/night.brx";
    return "No read access to " + path;
}

// A text taller than any window: the box stops at the window and its text scrolls.
std::string many_lines() {
    std::string text = "Line 1";
    for (int i = 2; i <= 80; ++i) text += "\nLine " + std::to_string(i);
    return text;
}

struct ProgramWindowFit : ProgramWindowTest {
    std::string scaling_name;

    void save(MainWindow& window, const std::string& name) {
        save_artefact(window.grab().toImage(), "program_window_fit_" + scaling_name + "_" + name + ".png");
    }

    // Opens the box, checks that it shows every word of `text`, and closes it.
    void expect_whole_text(MainWindow& window, const std::string& name, const std::string& text) {
        SCOPED_TRACE(name);
        window.message_box("Error", text);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.message_box_popup() != nullptr; }, 5000));
        QApplication::processEvents();
        Popup* box = window.message_box_popup();
        save(window, name);
        auto* label = box->findChild<WrappedLabel*>("message_box_text");
        ASSERT_NE(label, nullptr);
        auto* button = box->findChild<QPushButton*>("message_box_button1");
        const QRect window_area = window.rect();
        EXPECT_TRUE(window_area.contains(box->geometry())) << "the box is larger than the window";
        EXPECT_TRUE(in_window(box).contains(in_window(button))) << "the button lies outside the box";
        // Every character in the lines the label lays out, each line within its width.
        const QStringList lines = label->lines_at(label->width());
        EXPECT_GT(lines.size(), 1) << "the text did not wrap";
        EXPECT_EQ(without_blanks(lines.join("")), without_blanks(QString::fromStdString(text)));
        EXPECT_LE(label->widest_line_at(label->width()), label->width());
        EXPECT_LE(label->heightForWidth(label->width()), label->height()) << "the lines are higher than the label";
        // The painted text keeps clear of the label's sides: a text cut off at both
        // ends paints right up to them.
        const QRect painted = painted_text(label);
        EXPECT_GT(painted.height(), label->fontMetrics().height() * (std::min<int>(lines.size(), 3) - 1));
        EXPECT_GT(painted.left(), 0);
        EXPECT_LT(painted.right(), label->width() - 1);
        auto* area = qobject_cast<QScrollArea*>(label->parentWidget()->parentWidget());
        ASSERT_NE(area, nullptr);
        const bool whole_box = box->height() < window_area.height();
        if (whole_box) {
            // The box grew with the text: all of it is in view at once.
            EXPECT_FALSE(area->verticalScrollBar()->isVisible());
            EXPECT_TRUE(in_window(area).contains(in_window(label)));
        } else {
            EXPECT_TRUE(area->verticalScrollBar()->isVisible()) << "a text taller than the window cannot be read";
        }
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.popups().empty(); }, 5000));
    }
};

TEST_F(ProgramWindowFit, AMessageBoxShowsItsWholeTextWrappedAtScalingOneAndTwo) {
    for (const std::string scaling : {"1.0", "2.0"}) {
        SCOPED_TRACE(scaling);
        scaling_name = scaling == "1.0" ? "1" : "2";
        set_scaling(scaling);
        run([&](MainWindow& window) {
            expect_whole_text(window, "long_message", long_message());
            expect_whole_text(window, "long_path", long_path_message());
            expect_whole_text(window, "many_lines", many_lines());
            // A box whose text fits in one line keeps its own size.
            window.message_box("Error", "Could not open help.");
            ASSERT_TRUE(QTest::qWaitFor([&] { return window.message_box_popup() != nullptr; }, 5000));
            EXPECT_EQ(window.message_box_popup()->height(), dp_int(185));
            QTest::mouseClick(window.message_box_popup()->findChild<QPushButton*>("message_box_button1"),
                              Qt::LeftButton);
        });
    }
}

TEST_F(ProgramWindowFit, OnAFirstStartAtScalingTwoFindInLogbookFitsTheWindowAndALogRowShowsItsDate) {
    scaling_name = "2";
    set_scaling("2.0");
    // The size a first start stores.
    ASSERT_TRUE(preferences->update("win_size", {1200, 800}));
    mode.start_file = three_hour_data_file(1'000'000).string();
    fs::copy_file(test::station_list_fixture(), get_turtle_path(), fs::copy_options::overwrite_existing);
    const UtcTime heard = utc_time(2024, 3, 1, 20, 0);
    {
        LogbookContainer logbook(get_logbook_path(), get_logbook_path(true));
        ASSERT_TRUE(logbook.add_log_entry(test::make_log(700, heard, "Test Station of the Night", "G")).ok());
    }
    run([&](MainWindow& window) {
        ASSERT_TRUE(wait_loaded(window, 1));
        window.restart_player(700, heard);
        const MainLayout& l = window.widgets();
        QTest::mouseClick(l.button_database, Qt::LeftButton);
        QTest::mouseClick(l.button_logbook, Qt::LeftButton);
        QWidget* logbook = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            auto* database = window.findChild<QWidget*>("database_widget");
            logbook = window.findChild<QWidget*>("logbook_widget");
            return database && logbook && database->isVisible() && logbook->isVisible();
        }, 5000));
        QApplication::processEvents();
        save(window, "first_start_panels");
        auto* rows = logbook->findChild<LogRowList*>();
        ASSERT_NE(rows, nullptr);
        ASSERT_EQ(rows->rows().size(), 1u);
        EXPECT_TRUE(rows->shown_text(0).contains("2024-Mar-01 20:00")) << rows->shown_text(0).toStdString();

        QTest::mouseClick(button_with_text(logbook, "Find in Logs"), Qt::LeftButton);
        Popup* dialog = window.popups().topmost();
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->options().title, "Find in Logbook");
        QApplication::processEvents();
        save(window, "first_start_find_in_logbook");
        EXPECT_TRUE(window.rect().contains(dialog->geometry()))
            << "the dialog is " << dialog->width() << " x " << dialog->height() << " in a window of "
            << window.width() << " x " << window.height();
        // Every part of it lies in the dialog, none cut off at its edges.
        for (QWidget* part : dialog->content()->findChildren<QWidget*>()) {
            if (!part->isVisibleTo(dialog) || scrolls(part, dialog)) continue;
            EXPECT_TRUE(in_window(dialog).contains(in_window(part)))
                << part->metaObject()->className() << " " << part->objectName().toStdString();
        }
        QTest::mouseClick(button_with_text(dialog, "Close"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.popups().empty(); }, 5000)) << box_text(window);
    });
}

}  // namespace
}  // namespace brellix::app
