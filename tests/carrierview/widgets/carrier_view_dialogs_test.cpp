// The two carrier-view dialogs above a plain test window: what they show, and
// that every answer comes after their popup has closed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "carrierview/carrier_view_storage.h"
#include "carrierview/carrier_view_texts.h"
#include "carrierview/widgets/configuration_dialog.h"
#include "carrierview/widgets/selection_dialog.h"
#include "support/test_dialog_host.h"
#include "view/display_density.h"
#include "view/widgets/toggle_row.h"

namespace brellix::carrierview {
namespace {

using Json = nlohmann::ordered_json;

// Lets a click or a closed popup take full effect before the checks. Outside a running event loop,
// processEvents() leaves deferred deletions pending, so widgets released with deleteLater() would
// still be found; sending those events explicitly destroys them, and the last pass delivers
// whatever the deletions have posted.
void settle() {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

UtcTime at(int hour, int minute) { return utc_time(2024, 1, 15, hour, minute); }

// One recording of 1000 frames per second: 7,200,000 + 2,100,000 frames are 2 h 35 min, which lead
// from 18:12 to 20:47. The entry without a path and with zero frames follows at that time. The
// path has to be set before this entry is appended, because back() would then be the wrong one.
SharedDataContainer night() {
    auto data = std::make_shared<DataContainer>();
    data->sampling_rate_hz = 1000;
    data->append_file("a.wav", at(18, 12), 1000 * 3600 * 2 + 1000 * 60 * 35, "WAV");  // to 20:47
    data->file_list.back().path = "a.wav";
    data->append_file(std::nullopt, at(20, 47), 0);
    return data;
}

// Views of 999 kHz, each half an hour long and one hour after the one before, so that no two share
// a key. Even ones have 60 and odd ones 30 as their second parameter: number 1 is 60 - 30 * 1 = 30
// s from 19:30 to 20:00.
Json storage_with_views(int count) {
    const std::string image_data = save_master_image(Image(2, 1, Color{255, 144, 63, 0}, PixelFormat::rgba)).value();
    Json storage = Json::object();
    for (int i = 0; i < count; ++i) {
        const CarrierViewRequest request{999, {1, 60.0 - 30 * (i % 2), 400, 4}, {at(18 + i, 30), at(19 + i, 0)}, false};
        const std::vector<UtcTime> dates = {request.time_range.begin};
        storage[carrier_view_key(999, request.parameters, request.time_range)] = make_storage_entry(image_data, dates, request);
    }
    return storage;
}

// A null storage stands for no stored views; otherwise the caller's storage has to outlive the
// dialog, since only its address is passed on.
ConfigurationInput input_with(const Json* storage) {
    ConfigurationInput input;
    input.frequency_khz = 999;
    input.data = night();
    input.storage = storage;
    // Wider than the recording at both ends, so the dialog has to pull it in to 18:12 and 20:47.
    input.time_range = {at(0, 0), at(23, 0)};
    // The recording exists in name only, so the look at the disk is replaced by a plain yes.
    input.file_exists = [](const std::string&) { return true; };
    return input;
}

// Matches the whole label, so "Open Existing View" does not find the longer label that names a
// single view. Hidden buttons are passed over, and null comes back when nothing fits.
QPushButton* button_with_text(QWidget* root, const QString& text) {
    for (auto* button : root->findChildren<QPushButton*>())
        if (button->text() == text && button->isVisible()) return button;
    return nullptr;
}

// Holds the test window and collects the configuration answers in the order in which they come.
// The callback itself checks that the popup is gone, because a look at the end of a test could not
// tell whether the answer came before or after the closing.
class CarrierViewDialogsTest : public testing::Test {
protected:
    test::TestDialogHost host;
    std::vector<ConfigurationAnswer> answers;
    ConfigurationCallback record = [this](const ConfigurationAnswer& answer) {
        // Every answer comes after the dialog has gone.
        EXPECT_TRUE(open_popups_of(host.popups(), kConfigurationDialogName).empty());
        answers.push_back(answer);
    };
};

TEST_F(CarrierViewDialogsTest, ConfigurationShowsItsChoicesAndSendsTheRequest) {
    const Json storage = storage_with_views(1);
    DialogPopup popup = show_configuration_dialog(host, input_with(&storage), record);
    settle();
    ASSERT_TRUE(popup.is_open());
    EXPECT_EQ(popup.popup()->options().title, "Carrier view configuration for 999 kHz");
    // 40 dp higher than without a stored view, for the row of "Open Existing View".
    EXPECT_EQ(popup.popup()->size(), QSize(dp_int(680), dp_int(570)));
    QWidget* content = popup.popup()->content();
    auto* start_row = content->findChild<QWidget*>("box_start_time")->findChild<brellix::ToggleRow*>();
    ASSERT_NE(start_row, nullptr);
    EXPECT_EQ(start_row->count(), 3);
    EXPECT_EQ(start_row->button(0)->text(), "18:12");
    EXPECT_EQ(start_row->chosen(), 0);  // the range was pulled in to the recordings
    EXPECT_EQ(content->findChild<QLineEdit*>("edit_end_time")->text(), "20:47");
    // With just one stored view the button names it, so no chooser is needed.
    EXPECT_NE(button_with_text(content, "Open Existing View (Res: 1Hz/60s - BW: 400Hz - Time: 18:30...19:00)"), nullptr);
    // The picture is there to be looked at; whether saving it worked does not decide the test.
    QDir().mkpath(BRELLIX_TEST_OUTPUT_DIR);
    popup.popup()->grab().save(QString(BRELLIX_TEST_OUTPUT_DIR) + "/carrier_view_configuration.png");

    auto* resolution = content->findChild<QWidget*>("box_frequency_resolution")->findChild<brellix::ToggleRow*>();
    QTest::mouseClick(resolution->button(4), Qt::LeftButton);  // 0.2 Hz
    EXPECT_EQ(resolution->chosen(), 4);
    auto* start = content->findChild<QLineEdit*>("edit_start_time");
    start->selectAll();
    QTest::keyClicks(start, "1900");
    // The event is sent by hand, so the field completes its text whether or not the test window
    // has the keyboard focus. "1900" becomes "19:00", and the toggle row follows to its second
    // choice.
    QFocusEvent focus_out(QEvent::FocusOut);
    QApplication::sendEvent(start, &focus_out);
    settle();
    EXPECT_EQ(start->text(), "19:00");
    EXPECT_EQ(start_row->chosen(), 1);
    QTest::mouseClick(button_with_text(content, "Generate Diagram (background)"), Qt::LeftButton);
    settle();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].command, "GENERATE");
    EXPECT_EQ(answers[0].request.parameters, (CarrierViewParameters{0.2, 60, 400, 6}));
    // The start is the typed one; the end was never touched and is still the one pulled in to the
    // recording.
    EXPECT_EQ(answers[0].request.time_range, (TimeRange{at(19, 0), at(20, 47)}));
    EXPECT_TRUE(answers[0].request.background);
    EXPECT_FALSE(popup.is_open());
}

TEST_F(CarrierViewDialogsTest, AnIllegalTimeClosesTheDialogWithItsMessage) {
    DialogPopup popup = show_configuration_dialog(host, input_with(nullptr), record);
    QWidget* content = popup.popup()->content();
    auto* start = content->findChild<QLineEdit*>("edit_start_time");
    start->clear();
    QTest::keyClicks(start, "7");
    // No focus event is sent here: the lone "7" is still in the field when the button is pressed,
    // and the answer is a message instead of a request.
    QTest::mouseClick(content->findChild<QPushButton*>("button_generate_foreground"), Qt::LeftButton);
    settle();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].command, "MESSAGE");
    EXPECT_EQ(answers[0].text, "Illegal input \"7\" in Start Time.");
}

TEST_F(CarrierViewDialogsTest, SeveralStoredViewsAreChosenInTheirOwnPopup) {
    const Json storage = storage_with_views(3);
    ConfigurationInput input = input_with(&storage);
    // Takes away the foreground button but leaves the stored views open to choice.
    input.background_only = true;
    DialogPopup popup = show_configuration_dialog(host, input, record);
    QWidget* content = popup.popup()->content();
    EXPECT_FALSE(content->findChild<QPushButton*>("button_generate_foreground")->isEnabled());
    QTest::mouseClick(button_with_text(content, "Open Existing View"), Qt::LeftButton);
    settle();
    auto chooser = open_popups_of(host.popups(), kViewChooserName);
    ASSERT_EQ(chooser.size(), 1u);
    EXPECT_EQ(chooser[0]->options().title, "Select view");
    EXPECT_EQ(chooser[0]->size(), QSize(dp_int(600), dp_int(240)));
    QTest::mouseClick(button_with_text(chooser[0]->content(), "Cancel"), Qt::LeftButton);
    settle();
    // Cancelling closes the chooser alone: the configuration stays open and nothing is reported.
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(popup.is_open());

    QTest::mouseClick(button_with_text(content, "Open Existing View"), Qt::LeftButton);
    settle();
    // The first chooser has been closed, so the new one has to be looked up again before its
    // buttons are used.
    chooser = open_popups_of(host.popups(), kViewChooserName);
    ASSERT_EQ(chooser.size(), 1u);
    QTest::mouseClick(button_with_text(chooser[0]->content(), "Res: 1Hz/30s - BW: 400Hz - Time: 19:30...20:00"),
                      Qt::LeftButton);
    settle();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].command, "EXISTING");
    // The second key in order of insertion belongs to view number 1, the one with 30 s from 19:30.
    EXPECT_EQ(answers[0].key, std::next(storage.items().begin()).key());
    EXPECT_TRUE(host.popups().empty());
}

TEST_F(CarrierViewDialogsTest, SelectionOpensAViewAndStopsAPendingGenerationAfterTheQuestion) {
    const Json storage = storage_with_views(1);
    std::vector<SelectionAnswer> chosen;
    // This callback makes no check for a closed popup, because the question about a pending
    // generation arrives while the selection is still open.
    show_selection_dialog(host, {&storage, {1008}, false}, [&](const SelectionAnswer& a) { chosen.push_back(a); });
    settle();
    auto popups = open_popups_of(host.popups(), kSelectionDialogName);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0]->options().title, "Select existing carrier view");
    EXPECT_EQ(popups[0]->size(), QSize(dp_int(640), dp_int(80 + 35 * 5)));
    QTest::mouseClick(button_with_text(popups[0]->content(), "1008 (in progress)"), Qt::LeftButton);
    settle();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].command, "MESSAGE");
    EXPECT_EQ(open_popups_of(host.popups(), kSelectionDialogName).size(), 1u);  // stays under the box
    // The dialog fills in the action of the second button; calling it stands for the press in the
    // message box and sends a second answer through the same callback.
    ASSERT_TRUE(chosen[0].message.action2);
    chosen[0].message.action2();  // "Stop Generation"
    settle();
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[1].command, "REMOVETASK");
    // The index is the place in the list of pending frequencies, where 1008 is the only entry.
    EXPECT_EQ(chosen[1].index, 0);
    EXPECT_TRUE(open_popups_of(host.popups(), kSelectionDialogName).empty());

    chosen.clear();
    // Opening a view does end the dialog, so here the callback can insist that the popup is gone.
    show_selection_dialog(host, {&storage, {}, false}, [&](const SelectionAnswer& a) {
        EXPECT_TRUE(open_popups_of(host.popups(), kSelectionDialogName).empty());
        chosen.push_back(a);
    });
    settle();
    popups = open_popups_of(host.popups(), kSelectionDialogName);
    ASSERT_EQ(popups.size(), 1u);
    QTest::mouseClick(button_with_text(popups[0]->content(), "999"), Qt::LeftButton);
    settle();
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].command, "OPEN");
}

}  // namespace
}  // namespace brellix::carrierview
