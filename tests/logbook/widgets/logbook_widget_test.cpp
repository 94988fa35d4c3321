// The logbook panel and the Find in Logbook dialog on the offscreen platform:
// what they show, how clicks reach the model, and grabbed pictures.
#include "logbook/widgets/logbook_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "logbook/widgets/log_row_list.h"
#include "logbook/widgets/logbook_search_dialog.h"
#include "logbook_test_logs.h"
#include "platform/osapi_directories.h"
#include "platform/osapi_fontname.h"
#include "support/fake_scheduler.h"
#include "support/test_dialog_host.h"
#include "view/widgets/font_files.h"
#include "view/widgets/popup_stack.h"

namespace brellix {
namespace {

using test::make_log;

// Writes each call down as text in the order it arrives, with the station naming the log, so a
// test can compare both the calls and their order.
struct RecordingHost : LogbookPanelHost {
    void show_log_widget(const LogEntryPtr& log) override { calls.push_back("show_log_widget " + log->station.text()); }
    void show_logbook_dialog() override { calls.push_back("show_logbook_dialog"); }
    void on_add_log() override { calls.push_back("on_add_log"); }
    void set_player(const LogEntryPtr& log) override { calls.push_back("set_player " + log->station.text()); }
    std::vector<std::string> calls;
};

// Notes the full path of the clip instead of starting a player or a file manager.
struct RecordingOpener : ClipOpener {
    void open(const std::filesystem::path& clip) override { calls.push_back("open " + clip.string()); }
    void show_in_file_manager(const std::filesystem::path& clip) override { calls.push_back("show " + clip.string()); }
    std::vector<std::string> calls;
};

void save_artefact(QWidget& widget, const QString& name) {
    QDir().mkpath(BRELLIX_TEST_OUTPUT_DIR);
    // A picture that cannot be written fails the test but lets its remaining checks run.
    EXPECT_TRUE(widget.grab().save(QString(BRELLIX_TEST_OUTPUT_DIR) + "/" + name));
}

QPushButton* button(QWidget& parent, const char* id) { return parent.findChild<QPushButton*>(id); }

// The point in the middle of a row's text, or of its "[rec]" column.
QPoint row_point(LogRowList& list, std::size_t row, bool recording_column = false) {
    // Rows start row_pitch() apart, while half of row_height() leads to the middle of the text;
    // row 2 is therefore clicked at 2 * pitch + height / 2. This holds for a list that is not
    // scrolled.
    const int y = static_cast<int>(row) * list.row_pitch() + list.row_height() / 2;
    return QPoint(recording_column ? list.widget()->width() - 20 : 40, y);
}

// Three logs on 1395 kHz, from newest to oldest: a full one with a recording, one with little more
// than a remark, and a bare one from the year before. The tests address them as rows 0, 1 and 2.
class LogbookPanelWidget : public ::testing::Test {
protected:
    LogbookPanelWidget() {
        auto first = book.add(make_log(1395, utc_time(2024, 3, 5, 21, 30), "R Tirana", "ALB"));
        first->frequency_khz_exact = "1395.012";
        first->sinpo = "34443";
        first->details = "ID at 2130";
        first->language = "Albanian";
        first->snr = "18";
        first->recording = "tirana.wav";
        book.add(make_log(1395, utc_time(2024, 3, 4, 20, 0), "Radio Österreich", "AUT"))->details2 = "weak";
        book.add(make_log(1395, utc_time(2023, 1, 1, 0, 0), "Long ago", "HOL"));
        // The function gives the folder for clips, which the panel joins with the log's recording,
        // so "tirana.wav" is opened as /clips/tirana.wav.
        panel = std::make_unique<LogbookWidget>(host, book.access(), opener, [] { return std::filesystem::path("/clips"); });
        panel->resize(900, 250);
        panel->show();
    }

    test::TestLogbook book;
    RecordingHost host;
    RecordingOpener opener;
    // Declared last and so destroyed first, while the logbook, host and opener it was given still
    // exist.
    std::unique_ptr<LogbookWidget> panel;
};

TEST_F(LogbookPanelWidget, ShowsTheRowsOfTheTunedFrequencyWithTheSpanHighlighted) {
    // With no row selected there is no log for these buttons to act on.
    EXPECT_FALSE(button(*panel, "btn_view_edit_log")->isEnabled());
    EXPECT_FALSE(button(*panel, "btn_set_player")->isEnabled());
    EXPECT_FALSE(button(*panel, "btn_recording_play")->isEnabled());
    // The span covers the logs of 4 and 5 March 2024. The one from 2023 lies outside it but is
    // still listed, only without the highlight.
    panel->on_frequency_changed(1395, utc_time(2024, 3, 4, 0, 0), utc_time(2024, 3, 6, 0, 0));
    const std::vector<LogRowView>& rows = panel->list()->rows();
    ASSERT_EQ(rows.size(), 3u);
    // Station names are padded to the longest one: "R Tirana" has 8 characters and gets 8 blanks
    // to match the 16 of "Radio Österreich", then 2 blanks as the gap. The Ö takes two bytes in
    // UTF-8 but must count as one character, or the dates would not line up.
    EXPECT_EQ(rows[0].text.toStdString(),
              "  1395.012   ALB  R Tirana          2024-Mar-05 21:30  34443  ID at 2130, Albanian, 18dB");
    // The missing SINPO code still takes its 5 places, so 2 + 5 + 2 = 9 blanks stand between the
    // time and "weak", and the remarks stay in one column.
    EXPECT_EQ(rows[1].text.toStdString(),
              "  1395       AUT  Radio Österreich  2024-Mar-04 20:00         weak");
    EXPECT_EQ(rows[0].right_text, "[rec]");
    EXPECT_EQ(rows[1].right_text, "");
    EXPECT_EQ(rows[0].text_color, QColor(255, 255, 0));
    EXPECT_EQ(rows[1].text_color, QColor(255, 255, 0));
    EXPECT_EQ(rows[2].text_color, QColor(Qt::white));

    QTest::mouseClick(panel->list()->widget(), Qt::LeftButton, {}, row_point(*panel->list(), 0));
    EXPECT_TRUE(panel->list()->rows()[0].selected);
    EXPECT_TRUE(button(*panel, "btn_view_edit_log")->isEnabled());
    EXPECT_TRUE(button(*panel, "btn_set_player")->isEnabled());
    EXPECT_TRUE(button(*panel, "btn_recording_play")->isEnabled());
    EXPECT_TRUE(button(*panel, "btn_recording_show")->isEnabled());
    save_artefact(*panel, "logbook_panel.png");

    // The selected row's band is the lighter grey; the highlighted text is yellow.
    const QImage picture = panel->list()->widget()->grab().toImage();
    // The sample lies just past row_height(), in the middle of the width, so the band of the
    // selected row has to reach beyond the height of its text.
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, panel->list()->row_height() + 1), QColor(60, 60, 60));
    // The edges of letters are blended with the background, so one clearly yellow pixel is enough.
    // The low blue limit is what tells yellow from white, as both have a high red value.
    bool yellow = false;
    for (int x = 0; x < picture.width() && !yellow; ++x)
        for (int y = 0; y < panel->list()->row_height() && !yellow; ++y)
            yellow = picture.pixelColor(x, y).red() > 200 && picture.pixelColor(x, y).blue() < 80;
    EXPECT_TRUE(yellow);

    // Moving the selection to the bare log must switch buttons off again, not just leave them as
    // the first row set them.
    QTest::mouseClick(panel->list()->widget(), Qt::LeftButton, {}, row_point(*panel->list(), 2));
    EXPECT_FALSE(panel->list()->rows()[0].selected);
    EXPECT_FALSE(button(*panel, "btn_set_player")->isEnabled());
    EXPECT_FALSE(button(*panel, "btn_recording_play")->isEnabled());
}

TEST_F(LogbookPanelWidget, DoubleClicksOpenTheLogOrPlayItsClip) {
    panel->on_frequency_changed(1395, utc_time(2024, 3, 4, 0, 0), utc_time(2024, 3, 6, 0, 0));
    LogRowList& list = *panel->list();
    QTest::mouseDClick(list.widget(), Qt::LeftButton, {}, row_point(list, 0, true));
    // The same spot as in the row above, but this log has no recording, so the double click falls
    // back to opening the log.
    QTest::mouseDClick(list.widget(), Qt::LeftButton, {}, row_point(list, 1, true));
    QTest::mouseDClick(list.widget(), Qt::LeftButton, {}, row_point(list, 2));
    EXPECT_EQ(opener.calls, std::vector<std::string>{"open /clips/tirana.wav"});
    EXPECT_EQ(host.calls, (std::vector<std::string>{"show_log_widget Radio Österreich", "show_log_widget Long ago"}));
    // The button is off for this log, and a disabled button ignores clicks, so it is enabled by
    // hand. The click then shows which log is passed on: the one selected by the last double
    // click.
    button(*panel, "btn_set_player")->setEnabled(true);
    QTest::mouseClick(button(*panel, "btn_set_player"), Qt::LeftButton);
    EXPECT_EQ(host.calls.back(), "set_player Long ago");
}

class RecordingSearchHost : public LogbookSearchHost {
public:
    void message(const std::string& title, const std::string& text) override { messages.push_back(title + ": " + text); }
    std::vector<std::string> messages;
};

// Stands in for the selection windows and answers before the call returns, so a test can check the
// result straight after the click. The language picker never calls back, as if nothing had been
// chosen.
struct NoPickers : LogbookPickers {
    void pick_country(nlohmann::ordered_json&, std::function<void(const std::string&, const std::string&)> select) override {
        select("Germany", "D");
    }
    void pick_language(nlohmann::ordered_json&, std::function<void(const std::string&, const std::string&)>) override {}
    void ask_text(const TextInput&, std::function<void(std::optional<std::string>)> done) override { done("Europe"); }
};

// The panel's rows at every list width from 250 to 900 px, beside logs in
// scripts of other widths: every row's date at one place, whole wherever it
// fits beside the station's ellipsis, the station narrowed no more than the
// date needs, and nothing past the list's edge, where "[rec]" stays whole.
TEST(LogbookPanelWidths, TheDateStaysWholeAndInLineAtEveryListWidth) {
    // The names mix long and short text, right-to-left script and wide characters, which do not
    // all take the same width per character even in a fixed font.
    const std::string stations[] = {"Radio Nacional de Espana Madrid, Radio Exterior, Onda Media, Arganda del Rey",
                                    std::string(40, 'R'), "\u05e7\u05d5\u05dc \u05d9\u05e9\u05e8\u05d0\u05dc 17",
                                    "Radio Sawa \u0631\u0627\u062f\u064a\u0648 \u0633\u0648\u0627 #111",
                                    "\u4e2d\u592e\u4eba\u6c11\u5e7f\u64ad\u7535\u53f0", "Short"};
    test::TestLogbook book;
    for (const std::string& station : stations) {
        auto log = book.add(make_log(1395, utc_time(2024, 3, 5, 21, 30), station, "E"));
        log->sinpo = "35433";
        log->details = "ID at the top of the hour";
        log->recording = "clip.wav";
    }
    RecordingHost host;
    RecordingOpener opener;
    LogbookWidget panel(host, book.access(), opener, [] { return std::filesystem::path("/clips"); });
    // Wide enough to lay the rows out in full first, which gives the date's natural place to
    // compare the narrow widths with.
    panel.resize(3000, 250);
    panel.show();
    panel.on_frequency_changed(1395, std::nullopt, std::nullopt);
    // Lets the pending layout events run, as the list has its final width only after them.
    QApplication::processEvents();
    LogRowList& list = *panel.list();
    ASSERT_EQ(list.rows().size(), std::size(stations));
    constexpr int kRecordingColumn = 50;  // px at density 1
    // Everything in the panel's width that is not row text: what surrounds the list plus the
    // recording column. Resizing the panel to width + beside_list therefore leaves exactly `width`
    // pixels for the text.
    const int beside_list = panel.width() - list.widget()->width() + kRecordingColumn;
    // Piece 3 of a row is its date; at() throws if the row has fewer pieces.
    const qreal natural_date_left = list.shown_pieces(0).at(3).x;

    // Must be the font the list draws with, or the widths worked out from it say nothing about the
    // rows.
    const QFontMetricsF metrics(font_from_file(get_fixed_font_name(), 13, true));
    const QString date = "2024-Mar-05 21:30";
    const qreal blank = metrics.horizontalAdvance(' ');
    const qreal ellipsis = metrics.horizontalAdvance(QChar(0x2026));
    // The text after the date may be cut, so the date needs room for the list's own ellipsis
    // behind it as well.
    const qreal after_date = metrics.horizontalAdvance(date) + ellipsis;
    // Frequency, country and their gaps; the station's ellipsis alone; its gap.
    const qreal room_for_date = 18 * blank + std::max(blank, ellipsis) + 2 * blank + after_date;
    for (int width = 250; width <= 900; ++width) {
        panel.resize(width + beside_list, 250);
        QApplication::processEvents();
        // Checks the sum behind beside_list at each step; if it were off, the limits below would
        // be compared with the wrong width.
        ASSERT_EQ(list.widget()->width(), width + kRecordingColumn);
        const qreal date_left = list.shown_pieces(0).at(3).x;
        for (std::size_t row = 0; row < list.rows().size(); ++row) {
            SCOPED_TRACE(std::to_string(width) + " px, row " + std::to_string(row));
            const std::vector<LogRowPiece> shown = list.shown_pieces(row);
            // Guards the access to shown[3] below.
            ASSERT_GE(shown.size(), 4u);
            EXPECT_EQ(shown[3].x, date_left);
            if (width >= room_for_date) {
                EXPECT_EQ(shown[3].text, date) << list.shown_text(row).toStdString();
            }
            if (date_left < natural_date_left) {
                // Once the date has moved left of its natural place, one blank further right must
                // already be too far. This catches a station column cut shorter than the date
                // requires.
                EXPECT_GT(date_left + blank + after_date, width) << list.shown_text(row).toStdString();
            }
            // The right edge of the last piece is measured against the text width alone, so it
            // cannot run into the "[rec]" column.
            EXPECT_LE(shown.back().x + metrics.horizontalAdvance(shown.back().text), width);
            EXPECT_EQ(list.shown_right_text(row), "[rec]");
        }
    }
}

TEST(LogbookSearchWidget, SearchesFromTheFieldsAndKeepsPresets) {
    test::TestLogbook book;
    book.add(make_log(6070, utc_time(2024, 1, 1, 10, 0), "Radio Alpha", "D"))->details = "pips";
    book.add(make_log(6070, utc_time(2024, 1, 2, 10, 0), "Radio Beta", "G"));
    RecordingSearchHost host;
    NoPickers pickers;
    test::FakeScheduler scheduler;
    // The dialog writes its fields and presets back into this object, which the checks further
    // down read.
    nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
    nlohmann::ordered_json lru = nlohmann::ordered_json::array();
    QWidget window;
    window.resize(1200, 900);
    PopupStack popups(&window);
    window.show();
    LogbookSearchDialog* dialog = nullptr;
    {
        auto* content = new LogbookSearchDialog(host, pickers, scheduler, parameters, lru, [&] { return book.access(); });
        PopupOptions options;
        options.title = "Find in Logbook";
        options.size = QSize(1050, 750);
        options.auto_dismiss = false;
        Popup* popup = popups.open(content, options);
        // Set only after opening, because the callback needs the popup that open() returns. The
        // pointer is captured by value, as the local variable ends with this block.
        content->set_on_close([&popups, popup] { popups.dismiss(popup); });
        dialog = content;
    }
    // The blanks around the number must be gone after the search, and the small "d" below must
    // come back as "D".
    QTest::keyClicks(dialog->input(SearchField::Frequencies), " 6070 ");
    QTest::keyClicks(dialog->input(SearchField::Countries), "d");
    // Return in one field searches with all of them: both logs are on 6070 kHz, and only the
    // country leaves Radio Beta out.
    QTest::keyClick(dialog->input(SearchField::Countries), Qt::Key_Return);
    ASSERT_EQ(dialog->results()->rows().size(), 1u);
    EXPECT_EQ(dialog->results()->rows()[0].text.toStdString(),
              "2024-Jan-01 10:00   6070      D         Radio Alpha - pips");
    EXPECT_EQ(dialog->input(SearchField::Frequencies)->text(), "6070");
    EXPECT_EQ(dialog->input(SearchField::Countries)->text(), "D");
    EXPECT_EQ(parameters["countries"], "D");

    // These buttons are found by caption, and the first match wins; for "..." the test relies on
    // that being the one beside the countries.
    const auto captioned = [dialog](const QString& caption) {
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text() == caption) return b;
        // The cast gives both return statements the same type, without which the lambda's return
        // type could not be deduced.
        return static_cast<QPushButton*>(nullptr);
    };
    // "..." adds the picked country; a preset stores the fields under its name.
    dialog->input(SearchField::Countries)->clear();
    QTest::keyClicks(dialog->input(SearchField::Countries), "g");
    // The picker answers with "D" at once, which is added after the typed "g" with a comma.
    QTest::mouseClick(captioned("..."), Qt::LeftButton);
    EXPECT_EQ(dialog->input(SearchField::Countries)->text(), "G,D");
    // Saving takes two clicks: this one leaves the preset buttons checked, and the next one picks
    // the preset to store under the name given by ask_text. Afterwards the button is unchecked
    // again.
    QTest::mouseClick(captioned("Save Preset"), Qt::LeftButton);
    QPushButton* preset3 = dialog->findChild<QPushButton*>("btn_pres3");
    EXPECT_TRUE(preset3->isChecked());
    QTest::mouseClick(preset3, Qt::LeftButton);
    EXPECT_EQ(preset3->text(), "Europe");
    // Names are kept in an array counted from 0, but the stored fields have keys counted from 1,
    // so the third preset is presets[2] and "countries3".
    EXPECT_EQ(parameters["presets"][2], "Europe");
    EXPECT_EQ(parameters["countries3"], "G,D");
    EXPECT_FALSE(preset3->isChecked());
    save_artefact(window, "find_in_logbook.png");

    // Closing goes through the callback set above, which dismisses the popup; the dialog pointer
    // is not used after this.
    QTest::mouseClick(captioned("Close"), Qt::LeftButton);
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(host.messages.empty());
}

TEST(LogbookSearchWidget, OpensThroughTheDialogHostWithItsMessagesInTheWindowsBoxes) {
    test::TempDir home;
    // Points the user folder at an empty temporary one before the container is reset, so that the
    // dialog finds a logbook without logs instead of the user's own.
    set_user_folder_environment_for_testing(UserFolderEnvironment{home.path().string(), "Linux"});
    reset_logbook_container_for_testing();
    test::TestDialogHost host;
    NoPickers pickers;
    nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
    nlohmann::ordered_json lru = nlohmann::ordered_json::array();
    DialogPopup popup = show_logbook_dialog(host, pickers, parameters, lru);
    // Stops here if no popup opened, since the lines below reach through it to the dialog.
    ASSERT_TRUE(popup.is_open());
    auto* dialog = static_cast<LogbookSearchDialog*>(popup.popup()->content());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(popup.popup()->size(), QSize(1050, 750));
    QTest::keyClicks(dialog->input(SearchField::Frequencies), "abc");
    QTest::keyClick(dialog->input(SearchField::Frequencies), Qt::Key_Return);
    // The message quotes the input in capitals, so the text is converted before it is checked.
    EXPECT_EQ(host.messages, (std::vector<std::pair<std::string, std::string>>{
                                 {"Invalid Input", "Invalid frequency range \"ABC\""}}));
    // An empty logbook: nothing is found and nothing is said.
    dialog->input(SearchField::Frequencies)->setText("6070");
    // QLineEdit::setText does not emit textEdited as typing does, so the model is given the same
    // value directly.
    dialog->model().set_input(SearchField::Frequencies, "6070");
    QTest::keyClick(dialog->input(SearchField::Frequencies), Qt::Key_Return);
    EXPECT_TRUE(dialog->results()->rows().empty());
    // Gives work still waiting on the fake clock the chance to run while the dialog exists.
    host.clock().advance(std::chrono::milliseconds(500));
    popup.close();
    EXPECT_FALSE(popup.is_open());
    // The container and the user folder setting are shared by the whole process, so both are put
    // back for the tests that follow. The container goes first, while the temporary folder is
    // still set and present.
    reset_logbook_container_for_testing();
    set_user_folder_environment_for_testing(std::nullopt);
}

}  // namespace
}  // namespace brellix
