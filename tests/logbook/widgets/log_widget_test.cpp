// The log editor on the offscreen platform: its form for a new and a stored log,
// typing the SINPO code, dragging by the title strip, saving through its buttons,
// and a grabbed picture.
#include "logbook/widgets/log_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include "log_editor_fixture.h"
#include "logbook/widgets/log_widget_parts.h"
#include "support/fake_scheduler.h"

namespace brellix {
namespace {

// Each test sets up the host and the log first, opens the editor with open_widget and then checks
// it through its children's object names, so renaming a child in the editor breaks these tests.
class LogEditorWidget : public test::LogEditorFixture {
protected:
    LogEditorWidget() {
        // The position checks depend on this size: with an editor of 720 by 380, the furthest it
        // can be dragged is 1200 - 720 = 480 across and 800 - 380 = 420 up.
        window.resize(1200, 800);
        window.show();
    }
    LogWidget* open_widget(const LogEntry& log, bool viewer_mode) {
        // The window is the parent, so Qt deletes the editor along with it unless a test deletes
        // it earlier.
        auto* widget = new LogWidget(&window, services(), dialogs, dialogs, scheduler, log, true, viewer_mode,
                                     lru_countries, lru_languages);
        // A child created after its parent was shown stays hidden until it is shown itself.
        widget->show();
        return widget;
    }
    // Joins the digits held by the editor's form, not the text in the input fields, so a test can
    // tell whether typing reached the model.
    static std::string editor_sinpo(LogWidget* widget) {
        std::string sinpo;
        for (const SinpoDigit& digit : widget->editor().form().sinpo) sinpo += digit.get_text();
        return sinpo;
    }
    // The five digits, left to right (NumberInput has no meta-object of its own).
    static std::vector<NumberInput*> digits_of(LogWidget* widget) {
        std::vector<NumberInput*> digits;
        // The cast is unchecked, so the object name "sinpo_digit" must belong to NumberInput
        // widgets alone.
        for (QWidget* digit : widget->findChildren<QWidget*>("sinpo_digit")) digits.push_back(static_cast<NumberInput*>(digit));
        return digits;
    }
    template <typename T>
    T* child(QWidget* widget, const char* id) {
        // Gives null when no child has both this name and this type; the tests use that to check
        // that a control is absent.
        return widget->findChild<T*>(id);
    }

    QWidget window;
    test::FakeScheduler scheduler;
};

TEST_F(LogEditorWidget, ANewLogShowsItsFormAtTheStoredPlace) {
    host.window_pos = {100, 50};
    host.rx_qth_name = "Home";
    host.mwlist_upload_setting = true;
    LogEntry log = station_log();
    log.frequency_khz_exact = "1422.0042";
    log.snr = "18";
    log.phasing = make_phasing(12.5, 0.8);
    LogWidget* widget = open_widget(log, false);
    EXPECT_EQ(widget->size(), QSize(720, 380));
    // y counts upward from the window's bottom edge.
    EXPECT_EQ(widget->pos(), QPoint(100, 800 - 50 - 380));
    // The title shows one decimal, while the exact frequency field below keeps all four.
    EXPECT_EQ(child<QLabel>(widget, "title_label")->text(), " New Log for 1422.0 kHz");
    EXPECT_EQ(child<QLineEdit>(widget, "ti_station")->text(), "R Tirana");
    EXPECT_EQ(child<QLineEdit>(widget, "ti_date")->text(), "2024-03-05 21:07");
    EXPECT_EQ(child<QLineEdit>(widget, "ti_exact_frequency")->text(), "1422.0042");
    EXPECT_EQ(child<QLineEdit>(widget, "ti_phasing")->text(), "Ph: 12.5\u00b0 Bal: 0.8");
    EXPECT_EQ(child<QLabel>(widget, "lb_recording")->text(), "No recording selected");
    EXPECT_EQ(child<QPushButton>(widget, "btn_rxqth")->text(), "Home");
    EXPECT_TRUE(child<QCheckBox>(widget, "sw_mwlist")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(widget, "sw_mwlist")->isEnabled());
    // For a new log the delete button does not exist at all, rather than being hidden or disabled.
    EXPECT_EQ(child<QPushButton>(widget, "btn_delete"), nullptr);
    EXPECT_EQ(child<QPushButton>(widget, "btn_save")->text(), "Save Log");
    EXPECT_EQ(digits_of(widget).size(), 5u);
    // Saving a picture does not create missing folders, so the folder is made first; mkpath also
    // succeeds when it is already there.
    QDir().mkpath(BRELLIX_TEST_OUTPUT_DIR);
    EXPECT_TRUE(window.grab().save(QString(BRELLIX_TEST_OUTPUT_DIR) + "/log_editor.png"));
}

TEST_F(LogEditorWidget, ThePhasingTextFitsItsField) {
    struct Case {
        // JSON values keep integers and floating-point numbers apart, which is why -38 reads "-38"
        // and -38.0 reads "-38.0" in the cases below.
        nlohmann::ordered_json phase;
        nlohmann::ordered_json balance;
        const char* text;
    };
    const Case cases[] = {
        {-38, -0.35, "Ph: -38\u00b0 Bal: -0.35"},
        {-180, -0.35, "Ph: -180\u00b0 Bal: -0.35"},
        {-38.0, -0.35, "Ph: -38.0\u00b0 Bal: -0.35"},  // as an earlier version stored it
        {-180.0, -0.35, "Ph: -180.0\u00b0 Bal: -0.35"},
    };
    for (const Case& c : cases) {
        LogEntry log = station_log();
        log.phasing = make_phasing(c.phase, c.balance);
        LogWidget* widget = open_widget(log, false);
        auto* field = child<QLineEdit>(widget, "ti_phasing");
        EXPECT_EQ(field->text().toStdString(), c.text);
        // The room for text: the field less its frame, the margins around the text
        // and the two pixels the line edit keeps free at each side.
        const int frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, field);
        const QMargins margins = field->textMargins();
        const int room = field->width() - 2 * frame - margins.left() - margins.right() - 2 * 2;
        // Equal width still fits, as frame, margins and padding have already been taken off the
        // room.
        EXPECT_LE(field->fontMetrics().horizontalAdvance(field->text()), room) << c.text;
        // Removes this editor from the window before the next case opens its own.
        delete widget;
    }
}

TEST_F(LogEditorWidget, AStoredLogIsShownForViewingAndChanging) {
    LogEntry stored = station_log();
    stored.qth = "Park";
    stored.sinpo = "34443";
    stored.add_upload("MWLIST");
    stored.id = 1;
    LogWidget* widget = open_widget(stored, true);
    EXPECT_EQ(child<QLabel>(widget, "title_label")->text(), " View Log for 1422.0 kHz");
    EXPECT_NE(child<QPushButton>(widget, "btn_delete"), nullptr);
    EXPECT_EQ(child<QPushButton>(widget, "btn_save")->text(), "Save changes");
    EXPECT_EQ(child<QPushButton>(widget, "btn_discard")->text(), "Close");
    EXPECT_FALSE(child<QPushButton>(widget, "btn_rxqth")->isEnabled());
    // The place comes from the log itself, and the button that would change it is disabled.
    EXPECT_EQ(child<QPushButton>(widget, "btn_rxqth")->text(), "Park");
    EXPECT_FALSE(child<QPushButton>(widget, "btn_date_now")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(widget, "btn_update_snr")->isEnabled());
    // With an upload to MWLIST on record, a label takes the place of the upload checkbox.
    EXPECT_EQ(child<QCheckBox>(widget, "sw_mwlist"), nullptr);
    EXPECT_EQ(child<QLabel>(widget, "label_publish")->text(), "Log published to MWLIST ");
    QString sinpo;
    // Reads the visible fields, where editor_sinpo would read the form behind them.
    for (NumberInput* digit : digits_of(widget)) sinpo += digit->field()->text();
    EXPECT_EQ(sinpo, "34443");
    QTest::mouseClick(child<QPushButton>(widget, "btn_discard"), Qt::LeftButton);
    // Comparing the whole list also shows that closing made no other host call, such as a save.
    EXPECT_EQ(host.calls, std::vector<std::string>{"close"});
}

TEST_F(LogEditorWidget, TypedSinpoDigitsHandTheFocusOn) {
    LogWidget* widget = open_widget(station_log(), false);
    // A field gets the keyboard focus only while its window is the active one.
    QApplication::setActiveWindow(&window);
    const std::vector<NumberInput*> digits = digits_of(widget);
    digits[0]->field()->setFocus();
    // With the "-" selected, the typed digit replaces it instead of being added to it.
    digits[0]->field()->selectAll();
    QTest::keyClicks(digits[0]->field(), "3");
    EXPECT_EQ(digits[0]->field()->text(), "3");
    // The move to the next digit waits on the scheduler, so nothing happens until the fake time is
    // advanced.
    scheduler.advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(digits[1]->field()->hasFocus());
    scheduler.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(digits[1]->field()->selectedText(), "-");
    // The "-" is selected here, so an accepted character would have replaced it; the unchanged
    // text shows that "x" was refused.
    QTest::keyClicks(digits[1]->field(), "x");
    EXPECT_EQ(digits[1]->field()->text(), "-");
    EXPECT_EQ(editor_sinpo(widget), "3----");
}

TEST_F(LogEditorWidget, TheTitleStripDragsTheEditorInsideTheWindow) {
    LogWidget* widget = open_widget(station_log(), false);
    QWidget* title = child<QLabel>(widget, "title_label");
    EXPECT_FALSE(widget->is_dragging());
    QTest::mousePress(title, Qt::LeftButton, {}, QPoint(50, 10));
    EXPECT_TRUE(widget->is_dragging());
    // A move names no button as its cause but reports the left one as held, as in a real drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(80, -20), title->mapToGlobal(QPointF(80, -20)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title, &move);
    // From the press at (50, 10) to (80, -20) is 30 px right and 30 px up; since y counts upward,
    // both coordinates grow by 30.
    EXPECT_EQ(widget->editor().position(), (EditorPosition{30, 30}));
    EXPECT_EQ(widget->pos(), QPoint(30, 800 - 30 - 380));
    QMouseEvent far(QEvent::MouseMove, QPointF(5000, -5000), title->mapToGlobal(QPointF(5000, -5000)), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title, &far);
    // The pointer is far outside the window, so the position stops at the limits: 1200 - 720 = 480
    // and 800 - 380 = 420.
    EXPECT_EQ(widget->editor().position(), (EditorPosition{480, 420}));
    QTest::mouseRelease(title, Qt::LeftButton, {}, QPoint(50, 10));
    EXPECT_FALSE(widget->is_dragging());
}

TEST_F(LogEditorWidget, SavingThroughTheButtonsStoresThePlayerValues) {
    host.rx_qth_name = "Home";
    host.exact_frequency = "1422.0042";
    // The balance is text here and not a number, and must come through saving unchanged.
    host.phasing = make_phasing(-20, "A");
    LogWidget* widget = open_widget(station_log(), false);
    QTest::mouseClick(child<QPushButton>(widget, "btn_exact_freq_update"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(widget, "btn_phasing_update"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(widget, "btn_date_now"), Qt::LeftButton);
    // Emptied first, so that the comparison below sees the typed text alone.
    child<QLineEdit>(widget, "ti_details_public")->clear();
    QTest::keyClicks(child<QLineEdit>(widget, "ti_details_public"), "ID at 2107");
    QTest::mouseClick(child<QPushButton>(widget, "btn_save"), Qt::LeftButton);
    EXPECT_EQ(host.calls.back(), "saved");
    // Stops the test when nothing was stored, because front() on an empty list is undefined.
    ASSERT_EQ(book.store.log_list().size(), 1u);
    const LogEntry& saved = *book.store.log_list().front();
    EXPECT_EQ(saved.frequency_khz_exact.text(), "1422.0042");
    EXPECT_EQ(saved.details.text(), "ID at 2107");
    EXPECT_EQ(saved.date, utc_time(2024, 3, 5, 21, 7));
    EXPECT_EQ(saved.phasing, make_phasing(-20, "A"));
}

}  // namespace
}  // namespace brellix
