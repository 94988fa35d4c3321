/*
 * Runs the carrier view service against a fake window and a fake clock. The window keeps what it
 * is asked to show and the callbacks of its dialogs; a test plays the user by calling those
 * callbacks. Work the service schedules runs when the test advances the clock, so results are
 * looked at after that. A window is attached before anything else, and a generator is made before
 * views are opened or generated.
 */
#include "app/carrier_view_service.h"

#include <gtest/gtest.h>

#include "carrierview/carrier_view_texts.h"
#include "support/fake_scheduler.h"

namespace brellix::app {
namespace {

using Json = nlohmann::ordered_json;

struct FakePopup final : ProgressPopup {
    std::string text_;
    bool open = true;
    void set_text(const std::string& text) override { text_ = text; }
    std::string text() const override { return text_; }
    void close() override { open = false; }
    bool is_open() const override { return open; }
};

// Dialogs return at once without an answer. The callback is stored, and the test calls it later
// with the answer it wants.
struct FakeWindow final : CarrierViewWindow {
    nlohmann::ordered_json parameters_preference() override { return kept; }
    Scheduler& scheduler() override { return clock; }
    void message_box(MessageBoxRequest request) override { boxes.push_back(std::move(request)); }
    // The popup goes to the caller, so its first text is written down here together with the
    // title; later changes of the text don't reach this list.
    std::unique_ptr<ProgressPopup> load_popup(const std::string& text, std::function<void()>, const std::string& title) override {
        popups.push_back(title + ": " + text);
        return std::make_unique<FakePopup>();
    }
    void set_status_bar_task_text(const std::string&) override {}
    void stop_player() override {}
    void save_sidecar() override {}
    double frequency_offset_hz(double, UtcTime) override { return 0.0; }
    // No marks are set, so both ends of the pair are empty.
    std::pair<std::optional<UtcTime>, std::optional<UtcTime>> time_marks() override { return {}; }
    std::shared_ptr<AnalysisInterface10kLowRes> overview_geometry() override { return nullptr; }
    void show_configuration_dialog(carrierview::ConfigurationInput input,
                                   std::function<void(const carrierview::ConfigurationAnswer&)> callback) override {
        configuration = std::move(input);
        configuration_callback = std::move(callback);
    }
    void show_selection_dialog(carrierview::SelectionInput input,
                               std::function<void(const carrierview::SelectionAnswer&)> callback) override {
        // Only the task frequencies are kept from the input, being all that the tests compare.
        selection_tasks = input.task_frequencies;
        selection_callback = std::move(callback);
    }
    void show_carrier_view(const std::string& key, std::shared_ptr<carrierview::CarrierViewPictures>,
                           const carrierview::StoredView&) override {
        shown.push_back(key);
    }
    void close_carrier_view() override { ++closes; }
    void show_carrier_info_box(bool) override {}
    void request_close() override {}

    nlohmann::ordered_json kept = nlohmann::ordered_json::object();
    test::FakeScheduler clock;
    std::vector<MessageBoxRequest> boxes;
    std::vector<std::string> popups;
    std::optional<carrierview::ConfigurationInput> configuration;
    std::function<void(const carrierview::ConfigurationAnswer&)> configuration_callback;
    std::vector<double> selection_tasks;
    std::function<void(const carrierview::SelectionAnswer&)> selection_callback;
    std::vector<std::string> shown;
    int closes = 0;
};

// A valid entry at its smallest: an image of 2 by 1 pixels, so one row, with the one date that
// belongs to it.
Json stored_entry(UtcTime begin) {
    const carrierview::CarrierViewRequest request{999, {1, 60, 400, 4}, {begin, begin + std::chrono::hours(1)}, false};
    const Image image(2, 1, Color{255, 144, 63, 0}, PixelFormat::rgba);
    return carrierview::make_storage_entry(carrierview::save_master_image(image).value(), std::vector<UtcTime>{begin},
                                           request);
}

TEST(CarrierViewService, UnusableStoredViewsAreDroppedWithAMessageWhenTheGeneratorIsMade) {
    // Declared before the service and so destroyed after it: the window outlives the service
    // attached to it. The other tests keep this order too.
    FakeWindow window;
    CarrierViewService service;
    service.attach_window(window);
    Json storage = Json::object();
    storage["good"] = stored_entry(utc_time(2024, 1, 15, 18));
    Json broken = stored_entry(utc_time(2024, 1, 15, 19));
    // A second date for an image of one row breaks the rule that rows and dates match in number,
    // which makes the entry unusable.
    broken["date_list"].push_back("2024-01-15 19:01:00.000000");
    storage["broken"] = broken;
    auto data = std::make_shared<DataContainer>();
    const auto generator = service.create_generator(data, nullptr, storage);
    ASSERT_TRUE(generator);
    EXPECT_FALSE(generator->is_busy());
    // The caller's own object is changed: the broken entry is gone from it, while the good one
    // stays and can be opened.
    EXPECT_EQ(storage.size(), 1u);
    EXPECT_TRUE(storage.contains("good"));
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].title, "Stored carrier views skipped");
    EXPECT_EQ(window.boxes[0].text,
              "The stored carrier view broken cannot be used: date_list has 2 dates for 1 image rows.");

    // A stored view opens through the loading popup.
    service.open_carrier_view("good");
    // Opening is spread over scheduled steps; without advancing the clock the view would not have
    // been shown yet.
    window.clock.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(window.popups.back(), "Carrier View: Loading carrier view...");
    EXPECT_EQ(window.shown, std::vector<std::string>{"good"});
}

TEST(CarrierViewService, TheListsAnswersReachTheWindowAsItsChoices) {
    FakeWindow window;
    CarrierViewService service;
    service.attach_window(window);
    std::vector<CarrierViewChoice> choices;
    // The service translates each answer of the dialog into a choice with a command word, and
    // calls this function with it.
    service.show_selection_dialog(Json::object(), {999, 1008}, false,
                                  [&](const CarrierViewChoice& choice) { choices.push_back(choice); });
    EXPECT_EQ(window.selection_tasks, (std::vector<double>{999, 1008}));
    carrierview::BoxRequest box = carrierview::box_request("Remove pending generation?", "Stop?", "Continue Generation");
    box.button2_text = "Stop Generation";
    bool stopped = false;
    // The flag shows that the action of the second button survives the translation into the
    // choice's callback2.
    box.action2 = [&] { stopped = true; };
    window.selection_callback(carrierview::SelectionAnswer::box(box));
    // The position in the task list arrives unchanged as the choice's index.
    window.selection_callback(carrierview::SelectionAnswer::remove_task(1));
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[0].command, "MESSAGE");
    EXPECT_EQ(choices[0].message.button1_text, "Continue Generation");
    EXPECT_EQ(choices[0].message.button2_text, "Stop Generation");
    choices[0].message.callback2();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(choices[1].command, "REMOVETASK");
    EXPECT_EQ(choices[1].index, 1);
}

TEST(CarrierViewService, TheLastParametersGoBackToThePreferences) {
    FakeWindow window;
    window.kept = {{"resolution_hz", 0.5}, {"resolution_seconds", 30}, {"bandwidth_hz", 200}, {"marker_width", 4}};
    CarrierViewService service;
    service.attach_window(window);
    // Empty as long as no parameters were chosen, so the caller can tell that there is nothing new
    // to store.
    EXPECT_FALSE(service.parameters_preference());  // unchanged: written back as read
    auto data = std::make_shared<DataContainer>();
    // The data has a time range but no recordings, so a generation can be configured though there
    // is nothing to read.
    data->date_begin = utc_time(2024, 1, 15, 18);
    data->date_end = utc_time(2024, 1, 15, 22);
    Json storage = Json::object();
    const auto generator = service.create_generator(data, nullptr, storage);
    service.on_generate_carrier_view(999);
    ASSERT_TRUE(window.configuration);
    // The dialog starts from the stored preferences: resolution in Hz, resolution in seconds,
    // bandwidth and marker width, in this order.
    EXPECT_EQ(window.configuration->parameters, (carrierview::CarrierViewParameters{0.5, 30, 200, 4}));
    // All four values differ from the stored ones, so a value that was not taken over would show
    // in the comparison below.
    window.configuration_callback(carrierview::ConfigurationAnswer::generate(
        {999, {5, 60, 400, 2}, {*data->date_begin, *data->date_end}, true}));
    window.clock.advance(std::chrono::milliseconds(100));
    const Json expected = {{"resolution_hz", 5}, {"resolution_seconds", 60}, {"bandwidth_hz", 400}, {"marker_width", 2}};
    // The chosen parameters are kept even though this generation ends without a picture.
    EXPECT_EQ(service.parameters_preference(), expected);
    // A data set without recordings gives nothing to read: said in a box, and nothing runs.
    EXPECT_EQ(window.boxes.back().text, carrierview::kEmptyPlanText);
    // Both the service and the generator must be idle again; a plan that turns out empty may not
    // leave a task behind.
    EXPECT_FALSE(service.background_task_running());
    EXPECT_FALSE(generator->is_busy());
}

}  // namespace
}  // namespace brellix::app
