/*
 * Exercises the searchable picker, first with a short country table and then with the program's
 * own country and language tables. A choice goes to the callback while the popup is still open,
 * and the popup closes after that; the fixture notes both facts for each call. The picker also
 * updates the caller's list of recent codes, which supplies the first group of entries. Focus
 * changes run on the host's clock, so tests step it by exact amounts.
 */
#include "dialogs/widgets/picker_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>

#include "../picker_fixtures.h"
#include "chooser_widgets_fixture.h"
#include "stations/country_container.h"
#include "stations/language_container.h"
#include "support/test_dialog_host.h"
#include "view/widgets/focus_keeper.h"

namespace brellix::dialogs {
namespace {

using namespace std::chrono_literals;

// One call of the picker's callback. popup_open is taken during the call, since the popup is gone
// by the time the click returns.
struct Heard {
    std::string command;
    PickerChoice choice;
    bool popup_open = false;
};

struct PickerDialogTest : ::testing::Test {
    brellix::test::TestDialogHost host;
    // The picker writes into this list when an entry is chosen. Starting with G puts the United
    // Kingdom among the recent entries as well as in its own group.
    std::vector<std::string> recent = {"G"};
    std::vector<Heard> heard;

    PickerDialog* open_countries() {
        auto table = std::make_shared<const PickerTable>(PickerTable::countries(
            stations::CountryContainer::parse(test::kCountryExcerpt, "itu.csv").value()));
        return show_picker(host, table, PickerGrouping::Continents, callback(), recent);
    }
    PickerCallback callback() {
        return [this](const std::string& command, const PickerChoice& choice) {
            heard.push_back({command, choice, !host.popups().empty()});
        };
    }
    // Finds an entry by its full caption, such as "Spain (E)", and returns null if there is none.
    // A country shown in two groups yields the first button found, and either one stands for the
    // same choice.
    QPushButton* entry(PickerDialog* dialog, const QString& text) {
        for (auto* button : dialog->findChildren<QPushButton*>("picker_entry"))
            if (button->text() == text) return button;
        return nullptr;
    }
};

TEST_F(PickerDialogTest, AnEntryIsChosenWhileThePopupIsOpenThenItCloses) {
    PickerDialog* dialog = open_countries();
    EXPECT_EQ(host.popups().topmost()->size(), QSize(880, 580));
    EXPECT_EQ(host.popups().topmost()->options().title, "Select Country");
    auto headings = dialog->findChildren<QLabel*>("picker_heading");
    ASSERT_EQ(headings.size(), 6);
    EXPECT_EQ(headings[0]->text(), "Least Recent");
    test::grab_topmost(host.popups(), "country_picker");
    QTest::mouseClick(entry(dialog, "Spain (E)"), Qt::LeftButton);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].command, "select");
    EXPECT_EQ(heard[0].choice, (PickerChoice{"Spain", "E"}));
    EXPECT_TRUE(heard[0].popup_open);
    EXPECT_TRUE(host.popups().empty());
    // The code just chosen goes to the front and the older G moves behind it.
    EXPECT_EQ(recent, (std::vector<std::string>{"E", "G"}));
}

TEST_F(PickerDialogTest, EnterTakesASingleMatchOrHandsTheFocusBack) {
    // A widget has the keyboard focus in Qt only while its window is active, so without this the
    // hasFocus checks below could not succeed.
    host.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window()));
    PickerDialog* dialog = open_countries();
    host.clock().advance(50ms);
    EXPECT_TRUE(dialog->search_line()->hasFocus());
    // Several countries still match, so Enter must choose nothing and keep the picker open.
    QTest::keyClicks(dialog->search_line(), "United");
    EXPECT_EQ(dialog->findChildren<QPushButton*>("picker_entry").size(), 4);  // United Kingdom twice
    QTest::keyClick(dialog->search_line(), Qt::Key_Return);
    EXPECT_TRUE(heard.empty());
    // The focus comes back to the search line 0.2 s later.
    dialog->findChild<QPushButton*>("btn_close")->setFocus();
    // The two steps pin the delay exactly: at 199 ms the focus is still away, and at 200 ms it has
    // returned.
    host.clock().advance(199ms);
    EXPECT_FALSE(dialog->search_line()->hasFocus());
    host.clock().advance(1ms);
    EXPECT_TRUE(dialog->search_line()->hasFocus());
    // The search text is now "United k". It leaves the United Kingdom alone in spite of the small
    // k, and Enter takes it.
    QTest::keyClicks(dialog->search_line(), " k");
    QTest::keyClick(dialog->search_line(), Qt::Key_Return);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].choice, (PickerChoice{"United Kingdom", "G"}));
    EXPECT_TRUE(host.popups().empty());
}

TEST_F(PickerDialogTest, CloseCallsNothingAndKeepsTheRecentList) {
    PickerDialog* dialog = open_countries();
    QTest::mouseClick(dialog->findChild<QPushButton*>("btn_close"), Qt::LeftButton);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(recent, std::vector<std::string>{"G"});
    EXPECT_TRUE(host.popups().empty());
    host.clock().advance(1s);  // no focus step outlives the picker
    // Nothing may be left waiting on the clock, since a late focus step would reach for a search
    // line that no longer exists.
    EXPECT_EQ(host.clock().pending(), 0u);
}

TEST_F(PickerDialogTest, TheProgramsTablesOpenBothPickers) {
    // The tables are reset so that this test does not lean on what an earlier test in the same
    // process had loaded.
    stations::reset_country_table_for_testing();
    stations::reset_language_table_for_testing();
    std::vector<std::string> languages = {"ger"};
    PickerDialog* language = show_language_picker(host, callback(), languages);
    // On failure the host's first message is printed, so a table that cannot be opened reports its
    // reason and not just a null pointer.
    ASSERT_NE(language, nullptr) << (host.messages.empty() ? "" : host.messages[0].second);
    EXPECT_EQ(host.popups().topmost()->options().title, "Select Language");
    auto headings = language->findChildren<QLabel*>("picker_heading");
    // Languages are not split by continent: there is one group of recent entries and one with the
    // whole list.
    ASSERT_EQ(headings.size(), 2);
    EXPECT_EQ(headings[1]->text(), "All Languages");
    ASSERT_NE(entry(language, "German (ger)"), nullptr);
    test::grab_topmost(host.popups(), "language_picker");
    QTest::mouseClick(entry(language, "German (ger)"), Qt::LeftButton);
    EXPECT_EQ(heard.back().choice, (PickerChoice{"German", "ger"}));

    // The country picker also has to open with no recent codes at all.
    std::vector<std::string> countries;
    PickerDialog* country = show_country_picker(host, callback(), countries);
    ASSERT_NE(country, nullptr) << (host.messages.empty() ? "" : host.messages[0].second);
    EXPECT_NE(entry(country, "Germany (D)"), nullptr);
}

}  // namespace
}  // namespace brellix::dialogs
