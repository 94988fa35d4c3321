/*
 * Drives the model behind the carrier-view selection popup without any widgets and checks its
 * layout and its answers. A test hands the model the address of a storage made in memory, or null,
 * together with the pending frequencies and a flag for the close button, and calls show() before
 * it presses anything. An empty optional means that the caller has nothing to do, for instance
 * because a popup has opened; a filled one carries a command for the caller. Once an answer has
 * closed the popup, pressing again gives nothing.
 */
#include "carrierview/selection_model.h"

#include <gtest/gtest.h>

#include "carrierview/carrier_view_texts.h"

namespace brellix::carrierview {
namespace {

using Json = nlohmann::ordered_json;

// A storage with one view per (frequency, hour of its range).
Json storage_of(const std::vector<std::pair<double, int>>& views) {
    // The views differ in frequency and time range only, so one encoded image of two pixels serves
    // them all.
    const std::string image_data = save_master_image(Image(2, 1, Color{255, 144, 63, 0}, PixelFormat::rgba)).value();
    Json storage = Json::object();
    for (const auto& [khz, hour] : views) {
        const CarrierViewRequest request{khz, {1, 60, 400, 4}, {utc_time(2024, 1, 15, hour), utc_time(2024, 1, 15, hour + 1)}, false};
        const std::vector<UtcTime> dates = {request.time_range.begin};
        // ordered_json keeps the order of insertion, so begin() is the first view of the list. A
        // pair given twice would land on the same key and replace its entry.
        storage[carrier_view_key(khz, request.parameters, request.time_range)] = make_storage_entry(image_data, dates, request);
    }
    return storage;
}

// Placeholders pad a row to its full number of columns; writing them as a dash lets a comparison
// check the padding along with the texts.
std::vector<std::string> row_texts(const SelectionRow& row) {
    std::vector<std::string> texts;
    for (const auto& cell : row) texts.push_back(cell.kind == SelectionCell::Kind::placeholder ? "-" : cell.text);
    return texts;
}

TEST(CarrierViewSelection, NothingStoredOrPendingAsksForTheNoticeOnly) {
    SelectionModel model({nullptr, {}, false});
    const auto answer = model.show();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->command, "MESSAGE");
    EXPECT_EQ(answer->message.title, "No carrier views found");
    EXPECT_EQ(answer->message.text, "Right-click on frequency to generate a carrier view");
    EXPECT_EQ(answer->message.button1_text, "Dismiss");
    EXPECT_FALSE(answer->message.button2_text);
    EXPECT_EQ(model.popup(), SelectionModel::Popup::none);
}

TEST(CarrierViewSelection, OneStoredViewOpensAtOnce) {
    const Json storage = storage_of({{999, 18}});
    SelectionModel model({&storage, {}, false});
    EXPECT_FALSE(model.show());
    ASSERT_EQ(model.layout().frequency_rows.size(), 1u);
    EXPECT_EQ(row_texts(model.layout().frequency_rows[0]), (std::vector<std::string>{"999", "-", "-", "-"}));
    EXPECT_DOUBLE_EQ(model.layout().height_dp, 185.0);
    // With a single view on 999 kHz there is nothing to choose, so the press returns that view's
    // key.
    const auto answer = model.press_frequency(999);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->command, "OPEN");
    EXPECT_EQ(answer->key, storage.begin().key());
    EXPECT_EQ(model.popup(), SelectionModel::Popup::none);
    EXPECT_FALSE(model.press_frequency(999));  // a second press finds no popup
}

TEST(CarrierViewSelection, SeveralViewsOfAChannelGoThroughTheChooser) {
    const Json storage = storage_of({{999, 18}, {531, 18}, {999, 20}, {999, 21}});
    SelectionModel model({&storage, {}, true});
    model.show();
    // The storage holds 999, 531, 999, 999 in this order; the row shows each frequency once, in
    // ascending order.
    EXPECT_EQ(row_texts(model.layout().frequency_rows[0]), (std::vector<std::string>{"531", "999", "-", "-"}));
    EXPECT_TRUE(model.layout().close_view_button);
    EXPECT_DOUBLE_EQ(model.layout().height_dp, 185.0 + 35.0);
    EXPECT_FALSE(model.press_frequency(999));
    ASSERT_EQ(model.popup(), SelectionModel::Popup::view_choice);
    const ViewChoice& choice = model.view_choice();
    EXPECT_EQ(choice.title, "Select existing carrier view for 999 kHz");
    ASSERT_EQ(choice.views.size(), 3u);
    // The chooser leaves out 531 kHz. The views of 999 kHz begin at 18, 20 and 21 h, so index 1 is
    // the one from 20:00.
    EXPECT_EQ(choice.views[1].desc, "Res: 1Hz/60s - BW: 400Hz - Time: 20:00...21:00");
    EXPECT_DOUBLE_EQ(choice.height_dp, 80.0 + 35.0 * 5);
    const auto answer = model.press_view(choice.views[1].key);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->key, choice.views[1].key);

    // Cancelling needs a model of its own, as the first one has already given its answer.
    SelectionModel cancelled({&storage, {}, false});
    cancelled.show();
    cancelled.press_frequency(999);
    EXPECT_FALSE(cancelled.press_frequency(std::nullopt));  // "Cancel"
    EXPECT_EQ(cancelled.popup(), SelectionModel::Popup::none);
}

TEST(CarrierViewSelection, GridWidthsAndPendingGenerations) {
    std::vector<std::pair<double, int>> many;
    for (int i = 0; i < 10; ++i) many.push_back({531.0 + 9 * i, 18});
    Json storage = storage_of(many);
    SelectionModel ten({&storage, {}, false});
    ten.show();
    EXPECT_EQ(ten.layout().frequency_rows.size(), 3u);
    // Ten frequencies in rows of four fill 4 + 4 + 2 cells: index 8 is 531 + 9 * 8 = 603 and index
    // 9 is 612. Two rows more than a single one give 185 + 2 * 35 = 255 dp.
    EXPECT_EQ(row_texts(ten.layout().frequency_rows[2]), (std::vector<std::string>{"603", "612", "-", "-"}));
    EXPECT_DOUBLE_EQ(ten.layout().height_dp, 255.0);

    for (int i = 10; i < 33; ++i) many.push_back({531.0 + 9 * i, 18});
    // The model of ten was given the address of this same object, so its checks have to come
    // before the storage is replaced.
    storage = storage_of(many);
    SelectionModel thirty_three({&storage, {999, 1008}, false});
    thirty_three.show();
    // 33 frequencies in rows of five need six full rows and one of three.
    EXPECT_EQ(thirty_three.layout().frequency_rows.size(), 7u);
    EXPECT_EQ(thirty_three.layout().frequency_rows[0].size(), 5u);
    EXPECT_EQ(row_texts(thirty_three.layout().pending_rows[0]), (std::vector<std::string>{"999 *", "1008", "-", "-", "-"}));

    SelectionModel pending({nullptr, {999, 1008}, false});
    EXPECT_FALSE(pending.show());
    EXPECT_TRUE(pending.layout().pending_label);
    EXPECT_EQ(row_texts(pending.layout().pending_rows[0]),
              (std::vector<std::string>{"999 (in progress)", "1008 (in queue)", "-", "-"}));
    EXPECT_DOUBLE_EQ(pending.layout().height_dp, 220.0);

    // Pressing a pending entry removes nothing yet: the model returns the question, and the caller
    // reports the choice of the second button through stop_generation() with the same index.
    const auto question = pending.press_pending(1);
    ASSERT_TRUE(question);
    EXPECT_EQ(question->command, "MESSAGE");
    EXPECT_EQ(question->message.title, "Remove pending generation?");
    EXPECT_EQ(question->message.text, "Stop carrier view generation for 1008 kHz?");
    EXPECT_EQ(question->message.button1_text, "Continue Generation");
    EXPECT_EQ(question->message.button2_text, "Stop Generation");
    EXPECT_EQ(pending.popup(), SelectionModel::Popup::selection);  // stays open under the box
    const auto stop = pending.stop_generation(1);
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->command, "REMOVETASK");
    EXPECT_EQ(stop->index, 1);
    EXPECT_FALSE(pending.stop_generation(1));
}

TEST(CarrierViewSelection, BackToTheAnalysis) {
    const Json storage = storage_of({{999, 18}});
    SelectionModel model({&storage, {}, true});
    model.show();
    const auto answer = model.press_close_view();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->command, "SHOWANALYSIS");
    EXPECT_FALSE(model.press_close_view());
}

}  // namespace
}  // namespace brellix::carrierview
