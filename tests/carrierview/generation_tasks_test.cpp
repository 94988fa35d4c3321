/*
 * Runs GenerationTasks against fakes: an engine that answers polls from a script, a host that
 * records boxes, popups and dialogs, and a clock that moves when a test advances it. A request
 * enters through the dialog's callback or on_carrier_view_generator, starts the engine 100 ms
 * later with a first poll at once, and is then polled every 1000 ms until the answer is something
 * other than WAIT. The engine writes finished views into the same storage object the tasks are
 * given, so they can be opened afterwards. A test therefore has to set the script before the
 * advance that reaches the poll, and reads the host's records after it.
 */
#include "carrierview/generation_tasks.h"

#include <gtest/gtest.h>

#include <deque>

#include "carrierview/carrier_view_texts.h"
#include "support/fake_scheduler.h"

namespace brellix::carrierview {
namespace {

using namespace std::chrono_literals;
using Kind = PollResult::Kind;

// A generator that answers each poll from a script; its views are "stored" in the
// storage the test gives it.
class ScriptedEngine final : public GenerationEngine {
public:
    // Keeps a reference, so the storage must outlive the engine; the fixture declares storage
    // first, which makes it the last of the two to be destroyed.
    explicit ScriptedEngine(nlohmann::ordered_json& storage) : storage_(storage) {}

    void set_max_threads(int) override {}
    // Clears quitting_ so that an engine cancelled earlier can run again, and works out the key
    // now because poll_result() stores the finished view under it.
    void start(const CarrierViewRequest& request) override {
        started.push_back(request);
        busy_ = true;
        quitting_ = false;
        key_ = carrier_view_key(request.frequency_khz, request.parameters, request.time_range);
    }
    // Takes one scripted answer per call. Any answer but WAIT ends the busy state, and DONE also
    // writes a storage entry, which DONE_FROMSTORAGE does not.
    PollResult poll_result() override {
        ++polls;
        // After a cancel the script is left untouched and QUITTING is repeated until the next
        // start().
        if (quitting_) {
            busy_ = false;
            return PollResult::of(Kind::QUITTING);
        }
        // An exhausted script means still working at 0 %, so a test can let time pass without
        // scripting each poll.
        if (script.empty()) return PollResult::of(Kind::WAIT, {}, {}, 0.0);
        PollResult next = script.front();
        script.pop_front();
        if (next.kind != Kind::WAIT) busy_ = false;
        if (next.kind == Kind::DONE) {
            const Image image(2, 1, Color{255, 144, 63, 0}, PixelFormat::rgba);
            // Reads the request recorded last, so a scripted DONE needs a start() before it.
            const std::vector<UtcTime> dates = {started.back().time_range.begin};
            storage_[key_] = make_storage_entry(save_master_image(image).value(), dates, started.back());
        }
        // Scripted answers may leave the key out; they then carry the key of the running request.
        if (next.key.empty()) next.key = key_;
        return next;
    }
    bool is_busy() const override { return busy_; }
    // The engine is idle at once, but the tasks learn of it through QUITTING at their next poll.
    // ForegroundCancelAndAbortingEverything depends on this gap.
    void cancel() override {
        ++cancels;
        quitting_ = true;
        busy_ = false;
    }
    // Checks that the key is stored, then returns blank pictures at the wanted zoom without
    // decoding the entry. A view that was not stored before being opened gives a failure.
    Outcome<std::shared_ptr<CarrierViewPictures>> get_image_table(const std::string& key, int zoom) const override {
        if (!storage_.contains(key)) return Outcome<std::shared_ptr<CarrierViewPictures>>::failure("The carrier view is not stored.");
        return Outcome<std::shared_ptr<CarrierViewPictures>>::success(std::make_shared<CarrierViewPictures>(
            Image(2, 1, colors::transparent, PixelFormat::rgba), std::vector<UtcTime>{UtcTime{}}, zoom));
    }

    std::deque<PollResult> script;
    std::vector<CarrierViewRequest> started;
    int polls = 0;
    int cancels = 0;

private:
    nlohmann::ordered_json& storage_;
    bool busy_ = false;
    bool quitting_ = false;
    std::string key_;
};

class FakePopup final : public ProgressHandle {
public:
    // Shared by the host's list and the popup handle, so a test can still read the last text and
    // the open flag after the tasks have dropped the handle.
    struct Record {
        std::string title, text;
        bool cancellable = false;
        bool open = true;
        std::function<void()> cancel;
    };
    explicit FakePopup(std::shared_ptr<Record> record) : record_(std::move(record)) {}
    void set_text(const std::string& text) override { record_->text = text; }
    void close() override { record_->open = false; }

private:
    std::shared_ptr<Record> record_;
};

class FakeHost final : public TasksHost {
public:
    Scheduler& scheduler() override { return clock; }
    void message_box(BoxRequest box) override { boxes.push_back(std::move(box)); }
    std::unique_ptr<ProgressHandle> progress_popup(const std::string& title, const std::string& text,
                                                   std::function<void()> cancel) override {
        auto record = std::make_shared<FakePopup::Record>();
        record->title = title;
        record->text = text;
        // Must be read before the move on the next line, which leaves the function in an
        // unspecified state.
        record->cancellable = static_cast<bool>(cancel);
        record->cancel = std::move(cancel);
        popups.push_back(record);
        return std::make_unique<FakePopup>(record);
    }
    void set_status_bar_task_text(const std::string& text) override { status = text; }
    void stop_player() override { ++player_stops; }
    void save_sidecar() override { ++sidecar_saves; }
    double frequency_offset_hz(double, UtcTime) override { return 0.0; }
    std::pair<std::optional<UtcTime>, std::optional<UtcTime>> time_marks() override { return marks; }
    void show_configuration_dialog(ConfigurationInput input, std::function<void(const ConfigurationAnswer&)> callback) override {
        dialogs.push_back(std::move(input));
        // Kept until the next dialog replaces it, and calling it does not use it up, so a test can
        // answer the same dialog more than once.
        dialog_callback = std::move(callback);
    }
    void show_carrier_view(const std::string& key, std::shared_ptr<CarrierViewPictures>, const StoredView&) override {
        shown.push_back(key);
    }
    void request_close() override { ++close_requests; }

    // Searches from the newest popup back, closed ones included, and compares whole titles:
    // "Carrier View" does not find "Carrier View Generation for 999 kHz". Gives null when no title
    // matches.
    std::shared_ptr<FakePopup::Record> popup_titled(const std::string& title) const {
        for (auto it = popups.rbegin(); it != popups.rend(); ++it)
            if ((*it)->title == title) return *it;
        return nullptr;
    }

    test::FakeScheduler clock;
    std::vector<BoxRequest> boxes;
    std::vector<std::shared_ptr<FakePopup::Record>> popups;
    std::string status = "default";
    int player_stops = 0, sidecar_saves = 0, close_requests = 0;
    std::pair<std::optional<UtcTime>, std::optional<UtcTime>> marks;
    std::vector<ConfigurationInput> dialogs;
    std::function<void(const ConfigurationAnswer&)> dialog_callback;
    std::vector<std::string> shown;
};

UtcTime at(int hour, int minute = 0) { return utc_time(2024, 1, 15, hour, minute); }

// A view of 1 Hz resolution, a line every 60 s and 400 Hz width over 4 hours: 400 x 240 pixels,
// small enough to start without a question.
CarrierViewRequest request(double khz, bool background) {
    return {khz, {1, 60, 400, 4}, {at(18), at(22)}, background};
}

class GenerationTasksTest : public testing::Test {
protected:
    GenerationTasksTest() {
        auto dc = std::make_shared<DataContainer>();
        dc->sampling_rate_hz = 2'000'000;
        dc->date_begin = at(17, 30);
        dc->date_end = at(23, 15);
        data = dc;
        engine = std::make_shared<ScriptedEngine>(storage);
        // The tasks and the engine get the same storage object; with two different ones a finished
        // view would be missing where the tasks look for it.
        tasks.set_analysis(data, &storage, engine);
    }

    static PollResult wait(double fraction) { return PollResult::of(Kind::WAIT, {}, {}, fraction); }

    nlohmann::ordered_json storage = nlohmann::ordered_json::object();
    SharedDataContainer data;
    std::shared_ptr<ScriptedEngine> engine;
    // Declared before tasks, which is constructed with a reference to it.
    FakeHost host;
    GenerationTasks tasks{host, std::nullopt};
};

// Checks the order of precedence for the offered range: two time marks win over the range of the
// last request, and that wins over the whole recording.
TEST_F(GenerationTasksTest, TheDialogOpensWithTheRememberedOrMarkedRange) {
    tasks.on_generate_carrier_view(999);
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_EQ(host.dialogs[0].parameters, CarrierViewParameters{});  // zeros: the dialog's defaults
    EXPECT_EQ(host.dialogs[0].time_range, (TimeRange{at(17, 30), at(23, 15)}));
    EXPECT_FALSE(host.dialogs[0].background_only);
    EXPECT_EQ(host.dialogs[0].storage, &storage);

    host.dialog_callback(ConfigurationAnswer::generate(request(999, true)));
    // Lets the accepted background request start; while it runs, the dialog offers background
    // generation only.
    host.clock.advance(100ms);
    tasks.on_generate_carrier_view(999);
    EXPECT_EQ(host.dialogs[1].time_range, (TimeRange{at(18), at(22)}));
    EXPECT_EQ(host.dialogs[1].parameters, (CarrierViewParameters{1, 60, 400, 4}));
    EXPECT_TRUE(host.dialogs[1].background_only);
    host.marks = {at(19), at(20)};
    tasks.on_generate_carrier_view(999);
    EXPECT_EQ(host.dialogs[2].time_range, (TimeRange{at(19), at(20)}));
    // Another data set forgets the range.
    host.marks = {at(19), std::nullopt};
    // The copy has the same dates and sampling rate, so it is the new container and not a change
    // in its contents that drops the remembered range. With just one mark set, the dialog falls
    // back to the whole recording, 17:30 to 23:15.
    tasks.set_analysis(std::make_shared<DataContainer>(*data), &storage, engine);
    tasks.on_generate_carrier_view(999);
    EXPECT_EQ(host.dialogs[3].time_range, (TimeRange{at(17, 30), at(23, 15)}));

    // A dialog answer can carry a message in place of a request; it is passed on as an error box.
    host.dialog_callback(ConfigurationAnswer::message("Start time out of range."));
    ASSERT_FALSE(host.boxes.empty());
    EXPECT_EQ(host.boxes.back().title, "Error");
    EXPECT_EQ(host.boxes.back().text, "Start time out of range.");
}

TEST_F(GenerationTasksTest, AForegroundGenerationShowsProgressAndOpensTheView) {
    // One answer per poll: the first is taken at 100 ms together with the start, the others at
    // 1100, 2100, 3100 and 4100 ms.
    engine->script = {wait(0.0), wait(0.005), wait(0.03), wait(0.5), PollResult::of(Kind::DONE)};
    tasks.on_carrier_view_generator(request(999, false));
    EXPECT_EQ(host.player_stops, 1);
    auto popup = host.popup_titled("Carrier View Generation for 999 kHz");
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->text, "Processing...");
    EXPECT_TRUE(popup->cancellable);
    // The popup is up before the engine has started, since the start itself waits on the
    // scheduler.
    EXPECT_TRUE(engine->started.empty());
    host.clock.advance(100ms);  // the start and its first poll
    ASSERT_EQ(engine->started.size(), 1u);
    EXPECT_EQ(popup->text, "Processing... ");
    EXPECT_EQ(host.status, "Preparing carrier view generation...");
    host.clock.advance(1000ms);
    // Half a percent is rounded up to 1 %. No time is given yet, because the measurement begins
    // with this first fraction above zero.
    EXPECT_EQ(popup->text, "Processing... 1%");
    host.clock.advance(1000ms);
    // Counted from the poll before, not from the start; from the start it would be 2 s for 3 % and
    // about twice the time.
    EXPECT_EQ(popup->text, "Processing... 3% (32s)");  // 1 s for 3 %: 33.3 s in all
    host.clock.advance(1000ms);
    // 2 s for 50 % makes 4 s in all and 2 s left; being lower than the 32 s before, it is taken
    // without averaging.
    EXPECT_EQ(popup->text, "Processing... 50% (2s)");
    host.clock.advance(1000ms);
    EXPECT_EQ(host.sidecar_saves, 1);
    EXPECT_FALSE(popup->open);
    // Opening the view is a scheduled step of its own, with its own popup, which is closed again
    // by the end of this advance.
    host.clock.advance(100ms);
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0], carrier_view_key(999, {1, 60, 400, 4}, {at(18), at(22)}));
    EXPECT_FALSE(host.popup_titled("Carrier View")->open);
    EXPECT_EQ(engine->polls, 5);
    host.clock.advance(5000ms);
    EXPECT_EQ(engine->polls, 5);  // the chain has ended
}

TEST_F(GenerationTasksTest, AStoredViewEndsAtTheFirstPollWithoutSaving) {
    // This answer makes the fake store nothing, so the entry is put into the storage below;
    // without it get_image_table() would fail and no view would be shown.
    engine->script = {PollResult::of(Kind::DONE_FROMSTORAGE)};
    const Image image(2, 1, Color{255, 144, 63, 0}, PixelFormat::rgba);
    const CarrierViewRequest r = request(999, false);
    storage[carrier_view_key(999, r.parameters, r.time_range)] =
        make_storage_entry(save_master_image(image).value(), std::vector<UtcTime>{at(18)}, r);
    tasks.on_carrier_view_generator(r);
    // 100 ms for the start and its first poll, and 100 ms more for opening the view.
    host.clock.advance(200ms);
    EXPECT_EQ(host.sidecar_saves, 0);
    EXPECT_EQ(host.shown.size(), 1u);
}

TEST(GenerationProgressText, RemainingTimes) {
    EXPECT_EQ(remaining_time_suffix(0), "");
    EXPECT_EQ(remaining_time_suffix(59), " (59s)");
    EXPECT_EQ(remaining_time_suffix(60), " (1m)");
    // Minutes are rounded up: 61 s is already 2m, so the text does not promise less time than is
    // estimated.
    EXPECT_EQ(remaining_time_suffix(61), " (2m)");
    EXPECT_EQ(remaining_time_sentence(std::nullopt), "");
    EXPECT_EQ(remaining_time_sentence(0), "");
    EXPECT_EQ(remaining_time_sentence(45), " Remaining time: 45s.");
    EXPECT_EQ(remaining_time_sentence(61), " Remaining time: 2m.");

    // A higher estimate is taken only halfway; a lower one at once.
    GenerationProgress progress;
    const auto t0 = std::chrono::steady_clock::time_point{} + 1h;
    EXPECT_EQ(progress.update(0.0, t0), "");
    EXPECT_EQ(progress.update(0.004, t0), "1%");
    // 10 s for 20 % makes 50 s in all, 40 s left.
    EXPECT_EQ(progress.update(0.2, t0 + 10s), "20% (40s)");
    EXPECT_EQ(progress.update(0.25, t0 + 20s), "25% (50s)");  // 60 s fresh: (40 + 60) / 2
    // 25 s for 50 % leaves 25 s, below the 50 s shown before, so it replaces it outright.
    EXPECT_EQ(progress.update(0.5, t0 + 25s), "50% (25s)");
    // The halfway value is 185 s, which rounds up to 4m. In floating point 0.07 * 100 can land
    // just above 7, and plain rounding up would then show 8 %.
    EXPECT_EQ(progress.update(0.07, t0 + 26s), "7% (4m)");  // 7 %, not 8 %; 345 s fresh: (25 + 345) / 2
}

// Background requests open no popup and leave the player running, unlike a foreground one. The
// list of frequencies includes the running request, at its front.
TEST_F(GenerationTasksTest, BackgroundRequestsRunOneAfterAnotherEachWithItsBox) {
    tasks.on_carrier_view_generator(request(999, true));
    tasks.on_carrier_view_generator(request(1008, true));
    tasks.on_carrier_view_generator(request(531, true));
    EXPECT_TRUE(host.popups.empty());
    host.clock.advance(100ms);
    ASSERT_EQ(engine->started.size(), 1u);
    EXPECT_EQ(tasks.task_frequencies(), (std::vector<double>{999, 1008, 531}));
    EXPECT_TRUE(tasks.background_task_running());
    EXPECT_EQ(host.player_stops, 0);
    // Set after the start, whose first poll found the script empty and was told to wait.
    engine->script = {wait(0.25), PollResult::of(Kind::DONE)};
    host.clock.advance(1000ms);
    EXPECT_EQ(host.status, "Carrier view 999 kHz: 25%");
    host.clock.advance(1000ms);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].title, "Carrier view generation complete");
    EXPECT_EQ(host.boxes[0].text, "The carrier view generation for 999kHz is ready to be viewed.");
    EXPECT_EQ(host.boxes[0].button1_text, "View later");
    EXPECT_EQ(host.boxes[0].button2_text, "View now");
    // The next one started at once with its own first poll.
    ASSERT_EQ(engine->started.size(), 2u);
    EXPECT_EQ(engine->started[1].frequency_khz, 1008);
    EXPECT_EQ(tasks.task_frequencies(), (std::vector<double>{1008, 531}));
    // The script is filled one answer at a time: a second DONE here would be taken at once by the
    // first poll of the request that starts next.
    engine->script = {PollResult::of(Kind::DONE)};
    host.clock.advance(1000ms);
    engine->script = {PollResult::of(Kind::DONE)};
    host.clock.advance(1000ms);
    EXPECT_EQ(host.boxes.size(), 3u);
    EXPECT_FALSE(tasks.background_task_running());
    EXPECT_TRUE(tasks.task_frequencies().empty());
    // The box's action stays usable after later requests have run, because the view is opened from
    // storage and not from the engine's current state.
    host.boxes[0].action2();  // "View now" of the first
    host.clock.advance(100ms);
    EXPECT_EQ(host.shown.size(), 1u);
}

TEST_F(GenerationTasksTest, CancellingTheRunningRequestStartsTheNextAndPollsItOnce) {
    tasks.on_carrier_view_generator(request(999, true));
    tasks.on_carrier_view_generator(request(1008, true));
    host.clock.advance(100ms);
    // Stops halfway between two polls, so the old request still has a poll pending 500 ms ahead
    // when the cancel arrives.
    host.clock.advance(500ms);
    const int polls_before = engine->polls;
    tasks.carrier_view_generator_callback_cancel();  // the list's removal of the running request
    auto aborting = host.popup_titled("");
    ASSERT_TRUE(aborting);
    EXPECT_EQ(aborting->text, "Aborting carrier view generation...");
    host.clock.advance(100ms);
    EXPECT_EQ(engine->cancels, 1);
    EXPECT_FALSE(aborting->open);
    ASSERT_EQ(engine->started.size(), 2u);
    EXPECT_EQ(tasks.task_frequencies(), (std::vector<double>{1008}));
    EXPECT_EQ(engine->polls, polls_before + 1);  // the new chain's first poll
    // Passes the moment at which the cancelled request's pending poll was due. Had that poll
    // survived, the count would rise by two here instead of one.
    host.clock.advance(1000ms);
    EXPECT_EQ(engine->polls, polls_before + 2);  // one chain, not two
}

TEST_F(GenerationTasksTest, AFailedGenerationIsReportedAndTheNextStarts) {
    tasks.on_carrier_view_generator(request(999, true));
    tasks.on_carrier_view_generator(request(1008, true));
    const std::string failure = "The carrier view could not be made from the recording\nb.wav\nIt could not be opened.";
    // Taken by the first poll, so the failure, its box and the start of the next request all fall
    // within the same 100 ms.
    engine->script = {PollResult::of(Kind::ERROR, {}, failure)};
    host.clock.advance(100ms);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].title, "Carrier view generation failed");
    EXPECT_EQ(host.boxes[0].text, failure);
    EXPECT_EQ(engine->started.size(), 2u);
    EXPECT_EQ(tasks.task_frequencies(), (std::vector<double>{1008}));

    // EMPTY also ends the request with a box, but under the title "Error" instead of the failure
    // title. It was the last in the list, so no background task remains.
    engine->script = {PollResult::of(Kind::EMPTY, {}, kEmptyPlanText)};
    host.clock.advance(1000ms);
    EXPECT_EQ(host.boxes.back().title, "Error");
    EXPECT_EQ(host.boxes.back().text, kEmptyPlanText);
    EXPECT_FALSE(tasks.background_task_running());
}

TEST_F(GenerationTasksTest, ForegroundCancelAndAbortingEverything) {
    tasks.on_carrier_view_generator(request(999, false));
    host.clock.advance(100ms);
    auto progress = host.popup_titled("Carrier View Generation for 999 kHz");
    // Presses the popup's cancel button. The engine is cancelled by a scheduled step, hence the
    // advance before the count is checked.
    progress->cancel();
    host.clock.advance(100ms);
    EXPECT_EQ(engine->cancels, 1);
    EXPECT_TRUE(progress->open);  // until the pending poll answers QUITTING
    host.clock.advance(1000ms);
    EXPECT_FALSE(progress->open);
    EXPECT_TRUE(host.shown.empty());

    // The same engine is used again after the cancel, which works because start() clears its
    // quitting state.
    tasks.on_carrier_view_generator(request(999, true));
    tasks.on_carrier_view_generator(request(1008, true));
    host.clock.advance(100ms);
    tasks.carrier_view_generator_in_progress_message();
    ASSERT_FALSE(host.boxes.empty());
    EXPECT_EQ(host.boxes.back().title, "Background generation in progress");
    EXPECT_EQ(host.boxes.back().text, "Wait until background generation completes.");
    // Clears the whole list, 1008 kHz included, whereas the plain cancel in the test above goes on
    // to the next request.
    host.boxes.back().action2();  // "Abort carrier view generation"
    host.clock.advance(100ms);
    EXPECT_TRUE(tasks.task_frequencies().empty());
    EXPECT_FALSE(tasks.background_task_running());
    EXPECT_EQ(host.status, "");

    // The window's close while busy: cancel, then the close again.
    tasks.on_carrier_view_generator(request(531, false));
    host.clock.advance(100ms);
    EXPECT_TRUE(tasks.is_busy());
    // The count of one below also shows that neither of the two earlier cancels asked the window
    // to close.
    tasks.carrier_view_generator_callback_cancel(true, true);
    host.clock.advance(100ms);
    EXPECT_FALSE(tasks.is_busy());
    EXPECT_EQ(host.close_requests, 1);
}

TEST_F(GenerationTasksTest, ViewsTooLargeAreRefusedAndLargeOnesConfirmed) {
    // Opened once for both answers below; the host keeps the callback, so it can be called again.
    tasks.on_generate_carrier_view(999);
    // 0.05 Hz over 800 Hz every second for 4 hours: 16000 x 14400 pixels.
    host.dialog_callback(ConfigurationAnswer::generate({999, {0.05, 1, 800, 8}, {at(18), at(22)}, true}));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].title, "Error");
    EXPECT_NE(host.boxes[0].text.find("16000 x 14400 pixels"), std::string::npos) << host.boxes[0].text;
    // Longer than the 100 ms a start takes, so an accepted request would have reached the engine
    // by now.
    host.clock.advance(200ms);
    EXPECT_TRUE(engine->started.empty());

    // 0.1 Hz over 800 Hz every 10 s for 4 hours: 8000 x 1440, reading 80 hours.
    host.dialog_callback(ConfigurationAnswer::generate({999, {0.1, 10, 800, 6}, {at(18), at(22)}, true}));
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[1].title, "Large carrier view");
    EXPECT_EQ(host.boxes[1].button1_text, "Cancel");
    EXPECT_EQ(host.boxes[1].button2_text, "Generate");
    EXPECT_NE(host.boxes[1].text.find("8000 x 1440 pixels and reads 4.0 hours"), std::string::npos) << host.boxes[1].text;
    // The request starts after this confirmation, through the same scheduled step as any other.
    host.boxes[1].action2();
    host.clock.advance(100ms);
    EXPECT_EQ(engine->started.size(), 1u);
}

}  // namespace
}  // namespace brellix::carrierview
