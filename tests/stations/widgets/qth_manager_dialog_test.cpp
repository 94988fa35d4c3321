/*
 * Drives the location manager and its editor dialog as a user would, by clicking buttons and
 * filling fields, and compares the results with the store and with the JSON file it writes. A
 * fresh fixture for each test holds a temporary folder, a store with one location and a dialog
 * host whose popup stack the helpers read. The helpers look only at the topmost popup, so the same
 * calls reach the manager or the editor depending on which is in front. What the dialogs report
 * through callbacks is collected in vectors and checked afterwards.
 */
#include "stations/widgets/qth_manager_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/temp_dir.h"
#include "view/display_density.h"
#include "support/test_dialog_host.h"

namespace brellix::stations {
namespace {

class QthManagerDialog : public ::testing::Test {
protected:
    // Each test starts from one stored location without a locator, so its indexes and counts begin
    // at one entry.
    void SetUp() override { ASSERT_TRUE(store.add_qth_entry("Home", "123")); }
    Popup* open(bool selection_mode = false) {
        QthManagerCallbacks callbacks;
        callbacks.select = [this](const QthEntry& entry) {
            selected.push_back(entry.name_text());
            // The stack size at the moment of the call shows whether the manager was still open
            // when the choice was reported.
            selected_open.push_back(popups.size());
        };
        callbacks.message = [this](const std::string& title, const std::string& text) {
            messages.push_back(title + ": " + text);
        };
        return show_qth_manager(host, store, std::move(callbacks), selection_mode).popup();
    }
    template <typename T = QPushButton>
    T* in_top(const char* id) {
        // The search covers all descendants of the topmost popup and gives null when nothing
        // matches, which a test can use to prove that a button is absent.
        return popups.topmost()->findChild<T*>(id);
    }
    // Tests pick entries by index, so they rely on the buttons being found in the order of the
    // store.
    QList<QPushButton*> entries() { return popups.topmost()->findChildren<QPushButton*>("qth_entry"); }
    void type(const char* id, const QString& text) {
        auto* input = in_top<QLineEdit>(id);
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_NE(input, nullptr) << id;
        input->setText(text);
    }
    void press(const char* id) {
        auto* pressed = in_top(id);
        ASSERT_NE(pressed, nullptr) << id;
        QTest::mouseClick(pressed, Qt::LeftButton);
        settle();
    }
    // Runs the deletions of replaced buttons and closed popups.
    static void settle() {
        QApplication::processEvents();
        // processEvents leaves DeferredDelete events in the queue, so they are sent explicitly;
        // otherwise replaced entry buttons could still be found and counted.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::string file() const { return test::read_file(folder / "qth.json"); }

    // The order of these members matters: the store's path needs the folder and the popup
    // reference needs the host. Destruction runs in reverse, so the store goes before its folder.
    test::TempDir folder;
    QthContainer store{folder / "qth.json"};
    test::TestDialogHost host{QSize(1200, 900)};
    PopupStack& popups = host.popups();
    std::vector<std::string> selected, messages;
    std::vector<std::size_t> selected_open;
};

TEST_F(QthManagerDialog, AddRenameAndDeleteRewriteTheStore) {
    Popup* manager = open();
    EXPECT_EQ(manager->options().title, "QTH Manager");
    EXPECT_EQ(manager->options().content_kind, PopupContent::QthManager);
    ASSERT_EQ(entries().size(), 1);
    EXPECT_EQ(entries()[0]->text(), "Home, MWLIST_ID: 123");

    press("qth_add");
    EXPECT_EQ(popups.topmost()->options().title, "New QTH");
    EXPECT_EQ(in_top("btn_close")->text(), "Abort");
    EXPECT_FALSE(in_top("btn_delete")->isEnabled());
    // The blanks around the inputs must be trimmed and the locator put in capitals, while the
    // leading zeros of 0042 survive because the id is kept as text.
    type("ti_name", " Field ");
    type("ti_locator", "jo31ab ");
    type("ti_mwlist_id", " 0042");
    press("btn_save");
    ASSERT_EQ(popups.size(), 1u);
    ASSERT_EQ(store.qth_list().size(), 2u);
    // The identifiers are not known beforehand, so the expected file text is built from those in
    // the store.
    const std::string home = store.qth_list()[0]->uuid_text();
    const std::string field = store.qth_list()[1]->uuid_text();
    EXPECT_EQ(file(), "[{\"uuid\": \"" + home + "\", \"name\": \"Home\", \"locator\": \"\", \"mwlist_id\": \"123\"}, " +
                          "{\"uuid\": \"" + field + "\", \"name\": \"Field\", \"locator\": \"JO31AB\", \"mwlist_id\": \"0042\"}]");
    ASSERT_EQ(entries().size(), 2);
    EXPECT_EQ(entries()[1]->text(), "Field, QTH Locator: JO31AB, MWLIST_ID: 0042");

    // A refused rename keeps the editor open and tells the caller.
    QTest::mouseClick(entries()[1], Qt::LeftButton);
    EXPECT_EQ(popups.topmost()->options().title, "View / modify QTH");
    EXPECT_TRUE(in_top("btn_delete")->isEnabled());
    // Differs from the stored Home only in case, so the refusal shows that names are compared
    // without regard to case.
    type("ti_name", "HOME");
    press("btn_save");
    EXPECT_EQ(messages, std::vector<std::string>{"Qth Manager: Invalid Input: Name is already in use"});
    EXPECT_EQ(popups.size(), 2u);
    type("ti_name", "Cabin");
    press("btn_save");
    EXPECT_EQ(popups.size(), 1u);
    EXPECT_EQ(store.qth_list()[1]->name_text(), "Cabin");
    EXPECT_NE(file().find("\"name\": \"Cabin\""), std::string::npos);

    // Removes Home. The remaining entry must still carry the identifier read before the rename, so
    // renaming changes an entry in place.
    QTest::mouseClick(entries()[0], Qt::LeftButton);
    press("btn_delete");
    ASSERT_EQ(store.qth_list().size(), 1u);
    EXPECT_EQ(file(), "[{\"uuid\": \"" + field + "\", \"name\": \"Cabin\", \"locator\": \"JO31AB\", \"mwlist_id\": \"0042\"}]");
    // The last location cannot be deleted; Close changes nothing.
    QTest::mouseClick(entries()[0], Qt::LeftButton);
    EXPECT_FALSE(in_top("btn_delete")->isEnabled());
    type("ti_name", "Other");
    press("btn_close");
    EXPECT_EQ(store.qth_list()[0]->name_text(), "Cabin");
    // This button belongs to the manager, whereas btn_close above closed the editor.
    press("close_button");
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(selected.empty());
}

TEST_F(QthManagerDialog, SelectionModePicksALocationThenCloses) {
    ASSERT_TRUE(store.add_qth_entry("Cottage"));
    ASSERT_TRUE(store.add_qth_entry("Field"));
    open(/*selection_mode=*/true);
    EXPECT_EQ(in_top("close_button"), nullptr);
    // Three locations: four buttons in a box of 4 x 32 dp.
    EXPECT_EQ(popups.topmost()->findChild<QWidget*>("entry_space")->height(), 4 * 32);
    // Index 1 is Cottage because entries follow the order of adding; sorted by name, Field would
    // stand there.
    QTest::mouseClick(entries()[1], Qt::LeftButton);
    settle();
    EXPECT_EQ(selected, std::vector<std::string>{"Cottage"});
    EXPECT_EQ(selected_open, std::vector<std::size_t>{1u});  // called while the manager was still open
    EXPECT_TRUE(popups.empty());
}

TEST_F(QthManagerDialog, AbortOfANewLocationStoresNothing) {
    // Compared as whole text at the end, so even a rewrite with different formatting would fail
    // the test.
    const std::string before = file();
    open();
    press("qth_add");
    type("ti_name", "");
    type("ti_locator", "bad");
    press("btn_save");
    EXPECT_EQ(messages, std::vector<std::string>{"Qth Manager: Invalid Input: Name must not be empty"});
    press("btn_close");
    EXPECT_EQ(store.qth_list().size(), 1u);
    EXPECT_EQ(file(), before);
}

TEST_F(QthManagerDialog, OpensThroughTheDialogKit) {
    // The manager and the editor are sized in dp.
    set_display_density(1.5);
    // The density outlives the test, so a destructor restores it even when an ASSERT returns
    // early.
    struct DensityBack {
        ~DensityBack() { set_display_density(1.0); }
    } density_back;
    Popup* first = open();
    // At density 1.5 this is 680 x 500 dp; the editor's 1020 x 450 below is 680 x 300 dp.
    EXPECT_EQ(first->size(), QSize(1020, 750));
    // One manager at a time: a second opening replaces the first.
    open();
    settle();
    EXPECT_EQ(popups.size(), 1u);

    // The editor's name field takes the keyboard once it is on screen.
    press("qth_add");
    EXPECT_EQ(popups.topmost()->size(), QSize(1020, 450));
    EXPECT_EQ(popups.topmost()->options().content_kind, PopupContent::Other);
    host.clock().advance(std::chrono::milliseconds(50));
    EXPECT_TRUE(in_top<QLineEdit>("ti_name")->hasFocus());

    // Without a message callback refused input goes to the host's message box.
    QthManagerCallbacks quiet;
    show_qth_manager(host, store, std::move(quiet));
    settle();
    press("qth_add");
    // A single blank counts as an empty name, since input is trimmed before the check.
    type("ti_name", " ");
    press("btn_save");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], std::pair(std::string("Qth Manager: Invalid Input"), std::string("Name must not be empty")));
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace brellix::stations
