// The window as the program makes it, at the scalings 1 and 2: every text of the
// menu bar, the side panels, the player panel, the status line, the message
// boxes, the dialogs, the log editor and the menus is twice as high at scaling 2,
// measured in the pixels that the text paints, not in the font the widget claims.

#include <QAbstractButton>
#include <QLineEdit>
#include <QSignalBlocker>
#include <filesystem>
#include <map>

#include "app/widgets/program_window/program_window_fixture.h"
#include "support/station_list_fixture.h"

namespace brellix::app {
namespace {

namespace fs = std::filesystem;

// The widget as the window shows it, over what lies behind it: a label paints
// no background of its own.
QImage grabbed(QWidget* widget) {
    // Position and grab both go through the top-level window: grabbing the widget alone would
    // leave out whatever its parents paint behind the text.
    QWidget* window = widget->window();
    const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
    // One format without transparency for both grabs, so that text_height can compare pixel values
    // directly.
    return window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

// Reads the text of the three kinds of widget that text_height can measure. Another kind gives an
// empty string, and set_text_of leaves it untouched, so its two grabs show the same thing.
QString text_of(QWidget* widget) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* line = qobject_cast<QLineEdit*>(widget)) return line->text();
    return {};
}

// Counterpart of text_of, used to take a text away and to put it back. With the signals blocked, a
// line edit does not report the short-lived empty text through textChanged, so nothing connected
// to it reacts to a measurement.
void set_text_of(QWidget* widget, const QString& text) {
    const QSignalBlocker quiet(widget);
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(text);
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(text);
    if (auto* line = qobject_cast<QLineEdit*>(widget)) line->setText(text);
}

// The height in pixels of the text a button, label or text input paints: the
// rows in which a grab of it differs from a grab with its text taken away.
// 0 for a widget that is missing or paints no text.
int text_height(QWidget* widget) {
    // Callers pass the result of a lookup without checking it. The 0 travels into the map of
    // heights, where the test reports it as "no text found" under the text's name.
    if (widget == nullptr) return 0;
    const QImage with_text = grabbed(widget);
    const QString text = text_of(widget);
    set_text_of(widget, QString());
    const QImage without_text = grabbed(widget);
    // Put back before anything is compared, so that later measurements, pictures and clicks meet
    // the widget as it was.
    set_text_of(widget, text);
    // Row 0 can be a text row, so -1 stands for "none yet".
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < with_text.height(); ++y)
        for (int x = 0; x < with_text.width(); ++x)
            if (with_text.pixel(x, y) != without_text.pixel(x, y)) {
                // The first differing row is the top and stays; the bottom moves on with each
                // further one. One differing pixel is enough for a row, hence the break to the
                // next. Rows 5 to 14 give 14 - 5 + 1 = 10, and an empty row in between, as under
                // the dot of an i, counts too.
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    return top < 0 ? 0 : bottom - top + 1;
}

// Finds a descendant by its object name, at any depth. A missing parent gives nullptr, so a failed
// lookup can be passed on to text_height. The default type is enough for measuring, as text_of
// casts for itself; clicks and setText need the real type.
template <typename Widget = QWidget>
Widget* child(const QWidget* parent, const char* id) {
    return parent == nullptr ? nullptr : parent->findChild<Widget*>(id);
}

// For labels looked up by what they show: the whole text must match, and hidden labels are passed
// over, since a grab of the window would not show them. A caption that is reworded is no longer
// found and measures 0.
QLabel* label_with_text(const QWidget* parent, const QString& text) {
    if (parent == nullptr) return nullptr;
    for (QLabel* label : parent->findChildren<QLabel*>())
        if (label->isVisible() && label->text() == text) return label;
    return nullptr;
}

// Runs the window once per scaling and collects the text heights under fixed names; the test then
// compares the two runs name by name. The fixture outlives both runs, so its fields carry over
// from the first to the second.
struct ProgramWindowScaling : ProgramWindowTest {
    // The heights of the texts, by what they are, at one scaling.
    using Heights = std::map<std::string, int>;

    // Opens the popup with `open`, measures its texts with `measure`, saves a
    // picture of the window and closes the popup again.
    void in_popup(MainWindow& window, const std::string& name, const std::function<void()>& open,
                  const std::function<void(QWidget*)>& measure) {
        // An ASSERT that fails in this helper leaves only the helper: the caller goes on with the
        // next popup.
        open();
        // Looked up after `open` has returned, so `open` may pass through several popups; the one
        // on top at the end is measured.
        Popup* popup = window.popups().topmost();
        ASSERT_NE(popup, nullptr) << name;
        // Lets pending layout and paint events run, so that the texts are measured in their final
        // places.
        QApplication::processEvents();
        measure(popup);
        save_artefact(window.grab().toImage(), "program_window_scaling_" + scaling_name + "_" + name + ".png");
        window.popups().dismiss(popup);
        // Waits for the whole stack to be empty, not just for this popup to go: the next call
        // takes whatever is topmost for its own.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.popups().empty(); }, 5000)) << name;
    }

    // Returns the heights at one scaling. The ASSERT macros need a function without a return
    // value, so they stand in the lambda given to run. If one of them ends the lambda early, the
    // map comes back with what was measured until then.
    Heights measure_window(const std::string& scaling) {
        // Goes into the picture names, so that the second run does not overwrite the pictures of
        // the first.
        scaling_name = scaling == "1.0" ? "1" : "2";
        set_scaling(scaling);
        // Short recordings: the carrier-view dialog offers its time fields.
        mode.start_file = three_hour_data_file(800).string();
        // A station list of today: the database panel opens without a download.
        fs::copy_file(test::station_list_fixture(), get_turtle_path(), fs::copy_options::overwrite_existing);
        // The count would otherwise go on from the first run, while each run waits for its load
        // number 1.
        loads = 0;
        Heights h;
        run([&](MainWindow& window) {
            ASSERT_TRUE(wait_loaded(window, 1));
            const MainLayout& l = window.widgets();
            // Open at the last close, the panels are open again at the start.
            if (!window.findChild<QWidget*>("database_widget")) QTest::mouseClick(l.button_database, Qt::LeftButton);
            // The button toggles the panel: a click while the logbook is open would close it.
            if (!window.findChild<QWidget*>("logbook_widget")) QTest::mouseClick(l.button_logbook, Qt::LeftButton);
            auto* database = window.findChild<QWidget*>("database_widget");
            auto* logbook = window.findChild<QWidget*>("logbook_widget");
            // Both panels are looked up anew at each poll, as they may appear only after the
            // clicks; the pointers found last are used below.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                database = window.findChild<QWidget*>("database_widget");
                logbook = window.findChild<QWidget*>("logbook_widget");
                return database && logbook && database->isVisible() && logbook->isVisible();
            }, 5000));
            ASSERT_TRUE(wait_for_pieces(window));
            save_artefact(window.grab().toImage(), "program_window_scaling_" + scaling_name + "_panels.png");

            // The names tie the two runs together: the test looks up each name of the first run in
            // the second, so a text must have the same name at both scalings.
            h["menu bar caption"] = text_height(l.button_load);
            h["status line"] = text_height(label_with_text(l.status_line, "Press F1 for help."));
            h["player panel button"] = text_height(child(&window, "btn_play_pause"));
            h["player panel label"] = text_height(label_with_text(l.player_widget, "Highpass:"));
            h["station database region button"] = text_height(child(database, "location_all"));
            h["station database button"] = text_height(button_with_text(database, "Add Log for Station"));
            h["logbook title"] = text_height(label_with_text(logbook, "Logbook"));
            h["logbook button"] = text_height(button_with_text(logbook, "Find in Logs"));
            h["logbook label"] = text_height(label_with_text(logbook, "Recording:"));

            window.message_box("Sound device", "The sound device could not be opened (no device). "
                                               "Playback goes on without sound.");
            ASSERT_TRUE(QTest::qWaitFor([&] { return window.message_box_popup() != nullptr; }, 5000));
            Popup* box = window.message_box_popup();
            h["popup title"] = text_height(child<QLabel>(box, "popup_title"));
            h["message box text"] = text_height(child(box, "message_box_text"));
            h["message box button"] = text_height(child(box, "message_box_button1"));
            save_artefact(window.grab().toImage(), "program_window_scaling_" + scaling_name + "_message_box.png");
            QTest::mouseClick(child<QPushButton>(box, "message_box_button1"), Qt::LeftButton);
            // The setup popup comes next and must not find this box still on top.
            ASSERT_TRUE(QTest::qWaitFor([&] { return window.popups().empty(); }, 5000));

            in_popup(window, "setup", [&] { QTest::mouseClick(l.button_setup, Qt::LeftButton); },
                     [&](QWidget* popup) {
                         h["setup label"] = text_height(label_with_text(popup, "Sound device"));
                         h["setup button in the local text font"] = text_height(child(popup, "button_sounddevice"));
                         h["setup button"] = text_height(child(popup, "button_cat_off"));
                     });
            in_popup(window, "about", [&] { QTest::mouseClick(l.button_about, Qt::LeftButton); },
                     [&](QWidget* popup) { h["about button"] = text_height(button_with_text(popup, "Help")); });
            in_popup(window, "import", [&] { QTest::mouseClick(l.button_import, Qt::LeftButton); },
                     [&](QWidget* popup) {
                         h["import dialog label"] = text_height(label_with_text(popup, "Source:"));
                         h["import dialog button"] = text_height(child(popup, "button_import"));
                     });
            in_popup(window, "load", [&] { QTest::mouseClick(l.button_load, Qt::LeftButton); },
                     [&](QWidget* popup) {
                         h["file browser path"] = text_height(child(popup, "ti_pathname"));
                         h["file browser button"] = text_height(child(popup, "button_file"));
                     });
            in_popup(window, "analysis", [&] { QTest::mouseClick(l.button_analysis, Qt::LeftButton); },
                     [&](QWidget* popup) {
                         // No object name is given: the first button found stands for the entries
                         // of the menu.
                         h["analysis menu entry"] = text_height(popup->findChild<QPushButton*>());
                     });
            in_popup(window, "more", [&] { QTest::mouseClick(l.button_more, Qt::LeftButton); },
                     [&](QWidget* popup) {
                         h["more menu entry"] = text_height(popup->findChild<QPushButton*>());
                     });
            in_popup(window, "carrier_views", [&] { QTest::mouseClick(l.button_carrier_views, Qt::LeftButton); },
                     [&](QWidget* popup) {
                         h["carrier views menu entry"] = text_height(popup->findChild<QPushButton*>());
                     });
            // A new log: the frequency's text input, then the log editor.
            QTest::mouseClick(button_with_text(logbook, "Add new Log"), Qt::LeftButton);
            // Not done with in_popup, because this popup is not dismissed: its commit button leads
            // on to the log editor.
            Popup* input = window.popups().topmost();
            ASSERT_NE(input, nullptr);
            auto* frequency = child<QLineEdit>(input, "ti_string");
            ASSERT_NE(frequency, nullptr);
            // Set before measuring, so that the field has a text to paint. text_height empties the
            // field and fills it again, so 700 is back in it when the commit button is clicked.
            frequency->setText("700");
            h["text input button"] = text_height(child(input, "btn_commit"));
            h["text input text"] = text_height(frequency);
            QTest::mouseClick(child<QPushButton>(input, "btn_commit"), Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return window.findChild<QWidget*>("log_widget") != nullptr; }, 5000));
            QApplication::processEvents();
            save_artefact(window.grab().toImage(), "program_window_scaling_" + scaling_name + "_log_editor.png");
            auto* editor = window.findChild<QWidget*>("log_widget");
            h["log editor label"] = text_height(label_with_text(editor, "Station:"));
            h["log editor button"] = text_height(button_with_text(editor, "Save Log"));
            h["log editor title"] = text_height(child(editor, "title_label"));
            h["log editor location button"] = text_height(button_with_text(editor, "Click to select"));

            // Works out the point at each call, so it still hits the image if the view has moved
            // since. The frequency must have a place in the view, or the ASSERT ends the lambda
            // without a click.
            const auto open_context_menu = [&] {
                const auto x = window.conv_frequency_to_x(700.0);
                ASSERT_TRUE(x);
                // The middle of the image's height: an image at 20 that is 400 high gives 220.
                const double y =
                    window.analysis_view().image_position().y + window.analysis_view().image_size().height / 2.0;
                QTest::mouseClick(image_area(window), Qt::RightButton, {}, at_view(window, *x, y));
            };
            in_popup(window, "context_menu", open_context_menu, [&](QWidget* popup) {
                h["context menu entry"] = text_height(button_with_text(popup, "High resolution carrier view"));
            });
            in_popup(window, "carrier_view_dialog",
                     [&] {
                         // Two popups in a row: the context menu is on top when its entry is
                         // looked up, and the dialog is on top when in_popup looks afterwards.
                         open_context_menu();
                         QTest::mouseClick(button_with_text(window.popups().topmost(), "High resolution carrier view"),
                                           Qt::LeftButton);
                     },
                     [&](QWidget* popup) {
                         h["carrier view dialog button"] = text_height(child(popup, "button_generate_foreground"));
                         // As many pixels wide at every density: its text must fit.
                         pixel_sized["carrier view time field"] = text_height(child(popup, "edit_start_time"));
                     });
        });
        return h;
    }

    std::string scaling_name;
    // The texts of the widgets whose size is given in pixels at every density.
    Heights pixel_sized;
};

TEST_F(ProgramWindowScaling, EveryTextIsTwiceAsHighAtScalingTwo) {
    const Heights at_1 = measure_window("1.0");
    // A copy, because the second run writes its heights into the same field under the same names.
    const Heights pixel_sized_at_1 = pixel_sized;
    const Heights at_2 = measure_window("2.0");
    // Checked first, as a run that broke off early has fewer entries and at() throws for a missing
    // name.
    ASSERT_EQ(at_1.size(), at_2.size());
    for (const auto& [name, height] : at_1) {
        SCOPED_TRACE(name);
        // Four rows or fewer count as no text. This also keeps a height of 0 out of the division
        // below, and `continue` lets the remaining texts be checked.
        if (height <= 4) {
            ADD_FAILURE() << "no text found";
            continue;
        }
        // Without the cast, whole-number division would turn 19 / 10 into 1. The bounds leave room
        // for rounding to whole pixel rows: a text 10 pixels high at scaling 1 may be 17 to 23
        // high at scaling 2.
        const double ratio = static_cast<double>(at_2.at(name)) / height;
        EXPECT_GE(ratio, 1.7) << height << " px at scaling 1, " << at_2.at(name) << " px at scaling 2";
        EXPECT_LE(ratio, 2.3) << height << " px at scaling 1, " << at_2.at(name) << " px at scaling 2";
    }
    ASSERT_EQ(pixel_sized_at_1.size(), pixel_sized.size());
    for (const auto& [name, height] : pixel_sized_at_1) {
        SCOPED_TRACE(name);
        EXPECT_GT(height, 4) << "no text found";
        // Here the height must stay the same instead of doubling, give or take a pixel: 12 at
        // scaling 1 allows 11 to 13 at scaling 2.
        EXPECT_NEAR(pixel_sized.at(name), height, 1) << "the text no longer fits the editor's pixels";
    }
}

}  // namespace
}  // namespace brellix::app
