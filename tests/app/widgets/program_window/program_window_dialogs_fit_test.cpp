// Every dialog, popup and menu of the window as the program makes it, at the
// scalings 1 and 2 on the window size of a first start, each opened the way a user
// opens it (a button, a menu entry, a key): every control lies within what the
// popup shows or in a part of it that scrolls, no control covers another, and
// every label and button has room for its text in its own font. The log editor,
// the logbook panel's rows and the box over a carrier view are held to the same.

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QPointer>
#include <QRegularExpression>
#include <QTextDocument>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/widgets/carrier_info_box.h"
#include "app/widgets/program_window/program_window_fixture.h"
#include "dialogs/import_dialog_model.h"
#include "logbook/logbook_container.h"
#include "logbook/logbook_test_logs.h"
#include "logbook/widgets/log_row_list.h"
#include "support/station_list_fixture.h"
#include "view/widgets/wrapped_label.h"

namespace brellix::app {
namespace {

namespace fs = std::filesystem;

std::string describe(const QWidget* widget) {
    std::string text = widget->metaObject()->className();
    if (!widget->objectName().isEmpty()) text += " " + widget->objectName().toStdString();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) text += " \"" + label->text().toStdString() + "\"";
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text += " \"" + button->text().toStdString() + "\"";
    return text;
}

// A widget's place in `area`.
QRect in_area(const QWidget* widget, const QWidget* area) { return {widget->mapTo(area, QPoint(0, 0)), widget->size()}; }

// A part of a list or view that scrolls, and may run on beyond what is in view.
bool scrolls(const QWidget* widget, const QWidget* area) {
    for (const QWidget* at = widget->parentWidget(); at != nullptr && at != area; at = at->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(at)) return true;
    return false;
}

// Where a control paints: a label its text only (its box may run under the next
// control while its text stays clear of it), anything else its whole rectangle.
QRect painted_part(const QWidget* widget, const QWidget* area) {
    const QRect whole = in_area(widget, area);
    const auto* label = qobject_cast<const QLabel*>(widget);
    if (label == nullptr) return whole;
    if (label->text().isEmpty()) return {};
    const QFontMetrics metrics(label->font());
    const QRect text = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                           metrics.size(0, label->text()).boundedTo(label->contentsRect().size()),
                                           label->contentsRect());
    return text.translated(whole.topLeft());
}

bool is_control(const QWidget* widget) {
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
           qobject_cast<const QAbstractScrollArea*>(widget);
}

// What of a widget is in view: its rectangle cut by every widget it lies in, up
// to `area`, which the window cuts in turn.
QRect visible_part(const QWidget* widget, const QWidget* area) {
    QRect visible = in_area(widget, area);
    for (const QWidget* at = widget->parentWidget(); at != nullptr && at != area; at = at->parentWidget())
        visible &= in_area(at, area);
    const QWidget* window = area->window();
    const QRect window_area = area == window ? window->rect() : QRect(area->mapFrom(window, QPoint(0, 0)), window->size());
    return visible & area->rect() & window_area;
}

// The width a label's text needs in the label's own font, and whether it has it.
// A wrapping label counts by the lines it shows.
std::optional<std::string> label_fault(const QLabel* label) {
    const QString text = label->text();
    if (text.isEmpty() || !label->pixmap().isNull()) return std::nullopt;
    const QRect room = label->contentsRect().marginsRemoved(
        QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
    const QFontMetrics metrics(label->font());
    if (const auto* wrapped = dynamic_cast<const WrappedLabel*>(label)) {
        if (wrapped->widest_line_at(label->width()) > label->width()) return "a line is wider than the label";
        if (wrapped->heightForWidth(label->width()) > label->height()) return "the lines are higher than the label";
        return std::nullopt;
    }
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setHtml(text);
        document.setDocumentMargin(0);
        if (label->wordWrap()) {
            document.setTextWidth(room.width());
            if (document.size().height() > room.height() + 1) return "the wrapped text is higher than the label";
        }
        if (document.idealWidth() > room.width() + 1) return "the text is wider than the label";
        return std::nullopt;
    }
    if (label->wordWrap()) {
        for (const QString& word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
            if (metrics.horizontalAdvance(word) > room.width()) return "a word is wider than the label";
        if (label->heightForWidth(label->width()) > label->height()) return "the wrapped text is higher than the label";
        return std::nullopt;
    }
    const QStringList lines = text.split('\n');
    for (const QString& line : lines)
        if (metrics.horizontalAdvance(line) > room.width())
            return "the text is " + std::to_string(metrics.horizontalAdvance(line)) + " px wide in a label of " +
                   std::to_string(room.width());
    if (metrics.height() * lines.size() > room.height() + 2)
        return "the text is " + std::to_string(metrics.height() * lines.size()) + " px high in a label of " +
               std::to_string(room.height());
    return std::nullopt;
}

std::optional<std::string> button_fault(const QAbstractButton* button) {
    if (button->text().isEmpty() || qobject_cast<const QCheckBox*>(button)) return std::nullopt;
    const QFontMetrics metrics(button->font());
    const int needed = metrics.horizontalAdvance(button->text());
    if (needed > button->width())
        return "the caption is " + std::to_string(needed) + " px wide on a button of " + std::to_string(button->width());
    if (metrics.height() > button->height())
        return "the caption is " + std::to_string(metrics.height()) + " px high on a button of " +
               std::to_string(button->height());
    return std::nullopt;
}

// Everything in `area` that a user could not see or read whole.
std::vector<std::string> fit_faults(const QWidget* area) {
    std::vector<std::string> faults;
    std::vector<const QWidget*> controls;
    for (const QWidget* widget : area->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(area) || !is_control(widget) || widget->size().isEmpty()) continue;
        const bool scrolling = scrolls(widget, area);
        if (!scrolling) {
            controls.push_back(widget);
            if (visible_part(widget, area) != in_area(widget, area)) faults.push_back(describe(widget) + " is cut off");
        }
        if (const auto* view = qobject_cast<const QAbstractScrollArea*>(widget)) {
            // What a part that scrolls hides, it can scroll to.
            const QScrollBar* bar = view->verticalScrollBar();
            if (bar->maximum() > bar->minimum() && view->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
                faults.push_back(describe(widget) + " hides rows without a scroll bar");
        }
        // Texts are measured wherever they stand, in a part that scrolls too.
        const auto* label = qobject_cast<const QLabel*>(widget);
        if (const auto fault = label ? label_fault(label) : std::nullopt)
            faults.push_back(describe(widget) + ": " + *fault);
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        if (const auto fault = button ? button_fault(button) : std::nullopt)
            faults.push_back(describe(widget) + ": " + *fault);
    }
    for (std::size_t i = 0; i < controls.size(); ++i)
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const QWidget* a = controls[i];
            const QWidget* b = controls[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
            if (painted_part(a, area).intersects(painted_part(b, area)))
                faults.push_back(describe(a) + " and " + describe(b) + " cover each other");
        }
    return faults;
}

struct ProgramWindowDialogsFit : ProgramWindowTest {
    // One way of opening a dialog: it answers the popup (or the floating editor) to
    // look at, which lies on top of what it opened on the way.
    struct Opener {
        std::string name;
        std::function<QWidget*(MainWindow&)> open;
        // How it closes when closing every popup does not do (a job's progress).
        std::function<void(MainWindow&)> close = nullptr;
    };

    std::string scaling_name;

    static QPushButton* button(const QWidget* parent, const char* id) {
        auto* found = parent == nullptr ? nullptr : parent->findChild<QPushButton*>(id);
        EXPECT_NE(found, nullptr) << id;
        return found;
    }
    // Presses a button and answers the popup it opened (some open a moment later).
    static QWidget* press(MainWindow& window, QAbstractButton* pressed) {
        if (pressed == nullptr) return nullptr;
        const Popup* before = window.popups().topmost();
        QTest::mouseClick(pressed, Qt::LeftButton);
        (void)QTest::qWaitFor([&] { return window.popups().topmost() != before; }, 2000);
        QApplication::processEvents();
        return window.popups().topmost();
    }
    static QWidget* press(MainWindow& window, const QWidget* parent, const char* id) {
        return press(window, button(parent, id));
    }
    static QWidget* press_text(MainWindow& window, const QWidget* parent, const QString& text) {
        QPushButton* found = parent == nullptr ? nullptr : button_with_text(parent, text);
        EXPECT_NE(found, nullptr) << text.toStdString();
        return press(window, found);
    }
    static QWidget* log_editor(const MainWindow& window) { return window.findChild<QWidget*>("log_widget"); }
    static QWidget* logbook(const MainWindow& window) { return window.findChild<QWidget*>("logbook_widget"); }

    // A new log of 700 kHz: the frequency question, then the editor.
    static QWidget* open_new_log(MainWindow& window) {
        QWidget* question = press_text(window, logbook(window), "Add new Log");
        auto* frequency = question ? question->findChild<QLineEdit*>("ti_string") : nullptr;
        if (frequency == nullptr) return nullptr;
        frequency->setText("700");
        press(window, question, "btn_commit");
        (void)QTest::qWaitFor([&] { return log_editor(window) != nullptr; }, 5000);
        QApplication::processEvents();
        return log_editor(window);
    }
    static QWidget* open_context_menu(MainWindow& window, double khz = 700.0) {
        const auto x = window.conv_frequency_to_x(khz);
        if (!x) return nullptr;
        QTest::mouseClick(image_area(window), Qt::RightButton, {}, at_view(window, *x, image_area(window)->height() / 2.0));
        (void)QTest::qWaitFor([&] { return window.popups().topmost() != nullptr; }, 2000);
        QApplication::processEvents();
        return window.popups().topmost();
    }

    std::vector<Opener> openers() {
        std::vector<Opener> all = {
            {"load", [](MainWindow& w) { return press(w, w.widgets().button_load); }},
            {"import", [](MainWindow& w) { return press(w, w.widgets().button_import); }},
            {"import_source",
             [](MainWindow& w) { return press(w, press(w, w.widgets().button_import), "button_select"); }},
            {"import_multiple_files",
             [](MainWindow& w) {
                 return press(w, press(w, press(w, w.widgets().button_import), "button_select"), "button_list");
             }},
            {"import_advanced",
             [](MainWindow& w) { return press(w, press(w, w.widgets().button_import), "button_advanced"); }},
            {"import_qth", [](MainWindow& w) { return press(w, press(w, w.widgets().button_import), "btn_qth"); }},
            {"analysis", [](MainWindow& w) { return press(w, w.widgets().button_analysis); }},
            {"more", [](MainWindow& w) { return press(w, w.widgets().button_more); }},
            {"manual_tuning", [](MainWindow& w) { return press_text(w, press(w, w.widgets().button_more), "Manual Tuning"); }},
            {"manual_tuning_by_key",
             [](MainWindow& w) {
                 QTest::keyClick(&w, Qt::Key_7);
                 QApplication::processEvents();
                 return w.popups().topmost();
             }},
            {"contrast",
             [](MainWindow& w) { return press_text(w, press(w, w.widgets().button_more), "Contrast Settings"); }},
            {"compensation",
             [](MainWindow& w) {
                 return press_text(w, press(w, w.widgets().button_more), "SDR Sampling Rate Offset Compensation");
             }},
            {"carrier_views", [](MainWindow& w) { return press(w, w.widgets().button_carrier_views); }},
            {"setup", [](MainWindow& w) { return press(w, w.widgets().button_setup); }},
            {"setup_sound_device",
             [](MainWindow& w) { return press(w, press(w, w.widgets().button_setup), "button_sounddevice"); }},
            {"setup_qth", [](MainWindow& w) { return press(w, press(w, w.widgets().button_setup), "button_qth"); }},
            {"setup_qth_view",
             [](MainWindow& w) {
                 return press(w, press(w, press(w, w.widgets().button_setup), "button_qth"), "qth_entry");
             }},
            {"setup_qth_new",
             [](MainWindow& w) {
                 return press(w, press(w, press(w, w.widgets().button_setup), "button_qth"), "qth_add");
             }},
            {"about", [](MainWindow& w) { return press(w, w.widgets().button_about); }},
            {"message_box",
             [](MainWindow& w) {
                 w.message_box("Sound device", "The sound device could not be opened (no device). "
                                               "Playback goes on without sound.");
                 QApplication::processEvents();
                 Popup* box = w.message_box_popup();
                 // Half the window's width in dp, or 921.6 dp: never the whole window.
                 if (box) {
                     EXPECT_LT(box->width(), w.width());
                 }
                 return static_cast<QWidget*>(box);
             }},
            {"loading",
             [this](MainWindow& w) {
                 // As the Load button's pick, or `brellix FILE.brx`, opens a file.
                 w.load_callback(*mode.start_file);
                 (void)QTest::qWaitFor([&] { return w.popups().topmost() != nullptr; }, 2000);
                 return static_cast<QWidget*>(w.popups().topmost());
             },
             [this](MainWindow& w) { EXPECT_TRUE(wait_loaded(w, loads + 1)); }},
            {"import_progress",
             [this](MainWindow& w) {
                 QWidget* dialog = press(w, w.widgets().button_import);
                 auto* source = dialog ? dialog->findChild<QLineEdit*>("source") : nullptr;
                 if (source == nullptr) return static_cast<QWidget*>(nullptr);
                 // A source path of its own, long at any scaling wherever the home lies:
                 // the popup's title shortens it to fit.
                 const fs::path long_source = home.path() / "recordings of the long evening on the medium wave band, "
                                                             "received at the coast and not yet sorted";
                 if (!fs::exists(long_source)) fs::create_directory_symlink(home.path() / "data", long_source);
                 source->setText(QString::fromStdString(long_source.string()));
                 press(w, dialog, "button_import");
                 // The dialog closes, and a moment later the import's progress opens.
                 (void)QTest::qWaitFor([&] { return w.popups().topmost() != nullptr; }, 2000);
                 Popup* progress = w.popups().topmost();
                 EXPECT_EQ(progress ? progress->options().title.toStdString() : "", "Importing " + long_source.string());
                 return static_cast<QWidget*>(progress);
             },
             [](MainWindow& w) {
                 Popup* progress = w.popups().topmost();
                 press(w, progress, "progress_cancel");
                 EXPECT_TRUE(QTest::qWaitFor([&] { return w.popups().topmost() != progress; }, 10000));
             }},
            {"context_menu", [](MainWindow& w) { return open_context_menu(w); }},
            {"carrier_view_dialog",
             [](MainWindow& w) { return press_text(w, open_context_menu(w), "High resolution carrier view"); }},
            // On the channel of the stored view, the dialog offers to open it as well.
            {"carrier_view_dialog_stored",
             [](MainWindow& w) {
                 QWidget* dialog = press_text(w, open_context_menu(w, 710.0), "High resolution carrier view");
                 EXPECT_NE(dialog ? dialog->findChild<QPushButton*>("button_open_existing") : nullptr, nullptr);
                 return dialog;
             }},
            {"find_in_logbook", [](MainWindow& w) { return press_text(w, logbook(w), "Find in Logs"); }},
            {"find_in_logbook_country",
             [](MainWindow& w) { return press_text(w, press_text(w, logbook(w), "Find in Logs"), "..."); }},
            {"new_log_frequency", [](MainWindow& w) { return press_text(w, logbook(w), "Add new Log"); }},
            {"log_editor", [](MainWindow& w) { return open_new_log(w); }},
            {"log_editor_language",
             [](MainWindow& w) {
                 QWidget* editor = open_new_log(w);
                 const auto pickers = editor ? editor->findChildren<QPushButton*>() : QList<QPushButton*>();
                 for (QPushButton* picker : pickers)
                     if (picker->text() == "...") return press(w, picker);  // the first is the language's
                 return static_cast<QWidget*>(nullptr);
             }},
            {"log_editor_country",
             [](MainWindow& w) {
                 QWidget* editor = open_new_log(w);
                 QPushButton* last = nullptr;
                 for (QPushButton* picker : editor ? editor->findChildren<QPushButton*>() : QList<QPushButton*>())
                     if (picker->text() == "...") last = picker;
                 return press(w, last);
             }},
            {"log_editor_qth", [](MainWindow& w) { return press(w, open_new_log(w), "btn_rxqth"); }},
            {"log_editor_recording", [](MainWindow& w) { return press_text(w, open_new_log(w), "Select"); }},
            // The box over a carrier view, with the read-out of the pointer over the view.
            {"carrier_view_box",
             [](MainWindow& w) {
                 open_stored_carrier_view(w, "710");
                 const AnalysisView& view = w.analysis_view();
                 QTest::mouseMove(image_area(w), at_view(w, view.image_position().x + view.image_size().width / 2.0,
                                                         view.image_position().y + view.image_size().height / 2.0));
                 QApplication::processEvents();
                 return w.widgets().carrierview_floater;
             },
             [](MainWindow& w) {
                 auto* box = w.widgets().carrierview_floater->findChild<CarrierInfoBox*>();
                 ASSERT_NE(box, nullptr);
                 QTest::mouseClick(box->close_button(), Qt::LeftButton);
                 EXPECT_FALSE(w.analysis_view().carrier_view_open());
             }},
        };
        // Every method's Configure dialog, as the import dialog lists the methods.
        const auto& rows = dialogs::import_method_rows();
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const std::string id = "method_config_" + std::to_string(row + 1);
            all.push_back({"configure_" + std::string(rows[row].method), [id](MainWindow& w) {
                               return press(w, press(w, w.widgets().button_import), id.c_str());
                           }});
        }
        return all;
    }

    // Closes every popup, a message box by its button (its queue waits for that),
    // and the log editor.
    static void close_popups(MainWindow& window) {
        for (int i = 0; i < 20 && !window.popups().empty(); ++i) {
            Popup* top = window.popups().topmost();
            if (top == window.message_box_popup())
                QTest::mouseClick(button(top, "message_box_button1"), Qt::LeftButton);
            else
                window.popups().dismiss(top);
            QApplication::processEvents();
        }
    }
    static void close_all(MainWindow& window) {
        close_popups(window);
        if (QWidget* editor = log_editor(window)) QTest::mouseClick(button(editor, "btn_discard"), Qt::LeftButton);
        close_popups(window);
        (void)QTest::qWaitFor([&] { return window.popups().empty() && log_editor(window) == nullptr; }, 5000);
    }

    void check(MainWindow& window, const Opener& opener) {
        SCOPED_TRACE(opener.name);
        QPointer<QWidget> shown = opener.open(window);
        ASSERT_NE(shown, nullptr) << "nothing opened";
        QApplication::processEvents();
        ASSERT_NE(shown, nullptr) << "it closed by itself";
        save_artefact(window.grab().toImage(),
                      "program_window_dialogs_fit_" + scaling_name + "_" + opener.name + ".png");
        EXPECT_TRUE(window.rect().contains(QRect(shown->mapTo(&window, QPoint(0, 0)), shown->size())))
            << "it is " << shown->width() << " x " << shown->height() << " in a window of " << window.width() << " x "
            << window.height();
        for (const std::string& fault : fit_faults(shown)) ADD_FAILURE() << fault;
        if (opener.close) opener.close(window);
        close_all(window);
        ASSERT_TRUE(window.popups().empty() && log_editor(window) == nullptr) << "it did not close";
    }

    // The logbook panel's rows: the date stays in view beside a long station name,
    // "[rec]" whole beside it.
    static void check_log_rows(const MainWindow& window) {
        auto* rows = logbook(window) ? logbook(window)->findChild<LogRowList*>() : nullptr;
        ASSERT_NE(rows, nullptr);
        ASSERT_EQ(rows->rows().size(), 2u);
        for (std::size_t row = 0; row < 2; ++row) {
            SCOPED_TRACE(row);
            EXPECT_TRUE(rows->shown_text(row).contains(row == 0 ? "2024-Mar-01 21:00" : "2024-Mar-01 20:00"))
                << rows->shown_text(row).toStdString();
        }
        EXPECT_EQ(rows->shown_right_text(0), "[rec]");
    }

    void check_window(const std::string& scaling) {
        scaling_name = scaling == "1.0" ? "1" : "2";
        set_scaling(scaling);
        // The size a first start stores.
        ASSERT_TRUE(preferences->update("win_size", {1200, 800}));
        mode.start_file = three_hour_data_file(800).string();
        // A stored carrier view of another channel than the one the image's menu is
        // mostly opened on, whose configuration dialog then offers no stored view.
        store_carrier_view(*mode.start_file, 710, utc_time(2024, 3, 1, 20, 30), 100);
        fs::copy_file(test::station_list_fixture(), get_turtle_path(), fs::copy_options::overwrite_existing);
        {
            // A long station name with a recording, and a short one listed below it.
            LogbookContainer logbook(get_logbook_path(), get_logbook_path(true));
            LogEntryPtr recorded =
                test::make_log(700, utc_time(2024, 3, 1, 21, 0), "Radio Nacional de Espana Madrid", "E");
            recorded->recording = "0700kHz__20240301_210000.wav";
            ASSERT_TRUE(logbook.add_log_entry(recorded).ok());
            ASSERT_TRUE(logbook.add_log_entry(test::make_log(700, utc_time(2024, 3, 1, 20, 0), "Short", "G")).ok());
        }
        loads = 0;
        run([&](MainWindow& window) {
            ASSERT_TRUE(wait_loaded(window, 1));
            window.restart_player(700, utc_time(2024, 3, 1, 20, 30));
            const MainLayout& l = window.widgets();
            if (!window.findChild<QWidget*>("database_widget")) QTest::mouseClick(l.button_database, Qt::LeftButton);
            if (!logbook(window)) QTest::mouseClick(l.button_logbook, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] {
                auto* database = window.findChild<QWidget*>("database_widget");
                return database && logbook(window) && database->isVisible() && logbook(window)->isVisible();
            }, 5000));
            ASSERT_TRUE(wait_for_pieces(window));
            save_artefact(window.grab().toImage(), "program_window_dialogs_fit_" + scaling_name + "_panels.png");
            check_log_rows(window);
            for (const Opener& opener : openers()) check(window, opener);
        });
    }
};

TEST_F(ProgramWindowDialogsFit, EveryDialogFitsAtScalingOne) { check_window("1.0"); }

TEST_F(ProgramWindowDialogsFit, EveryDialogFitsAtScalingTwo) { check_window("2.0"); }

}  // namespace
}  // namespace brellix::app
