/*
 * Drives a real main window through opening data files, importing, carrier-view choices and the
 * emergency shutdown, with the seams around it replaced by fakes that record what the window asks
 * of them. A load runs in steps on the event loop and on a render pool, so the tests wait for the
 * window's loaded hook or for a message box instead of checking straight after the call. The
 * scheduler can hold timers back or hand them to a fake clock where the timing itself is under
 * test. Data files and their sidecars live in a temporary folder of the test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <deque>
#include <filesystem>
#include <sys/stat.h>

#include "analysis/import_test_support.h"
#include "app/fake_window_seams.h"
#include "app/memory_preferences.h"
#include "app/widgets/image_overlay.h"
#include "app/widgets/main_window.h"
#include "view/widgets/popup_stack.h"
#include "model/info_data.h"
#include "platform/multiprocessing_pool.h"
#include "app/widgets/crash_notifier.h"
#include "platform/widgets/qt_scheduler.h"
#include "support/bench_support.h"
#include "support/fake_scheduler.h"
#include "support/fake_text_renderer.h"
#include "support/temp_dir.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Row n is n minutes after 20:00, so row_date(100) is 21:40.
UtcTime row_date(int row) { return utc_time(2024, 3, 1, 20, 0) + std::chrono::minutes(row); }

// 40 channels from 500 kHz, one row a minute for 400 minutes.
void write_data_file(const fs::path& path) {
    test::write_synthetic_data_file(path, test::minute_rows_data_file(40, 500, 400, path.parent_path().string()));
}

// The access tests of the system, unless a test says otherwise.
struct ChosenAccess : FileAccess {
    // An unset optional falls through to the real test of the base class; a set one gives its
    // answer for whatever path is asked.
    std::optional<bool> readable, writable, regular;
    bool can_read(const std::string& path) const override { return readable.value_or(FileAccess::can_read(path)); }
    bool can_write_folder(const std::string& folder) const override {
        return writable.value_or(FileAccess::can_write_folder(folder));
    }
    bool is_regular_file(const std::string& path) const override {
        return regular.value_or(FileAccess::is_regular_file(path));
    }
    std::optional<std::errc> look_error;  // the name cannot be looked at
    // An unset look_error leaves the question to the system. Otherwise the type is none with the
    // error set, which is how std::filesystem reports that a type could not be found out.
    std::filesystem::file_type type_at(const std::string& path, std::error_code& error) const override {
        if (!look_error) return FileAccess::type_at(path, error);
        error = std::make_error_code(*look_error);
        return std::filesystem::file_type::none;
    }
};

// Writes down the side-panel updates in the order they arrive. RecordingPanel appends to the same
// vector, so a test can check the order across both. The frequencies are cut to whole kHz to keep
// the entries short.
struct RecordingLink : test::FakeSidePanels {
    std::vector<std::string> calls;
    void update_database_widget(std::optional<double> f) override {
        calls.push_back("database " + (f ? std::to_string(int(*f)) : std::string("none")));
    }
    void update_logbook_widget(std::optional<double> f) override {
        calls.push_back("logbook " + (f ? std::to_string(int(*f)) : std::string("none")));
    }
};

// The panel's part of the calls: a frequency's settings arriving.
struct RecordingPanel : test::FakePlayerPanel {
    // Not owned: SetUp points it at the vector of RecordingLink. While it is null, nothing is
    // recorded.
    std::vector<std::string>* calls = nullptr;
    void set_frequency(std::optional<double> f, double, bool) override {
        // A call without a frequency leaves no entry, so a load without a stored player position
        // shows just the "none" entries of the side panels.
        if (f && calls != nullptr) calls->push_back("parameters " + std::to_string(int(*f)));
    }
    std::vector<UtcTime> dates;
    std::string analysis;
    // Stays unset until the window decides, which tells "switched off" apart from "not told".
    std::optional<bool> phasing;
    void radio_date_data(UtcTime date) override { dates.push_back(date); }
    void set_analysis_name(const std::string& name) override { analysis = name; }
    void enable_phasing(bool enable) override { phasing = enable; }
};

// Counts the calls that end a playback or the radio. The shutdown reports success, so the window's
// closing path is not held up by it.
struct CountingRadio : test::FakeRadio {
    int shutdowns = 0;
    int stops = 0;
    std::pair<bool, std::string> radio_shutdown() override {
        ++shutdowns;
        return {true, {}};
    }
    void stop_player(bool) override { ++stops; }
};

// The carrier views of a file: a queue of background generations whose first
// entry runs; records what the window asks of it.
struct RecordingCarrierViews : test::FakeCarrierViews {
    // Three queued generations: after one is removed, the window should show a list of two.
    std::vector<double> tasks{1000.0, 1010.0, 1020.0};
    bool first_running = true;
    bool background_running = false;
    std::vector<std::string> calls;

    bool background_task_running() const override { return background_running; }
    void in_progress_message() override { calls.push_back("in progress"); }

    // Records the number of tasks the window passed in, not the size of its own queue, so the test
    // sees what the user would. The callback is dropped; tests hand their choices to the window
    // directly.
    void show_selection_dialog(const nlohmann::ordered_json&, const std::vector<double>& task_frequencies, bool open,
                               std::function<void(const CarrierViewChoice&)>) override {
        calls.push_back("list of " + std::to_string(task_frequencies.size()) + (open ? " (view open)" : ""));
    }
    std::vector<double> task_frequencies() const override { return tasks; }
    bool first_task_running() const override { return first_running; }
    // The index must be below tasks.size(), as erase does not check it. Keeping other positions
    // out is up to the window, which the cases with index 3 and -1 test.
    void remove_task(std::size_t index) override {
        calls.push_back("remove " + std::to_string(index));
        tasks.erase(tasks.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // Takes the front entry off, as that is the one that runs; the queue must not be empty.
    void cancel_running() override {
        calls.push_back("cancel running");
        tasks.erase(tasks.begin());
    }
    void open_carrier_view(const std::string& key) override { calls.push_back("open " + key); }
    void close_carrier_view() override { calls.push_back("close view"); }
};

// An import dialog that confirms at once, after changing a method's settings in
// the mapping it was given.
struct ConfirmingImportDialog : test::FakeImportDialog {
    int opened = 0;
    nlohmann::ordered_json last_path;
    // The parameters come by reference, so the edit lands in the caller's own mapping without
    // being handed back. Both callbacks run before this returns: the window gets the error and
    // then the confirmation while it is still inside its own call to open the dialog.
    bool show_dialog(const nlohmann::ordered_json& import_path, const std::string&, nlohmann::ordered_json& parameters,
                     std::function<void(const std::string&, nlohmann::ordered_json)> callback,
                     DialogErrorCallback error_callback, const std::string&) override {
        ++opened;
        last_path = import_path;
        parameters["f5k"]["title"] = "Night";
        error_callback("Channel Analysis Configuration: Illegal input", "Bad value");
        callback("OK", {{"command", "f5k"}, {"import_path", "/data/new"}, {"qth_uuid", "u2"}});
        return true;
    }
};

// A file browser that keeps what it was asked and the callback; the test picks
// a file through it, or cancels by picking nothing.
struct RecordingFileBrowser : test::FakeFileBrowser {
    std::optional<FileBrowserRequest> request;
    std::function<void(const std::string&, const std::string&)> pick;
    // Returns at once with nothing chosen, like a dialog left open. The load goes on when the test
    // calls pick with a file and its folder.
    bool show_dialog(const FileBrowserRequest& asked,
                     std::function<void(const std::string&, const std::string&)> callback) override {
        request = asked;
        pick = std::move(callback);
        return true;
    }
};

// An import whose poll answers come from the test.
struct ScriptedImport : ImportRun {
    // Needs at least one entry before the first poll.
    std::deque<PollResult> answers;
    Status start() override { return succeeded(); }
    Status wait_for_start() override { return succeeded(); }
    bool is_busy() const override { return true; }
    PollResult poll_result() override {
        // The last answer stays in the queue and is given again at each later poll. With {a, b}
        // the polls get a, b, b, b; with a single "done" the window may poll as often as it likes.
        PollResult next = answers.front();
        if (answers.size() > 1) answers.pop_front();
        return next;
    }
    void cancel() override {}
};

// The window's timers, except that with `hold_polls` set every 0.1 s one-shot
// after the first is held back, never fired by itself: a load then gets past its
// first wait only, and what polls the image build after that is the build's own
// wake-up. With `by_hand` set, new one-shots wait on the fake clock `hand`, which
// only the test moves.
struct PollHoldingScheduler : Scheduler {
    QtScheduler real;
    test::FakeScheduler hand;
    bool by_hand = false;
    bool hold_polls = false;
    int polls_passed = 0;
    // Shares its entries with the timers handed to the window, so a test can see whether the
    // window stopped them.
    std::vector<std::shared_ptr<ScheduledTimer::Entry>> held;

    // Repeating timers run on Qt's clock whichever mode is set.
    ScheduledTimer repeating(std::chrono::milliseconds interval, Callback callback) override {
        return real.repeating(interval, std::move(callback));
    }
    // by_hand takes precedence over hold_polls. In the second test the order matters: polls_passed
    // is counted up only if polls are held and the delay is 100 ms, so other one-shots pass
    // without using up the single wait that is let through.
    ScheduledTimer one_shot(std::chrono::milliseconds delay, Callback callback) override {
        if (by_hand) return hand.one_shot(delay, std::move(callback));
        if (!hold_polls || delay != 100ms || polls_passed++ == 0) return real.one_shot(delay, std::move(callback));
        // The entry is kept here and also behind the returned timer. Stopping that timer marks the
        // shared entry as finished, though nothing here ever started a clock for it.
        held.push_back(make_entry(std::move(callback), false));
        return ScheduledTimer(held.back());
    }
    ScheduledTimer next_frame(Callback callback) override { return real.next_frame(std::move(callback)); }
    Clock::time_point now() const override { return real.now(); }
    // Fires the held timers that are still due.
    void release_held() {
        // The list is emptied before the callbacks run. A callback that starts another poll then
        // adds to the new list and cannot disturb the loop.
        for (const auto& entry : std::exchange(held, {})) fire(*entry);
    }
};

// Sets up a started window without data. The window is declared after the store, radio, scheduler,
// pools and fakes it has pointers to, so it is destroyed before them; keep that order when adding
// members.
struct MainWindowLoadTest : ::testing::Test {
    test::TempDir dir;
    MemoryPreferences store;
    CountingRadio radio;
    PollHoldingScheduler scheduler;
    RenderPool render_pool{2};
    RenderPoolJobs pool{render_pool};
    // A pointer, so that a derived fixture can put another pool in its place before SetUp hands it
    // to the window.
    OverviewJobPool* overview_pool = &pool;
    std::shared_ptr<ChosenAccess> access = std::make_shared<ChosenAccess>();
    std::shared_ptr<RecordingLink> link = std::make_shared<RecordingLink>();
    std::shared_ptr<RecordingPanel> panel = std::make_shared<RecordingPanel>();
    std::shared_ptr<RecordingCarrierViews> carrier_views = std::make_shared<RecordingCarrierViews>();
    std::shared_ptr<ConfirmingImportDialog> import_dialog = std::make_shared<ConfirmingImportDialog>();
    std::shared_ptr<RecordingFileBrowser> file_browser = std::make_shared<RecordingFileBrowser>();
    // Looked at when an import is made, so a test may set it after SetUp and change it between two
    // imports. Left empty, it lets the real engine run.
    std::deque<PollResult> import_answers;
    std::vector<std::string> emergency;
    test::FakeWindowSeams fakes;
    std::unique_ptr<MainWindow> window;
    int loads = 0;

    void SetUp() override {
        MainWindowServices s;
        s.preferences = &store;
        s.scheduler = &scheduler;
        s.minimum_late_startup = 0ms;
        // A fixed answer keeps the version check off the network.
        s.get_version = [] { return UpdateCheckResult{"VERSION", 1, {}}; };
        s.overview_pool = overview_pool;
        s.scale_font = std::make_shared<test::FakeTextRenderer>(12);
        s.file_access = access;
        fakes.radio = &radio;
        fakes.side_panels = link.get();
        // The panel and the side panels write into one list, which is what makes their relative
        // order visible.
        panel->calls = &link->calls;
        fakes.player_panel = panel.get();
        fakes.carrier_views = carrier_views.get();
        fakes.import_dialog = import_dialog.get();
        fakes.file_browser = file_browser.get();
        s.make_import = [this](nlohmann::ordered_json configuration, int max_threads) {
            // Without answers from the test the engine imports.
            if (import_answers.empty()) return engine_import_run_factory(nullptr)(std::move(configuration), max_threads);
            // The script works on a copy of the answers, so polling does not use up
            // import_answers.
            auto import = std::make_unique<ScriptedImport>();
            import->answers = import_answers;
            return std::unique_ptr<ImportRun>(std::move(import));
        };
        // Both ends of the emergency path are recorded in one list instead of being carried out; a
        // real stop would end the test program.
        s.stop_application = [this] { emergency.push_back("stop"); };
        s.show_crash_report = [this](const std::string& text) { emergency.push_back("crash report " + text); };
        // Stored before the window is made, so the window finds it when it starts.
        store.entries["update_check"] = "no";
        window = std::make_unique<MainWindow>(std::move(s), fakes.seams());
        // Counts finished loads; a refused or failed one leaves the number as it is.
        window->set_on_loaded([this] { ++loads; });
        window->show();
        // The start goes on in the event loop after show(), and a test should not act on a
        // half-started window.
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->started(); }, 5000));
    }

    // Waits for one more finished load than before, since the count runs on through a test. On
    // failure the message carries the box on screen, if one came up. The assertion ends this
    // helper alone; the calling test goes on after it.
    void load(const std::string& path) {
        const int before = loads;
        window->load_callback(path);
        const bool loaded = QTest::qWaitFor([&] { return loads > before; }, 10000);
        // Asked for only after a failure: on success there is usually no box, and box() would wait
        // its full 5 seconds for one.
        const auto shown = loaded ? std::nullopt : box();
        ASSERT_TRUE(loaded) << path << (shown ? ": " + std::get<0>(*shown) + " / " + std::get<1>(*shown) : "");
    }

    // The box on screen, or none: waits for one to come up (a load's box follows
    // its 0.1 s step; the wait ends as soon as the box is there).
    std::optional<std::tuple<std::string, std::string, std::string>> box(int wait_ms = 5000) const {
        (void)QTest::qWaitFor([this] { return window->message_box_popup() != nullptr; }, wait_ms);
        // The popup is looked up afresh, so a wait that ran out and a box that never came are the
        // same case: no value. A check that no box comes therefore costs the whole wait, which is
        // why such checks pass 100 ms.
        Popup* popup = window->message_box_popup();
        if (popup == nullptr) return std::nullopt;
        const auto* text = popup->findChild<QLabel*>("message_box_text");
        const auto* button = popup->findChild<QPushButton*>("message_box_button1");
        return std::tuple{popup->options().title.toStdString(), text->text().toStdString(),
                          button->text().toStdString()};
    }

    // True when the three buttons are enabled together. False says no more than that at least one
    // of them is disabled.
    bool data_buttons_enabled() const {
        const MainLayout& layout = window->widgets();
        return layout.button_carrier_views->isEnabled() && layout.button_analysis->isEnabled() &&
               layout.button_more->isEnabled();
    }
};

// A sidecar written before the load gives the window an analysis and a player position to restore.
// The position must reach the history, the panels and the marker without starting the radio's
// playback.
TEST_F(MainWindowLoadTest, AFileOpensWithItsAnalysisAndPlayerPositionWithoutPlaying) {
    const fs::path path = dir / "night.brx";
    write_data_file(path);
    InfoData sidecar;
    // The sidecar has the data file's name with another extension; that is how the window finds
    // it.
    sidecar.info_file_path = (dir / "night.bri").string();
    sidecar.set_active_analysis("analysis_10k");
    // 700 kHz at row 100, which is 21:40, set within the analysis that is stored as the active
    // one.
    sidecar.set_player_data(700.0, row_date(100), "analysis_10k");
    sidecar.save();

    EXPECT_FALSE(data_buttons_enabled());
    load(path.string());

    EXPECT_EQ(window->windowTitle().toStdString(), "Brellix (" + path.string() + ")");
    EXPECT_TRUE(data_buttons_enabled());
    EXPECT_TRUE(window->popups().empty());
    EXPECT_EQ(window->csv_path(), path.string());
    EXPECT_EQ(window->active_analysis_name(), "analysis_10k");
    EXPECT_EQ(window->sdr_sampling_rate_offset_compensation(), "OFF");
    EXPECT_NE(window->carrier_view_generator(), nullptr);
    // 400 rows: the first level with at least 364 lines.
    EXPECT_EQ(window->zoom_levels().zoom_factor_x(), 1);
    EXPECT_EQ(window->zoom_levels().zoom_factor_y(), 8);
    EXPECT_EQ(window->settings().csv_folder, dir.path().string());

    // The player position is back, with its marker in view, and nothing plays.
    EXPECT_EQ(window->coordinates_player().frequency_khz(), 700.0);
    EXPECT_EQ(window->coordinates_player().date(), row_date(100));
    EXPECT_EQ(window->frequency_history().entries(), std::vector<double>{700.0});
    // The player panel gets the frequency's settings before the database and the logbook follow.
    EXPECT_EQ(link->calls, (std::vector<std::string>{"parameters 700", "database 700", "logbook 700"}));
    // Comparing the whole vector also shows that the date was sent just once.
    EXPECT_EQ(panel->dates, std::vector<UtcTime>{row_date(100)});
    EXPECT_EQ(panel->analysis, "analysis_10k");
    EXPECT_EQ(panel->phasing, false);
    const OverlayCircle& marker = window->widgets().image_overlay->state().player_marker();
    // Checked apart from the ranges below, which are half-open: a marker at x == width would
    // already lie outside the image.
    EXPECT_NE(marker.centre, kHiddenPoint);
    const PixelSize view = window->image_view_size();
    EXPECT_GE(marker.centre.x, 0);
    EXPECT_LT(marker.centre.x, view.width);
    EXPECT_GE(marker.centre.y, 0);
    EXPECT_LT(marker.centre.y, view.height);
}

// Only the first 0.1 s wait of the load may fire. If the image build did not wake the window
// itself, the load would stay where it is and load() would run into its time limit.
TEST_F(MainWindowLoadTest, TheImageBuildsWakeUpsFinishTheLoadWithoutWaitingForThePollTimer) {
    const fs::path path = dir / "night.brx";
    write_data_file(path);
    // Set after SetUp, so polls_passed is still 0 and the load's first wait is the one that
    // passes.
    scheduler.hold_polls = true;
    load(path.string());
    EXPECT_TRUE(window->popups().empty());
    EXPECT_EQ(window->windowTitle().toStdString(), "Brellix (" + path.string() + ")");
    ASSERT_TRUE(window->analysis_view().shown());
    // Without a held timer the loop below would pass without checking a thing.
    ASSERT_FALSE(scheduler.held.empty());
    // Each poll that a wake-up ran stopped its timer: none runs a step again.
    for (const auto& entry : scheduler.held) EXPECT_TRUE(entry->finished);
    // Firing the stopped timers late must not run a load step a second time: the count stays at 1
    // and the panels get no further updates.
    scheduler.release_held();
    QApplication::processEvents();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(link->calls, (std::vector<std::string>{"database none", "logbook none"}));
}

// Pressing the button already ends the session's playback, before the user has chosen a file. The
// test fixes what is gone at that point, the play position, and what has to stay: the file, its
// title and its image.
TEST_F(MainWindowLoadTest, TheLoadButtonAsksInTheLastFolderAndACancelOnlyEndsThePlayback) {
    const fs::path first = dir / "night.brx";
    write_data_file(first);
    load(first.string());
    // The load may have stopped the player too, so the button's own stop is counted from here.
    const int stops = radio.stops;

    QTest::mouseClick(window->widgets().button_load, Qt::LeftButton);
    ASSERT_TRUE(file_browser->request);
    const FileBrowserRequest& asked = *file_browser->request;
    EXPECT_EQ(asked.title, "Load Brellix project");
    EXPECT_EQ(asked.action_names, std::vector<std::string>{"Load"});
    EXPECT_EQ(asked.start_folder, dir.path().string());
    EXPECT_EQ(asked.file_filters, (std::vector<std::string>{"*.csv", "*.CSV", "*.brx", "*.BRX"}));
    EXPECT_TRUE(asked.sort_reversed);
    // The playback has ended; cancelling the browser then changes nothing else.
    EXPECT_EQ(radio.stops, stops + 1);
    EXPECT_FALSE(window->coordinates_player().is_valid());
    QApplication::processEvents();
    EXPECT_EQ(window->windowTitle().toStdString(), "Brellix (" + first.string() + ")");
    EXPECT_TRUE(window->analysis_view().shown());
    EXPECT_FALSE(box(100));

    // A picked file loads.
    const fs::path second = dir / "morning.brx";
    write_data_file(second);
    // The browser's callback takes the file and then its folder.
    file_browser->pick(second.string(), dir.path().string());
    ASSERT_TRUE(QTest::qWaitFor([this] { return loads == 2; }, 10000));
    EXPECT_EQ(window->windowTitle().toStdString(), "Brellix (" + second.string() + ")");
}

// Runs a table of unusable paths through the same call and compares title, text and button of the
// box. The order of the window's checks shows in the wording: missing access, nothing at the name,
// something that is no file, and a file whose content is refused are told apart.
TEST_F(MainWindowLoadTest, RefusedLoadsSayWhy) {
    const fs::path good = dir / "night.brx";
    write_data_file(good);
    const fs::path corrupt = dir / "broken.brx";
    // Starts like a data file but breaks off inside a key, so it is the parser that stumbles.
    test::write_file(corrupt, "{\"id\": \"quarvel data file v1\", \"quarvel_version\": 1492, \"analysis_l");
    // Opening a FIFO for reading blocks until a writer comes. A load that opened it before looking
    // at its type would hang the test.
    ASSERT_EQ(::mkfifo((dir / "pipe.brx").c_str(), 0600), 0);
    fs::create_directory(dir / "folder.brx");
    struct Case {
        std::string path;
        // Changes the access answers for this case, starting from the system's own.
        std::function<void(ChosenAccess&)> access;
        std::string title, text, button;
    };
    const Case cases[] = {
        {good.string(), [](ChosenAccess& a) { a.readable = false; }, "Load Error",
         "No read access to " + good.string(), "OK"},
        {good.string(), [](ChosenAccess& a) { a.writable = false; }, "Load Error",
         "No write access to path " + dir.path().string(), "OK"},
        // Nothing at the name, in a folder that is there and in one that is not.
        {(dir / "gone.brx").string(), [](ChosenAccess&) {}, "Error",
         "File " + (dir / "gone.brx").string() + " was not found.", "OK"},
        {(dir / "no folder/gone.brx").string(), [](ChosenAccess&) {}, "Error",
         "File " + (dir / "no folder/gone.brx").string() + " was not found.", "OK"},
        {(good / "inside.brx").string(), [](ChosenAccess&) {}, "Error",
         "File " + (good / "inside.brx").string() + " was not found.", "OK"},
        // In a folder the user may not enter (root, who runs the tests, enters any).
        {(dir / "closed/night.brx").string(),
         [](ChosenAccess& a) {
             // The two answers belong together: the name does not count as a regular file, and the
             // look at its type fails for lack of permission. That has to give the access message
             // and not "was not found".
             a.regular = false;
             a.look_error = std::errc::permission_denied;
         },
         "Load Error", "No read access to " + (dir / "closed/night.brx").string(), "OK"},
        // Something that is no file at the name: a FIFO (never waited on), a folder, a device.
        {(dir / "pipe.brx").string(), [](ChosenAccess&) {}, "Error",
         "File " + (dir / "pipe.brx").string() + " is not a regular file.", "OK"},
        {(dir / "folder.brx").string(), [](ChosenAccess&) {}, "Error",
         "File " + (dir / "folder.brx").string() + " is not a regular file.", "OK"},
        {"/dev/null", [](ChosenAccess&) {}, "Error", "File /dev/null is not a regular file.", "OK"},
        {corrupt.string(), [](ChosenAccess&) {}, "Error loading " + corrupt.string(), "Incompatible or corrupt file",
         "Dismiss"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        *access = ChosenAccess{};
        // The window shares this object, so it was reset in place just above; no case sees the
        // answers of the one before.
        c.access(*access);
        window->load_callback(c.path);
        const auto shown = box();
        // Ends the test before an empty optional would be dereferenced.
        ASSERT_TRUE(shown);
        EXPECT_EQ(*shown, std::tuple(c.title, c.text, c.button));
        EXPECT_EQ(window->popups().size(), 1u);  // the box alone: no progress popup stays
        // The box must be gone before the next case, or box() would find this one again and
        // compare the wrong text.
        QTest::mouseClick(window->message_box_popup()->findChild<QPushButton*>("message_box_button1"), Qt::LeftButton);
    }
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(window->windowTitle(), "Brellix");
}

// By the time the second file turns out to be unusable, the first one has been closed and its
// state saved. The window must then look as if nothing were loaded, with no scale, marker or
// crosshair left from the first file.
TEST_F(MainWindowLoadTest, AFileTheLoaderRefusesLeavesNoFileShownButTheFirstKeepsItsViewingState) {
    const fs::path good = dir / "night.brx";
    write_data_file(good);
    load(good.string());
    // Loading alone writes no sidecar, so one found later comes from leaving the file.
    ASSERT_FALSE(fs::exists(dir / "night.bri"));

    // The scales are there now, which gives the later check for null its meaning.
    for (const StripSide side : {StripSide::top, StripSide::bottom, StripSide::left, StripSide::right})
        ASSERT_NE(window->scale_strip(side), nullptr);
    auto* overlay = window->findChild<ImageOverlay*>("image_overlay");
    // The file has no stored play position, so marker and crosshair are placed by hand; otherwise
    // they would be hidden from the start and the checks at the end would prove nothing.
    overlay->set_player_marker(100, 100, 1);
    overlay->set_crosshair(120, 80);

    const fs::path corrupt = dir / "broken.brx";
    test::write_file(corrupt, "not a data file");
    window->load_callback(corrupt.string());
    // Waits for the box, which comes after the first file has been put away.
    ASSERT_TRUE(box());
    EXPECT_TRUE(fs::exists(dir / "night.bri"));  // saved before the second file was read
    EXPECT_EQ(window->loaded_data(), nullptr);
    EXPECT_FALSE(window->analysis_view().shown());
    EXPECT_EQ(window->windowTitle(), "Brellix");
    EXPECT_FALSE(data_buttons_enabled());
    // Nothing of the first file's view stays on screen.
    for (const StripSide side : {StripSide::top, StripSide::bottom, StripSide::left, StripSide::right})
        EXPECT_EQ(window->scale_strip(side), nullptr) << static_cast<int>(side);
    EXPECT_TRUE(overlay->state().player_marker_hidden());
    EXPECT_EQ(overlay->state().crosshair_h(), (OverlayLine{kHiddenPoint, kHiddenPoint}));
    EXPECT_EQ(overlay->state().crosshair_v(), (OverlayLine{kHiddenPoint, kHiddenPoint}));
}

TEST_F(MainWindowLoadTest, ACalibratedFileOpensWithTheFilesClockCompensation) {
    const fs::path path = dir / "calibrated.brx";
    // Works on a copy, so a sidecar saved beside the data file ends up in the temporary folder and
    // not in the test data.
    fs::copy_file(fs::path(BRELLIX_SOURCE_TEST_DATA) / "model/current_f10k_known1.brx", path);
    load(path.string());
    EXPECT_EQ(window->sdr_sampling_rate_offset_compensation(), "FILE");
    // No stored player position: no marker, an empty history.
    EXPECT_FALSE(window->coordinates_player().is_valid());
    EXPECT_TRUE(window->frequency_history().entries().empty());
    EXPECT_EQ(window->widgets().image_overlay->state().player_marker().centre, kHiddenPoint);
}

// A stored analysis name is used when the file has it, even if it is not the first; a name the
// file lacks falls back to the first one.
TEST_F(MainWindowLoadTest, TheSidecarsAnalysisOpensWhenTheFileHasIt) {
    // The file holds analysis_9k, then analysis_10k.
    const std::pair<std::string, std::string> cases[] = {{"analysis_10k", "analysis_10k"},
                                                         {"analysis_gone", "analysis_9k"}};
    int n = 0;
    for (const auto& [stored, opened] : cases) {
        SCOPED_TRACE(stored);
        // A new name for each case, two0.brx and two1.brx. Loading the second file saves the state
        // of the first, which with a shared name would overwrite the sidecar just prepared.
        const fs::path path = dir / ("two" + std::to_string(n++) + ".brx");
        fs::copy_file(fs::path(BRELLIX_SOURCE_TEST_DATA) / "model/calibration_v2_fmw.brx", path);
        InfoData sidecar;
        sidecar.info_file_path = sidecar_path(path.string());
        sidecar.set_active_analysis(stored);
        sidecar.save();
        load(path.string());
        EXPECT_EQ(window->active_analysis_name(), opened);
    }
}

// Changing the analysis rebuilds the image of the loaded data without loading the file again, so
// the played frequency and date should come through unchanged.
TEST_F(MainWindowLoadTest, AnotherAnalysisOfTheFileKeepsThePlayerPosition) {
    const fs::path path = dir / "two.brx";
    fs::copy_file(fs::path(BRELLIX_SOURCE_TEST_DATA) / "model/calibration_v2_fmw.brx", path);
    load(path.string());
    EXPECT_EQ(window->active_analysis_name(), "analysis_9k");  // the first of the list
    EXPECT_EQ(panel->phasing, true);                           // two I/Q channels
    const UtcTime begin = *window->loaded_data()->date_begin;
    // Set directly on the coordinates, at the first date of the data; nothing has to play for
    // this.
    window->coordinates_player().set(1000.0, begin);

    window->analysis_options_callback("open_analysis", std::string("analysis_10k"));
    EXPECT_EQ(window->popups().size(), 1u);  // the rebuild's progress
    // The rebuild runs in the event loop, and its end shows in the progress popup going away. The
    // loaded hook is not what this test waits for.
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->popups().empty(); }, 5000));
    EXPECT_EQ(window->active_analysis_name(), "analysis_10k");
    EXPECT_EQ(panel->analysis, "analysis_10k");
    // The choice is also entered in the viewing state, from which a later load picks its analysis.
    EXPECT_EQ(window->info_data()->get_active_analysis(), "analysis_10k");
    EXPECT_EQ(window->coordinates_player().frequency_khz(), 1000.0);
    EXPECT_EQ(window->coordinates_player().date(), begin);

    // The analysis on screen: nothing at all happens.
    window->analysis_options_callback("open_analysis", std::string("analysis_10k"));
    // Can be checked without waiting, because the progress popup of a real change is up as soon as
    // the call returns.
    EXPECT_TRUE(window->popups().empty());
}

// Goes through both ends of an import. A "done" answer names a file, which is loaded like one the
// user picked; an error answer means a worker crashed, and the whole program is taken down.
TEST_F(MainWindowLoadTest, AnImportFromTheWindowLoadsItsFileAndAWorkerFailureEndsTheProgram) {
    const fs::path path = dir / "night.brx";
    write_data_file(path);
    // One answer is enough, as the last one is repeated.
    import_answers = {PollResult::done(path.string())};
    window->import_callback("OK", {{"command", "f9k"}, {"import_path", dir.path().string()}, {"qth_uuid", "u7"}});
    ASSERT_TRUE(QTest::qWaitFor([this] { return loads == 1; }, 10000));
    EXPECT_EQ(window->windowTitle().toStdString(), "Brellix (" + path.string() + ")");
    // The confirmed source, method and location are kept for the next dialog.
    EXPECT_EQ(window->settings().import_method, "f9k");
    EXPECT_EQ(window->settings().import_qth_uuid, "u7");
    EXPECT_EQ(window->settings().import_path, dir.path().string());
    EXPECT_TRUE(emergency.empty());

    // Set between the imports; the next ScriptedImport copies it when it is made.
    import_answers = {PollResult::error("Crash in process _worker_func\nline\n")};
    window->import_callback("OK", {{"command", "f9k"}, {"import_path", dir.path().string()}, {"qth_uuid", "u7"}});
    ASSERT_TRUE(QTest::qWaitFor([this] { return !emergency.empty(); }, 5000));
    // The application is told to stop before the report is shown, and the worker's text arrives
    // unaltered.
    EXPECT_EQ(emergency, (std::vector<std::string>{"stop", "crash report Crash in process _worker_func\nline\n"}));
    EXPECT_EQ(radio.shutdowns, 1);
    EXPECT_FALSE(window->isVisible());
    // The first file was open with a viewing state, which an ordinary change of file would have
    // saved; the emergency path skips that as well as the preferences.
    EXPECT_FALSE(fs::exists(dir / "night.bri"));  // nothing is written on this path
    EXPECT_EQ(store.writes, 0);
}

// import_answers stays empty, so the real engine reads a generated recording. This takes longer
// than a scripted import, hence the limit of 30 seconds.
TEST_F(MainWindowLoadTest, RecordingsImportedFromTheWindowOpenInIt) {
    const fs::path recordings = dir / "recordings";
    fs::create_directory(recordings);
    test::write_quiet_recording(recordings / "band.wav", utc_time(2024, 3, 1, 20, 0), 80);
    window->import_callback("OK", test::import_parameters("f10k", recordings.string()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return loads == 1; }, 30000));
    const DataContainer* loaded = window->loaded_data();
    ASSERT_NE(loaded, nullptr);
    // The engine puts its data file in the folder of the recordings, and the window opens it from
    // there.
    EXPECT_EQ(fs::path(*loaded->load_path).parent_path(), recordings);
    EXPECT_EQ(window->active_analysis_name(), "analysis_10k");
    EXPECT_TRUE(window->analysis_view().shown());
    EXPECT_TRUE(window->popups().empty());
}

// The first click is refused while a background generation runs, the second goes through. The
// refusal has to come before anything is touched, so the dialog stays closed and the radio is not
// stopped.
TEST_F(MainWindowLoadTest, TheImportButtonEndsTheSessionAndHandsTheDialogTheWindowsSettings) {
    // A background carrier-view generation refuses the end of the session.
    carrier_views->background_running = true;
    QTest::mouseClick(window->widgets().button_import, Qt::LeftButton);
    EXPECT_EQ(import_dialog->opened, 0);
    EXPECT_EQ(carrier_views->calls, std::vector<std::string>{"in progress"});
    EXPECT_EQ(radio.stops, 0);

    carrier_views->background_running = false;
    // The import that the dialog's confirmation starts must have an answer to poll.
    import_answers = {PollResult::quitting()};
    QTest::mouseClick(window->widgets().button_import, Qt::LeftButton);
    EXPECT_EQ(import_dialog->opened, 1);
    EXPECT_EQ(radio.stops, 1);
    // The dialog edited the window's own parameter sets, and its error is a box.
    EXPECT_EQ(window->settings().import_parameters["f5k"]["title"], "Night");
    // The box comes from the dialog's error callback, although the same dialog then confirmed the
    // import.
    EXPECT_EQ(box(), std::tuple(std::string("Channel Analysis Configuration: Illegal input"), std::string("Bad value"),
                                std::string("OK")));
    // The folder is the one from the confirmation, not the one the dialog was opened with.
    EXPECT_EQ(window->settings().import_path, "/data/new");
    EXPECT_EQ(window->settings().import_method, "f5k");
    EXPECT_TRUE(window->import_flow().running());
}

// Neither failure may keep the second file from opening, so load() is expected to succeed while
// two boxes wait to be read. They come one after the other: saving the first file's state fails
// first, then reading the second's.
TEST_F(MainWindowLoadTest, AViewingStateThatCannotBeWrittenOrReadIsToldAndTheFileStillOpens) {
    const fs::path first = dir / "night.brx";
    write_data_file(first);
    load(first.string());
    // The first file's sidecar cannot be written (a folder stands in its place),
    // the second file's cannot be read.
    fs::create_directory(dir / "night.bri");
    const fs::path second = dir / "other.brx";
    // Copies the data file alone; the sidecar of the copy is written by hand next.
    fs::copy_file(first, second);
    test::write_file(dir / "other.bri", "{not a viewing state");

    load(second.string());
    EXPECT_EQ(window->csv_path(), second.string());
    auto shown = box();
    ASSERT_TRUE(shown);
    EXPECT_EQ(std::get<0>(*shown), "Error");
    // Just the beginning is compared, as the system's reason for the failure follows it.
    EXPECT_TRUE(std::get<1>(*shown).starts_with("The viewing state of the data file could not be saved: "))
        << std::get<1>(*shown);
    // The second box can be read only after the first has been dismissed.
    QTest::mouseClick(window->message_box_popup()->findChild<QPushButton*>("message_box_button1"), Qt::LeftButton);
    shown = box();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(std::get<1>(*shown).starts_with("The viewing state in " + (dir / "other.bri").string() +
                                                " could not be read (cannot read the sidecar: "))
        << std::get<1>(*shown);
    EXPECT_TRUE(std::get<1>(*shown).ends_with("); the file opens without it.\nIt was set aside as " +
                                              (dir / "other.bri.unreadable").string() + "."))
        << std::get<1>(*shown);
    // The bad sidecar is moved aside with its content unchanged, which leaves its name free for a
    // new one.
    EXPECT_EQ(test::read_file(dir / "other.bri.unreadable"), "{not a viewing state");
}

// Sends choices to the window as the dialog would and compares the calls that reach the carrier
// views. After a removal the list is shown again 0.2 s later, which is followed to the millisecond
// on the fake clock.
TEST_F(MainWindowLoadTest, TheCarrierViewListCarriesOutTheChoice) {
    struct Case {
        CarrierViewChoice choice;
        std::vector<std::string> calls;  // the list shown again 0.2 s later where it is the last call
    };
    // Leaves the index at -1 for commands that do not name a task.
    const auto choice = [](std::string command, std::string key = {}, long long index = -1) {
        CarrierViewChoice c;
        c.command = std::move(command);
        c.key = std::move(key);
        c.index = index;
        return c;
    };
    // The queue holds three tasks and its first one runs. Position 2 is therefore removed,
    // position 0 cancelled, and both leave two to list. Positions 3 and -1 are outside the queue
    // and have no effect, as has an unknown command.
    const Case cases[] = {
        {choice("OPEN", "1000.0_2024"), {"open 1000.0_2024"}},
        {choice("SHOWANALYSIS"), {"close view"}},
        {choice("REMOVETASK", {}, 2), {"remove 2", "list of 2"}},
        {choice("REMOVETASK", {}, 0), {"cancel running", "list of 2"}},
        {choice("REMOVETASK", {}, 3), {}},
        {choice("REMOVETASK", {}, -1), {}},
        {choice("ANYTHING"), {}},
    };
    // From here on the window's one-shots wait for the test to move the clock, so the 200 ms delay
    // does not depend on the machine's speed.
    scheduler.by_hand = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice.command + " " + std::to_string(c.choice.index));
        *carrier_views = RecordingCarrierViews{};
        // The fake was reset in place just before, so the window still points to it and finds
        // three tasks again.
        window->button_carrier_views_callback(c.choice);
        // What must have happened before the delay is over: the expected calls without a closing
        // list. For "remove 2", "list of 2" that is "remove 2" alone.
        std::vector<std::string> before = c.calls;
        if (!before.empty() && before.back().starts_with("list of")) before.pop_back();
        // At 199 ms the list must not be back yet; the one millisecond that follows makes it due.
        scheduler.hand.advance(199ms);
        EXPECT_EQ(carrier_views->calls, before);
        scheduler.hand.advance(1ms);
        EXPECT_EQ(carrier_views->calls, c.calls);
    }
    // Position 0 before its generation runs: the list stays and is shown again.
    *carrier_views = RecordingCarrierViews{};
    // The first task is still waiting, so there is no running generation to cancel, and the window
    // does not remove it either: three tasks are listed again.
    carrier_views->first_running = false;
    window->button_carrier_views_callback(choice("REMOVETASK", {}, 0));
    scheduler.hand.advance(200ms);
    EXPECT_EQ(carrier_views->calls, std::vector<std::string>{"list of 3"});

    // The dialog's notices and questions are the window's message boxes.
    CarrierViewChoice question = choice("MESSAGE");
    // The window shows the request it is given, including a second button, without knowing what
    // the question is about.
    question.message = message_box_request("Remove pending generation?", "1010 kHz", "Cancel");
    question.message.button2_text = "Stop Generation";
    window->button_carrier_views_callback(question);
    ASSERT_TRUE(box());
    EXPECT_EQ(window->message_box_popup()->findChild<QPushButton*>("message_box_button2")->text(), "Stop Generation");
}

// Qt does not deliver clicks to disabled buttons, so the handlers are called directly to show that
// they cope with a window that has no data.
TEST_F(MainWindowLoadTest, MenuButtonsBeforeAndAfterALoad) {
    // Without data the buttons are disabled and their handlers do nothing.
    window->on_button_analysis();
    window->on_button_more();
    EXPECT_FALSE(box(100));

    const fs::path path = dir / "night.brx";
    write_data_file(path);
    load(path.string());
    // Until the dialogs exist the buttons say so.
    QTest::mouseClick(window->widgets().button_analysis, Qt::LeftButton);
    EXPECT_EQ(box(), std::tuple(std::string("Sorry"), std::string("Feature not implemented"), std::string("OK")));
    QTest::mouseClick(window->message_box_popup()->findChild<QPushButton*>("message_box_button1"), Qt::LeftButton);
    QTest::mouseClick(window->widgets().button_carrier_views, Qt::LeftButton);
    // With a file loaded, the button opens the list at once with the three tasks of the fake.
    EXPECT_EQ(carrier_views->calls, std::vector<std::string>{"list of 3"});
}

// A pool whose every job fails.
struct FailingPool final : OverviewJobPool {
    // Fails the job without running it. The failure is stored before the wake-up, so that a window
    // polling from inside on_ready finds a finished result; on_ready may be empty. The wake-up
    // therefore comes before the caller has its handle.
    PoolResultHandle<OverviewJobResult> submit(std::function<OverviewJobResult()>, WakeUp on_ready) override {
        auto result = std::make_shared<PoolResult<OverviewJobResult>>();
        result->set_failure(std::make_exception_ptr(std::runtime_error("out of memory")));
        if (on_ready) on_ready();
        return result;
    }
};

struct MainWindowFailedBuildTest : MainWindowLoadTest {
    FailingPool failing;
    void SetUp() override {
        // Has to come before the base SetUp, which copies the pointer into the window's services.
        overview_pool = &failing;
        MainWindowLoadTest::SetUp();
    }
};

// The data file itself is good and the failure comes at the image stage, after the file has been
// read. The window must still end up as it does after a refused file, without title, image or
// enabled buttons.
TEST_F(MainWindowFailedBuildTest, ImagesThatCannotBeDrawnAreToldAndNothingIsShown) {
    const fs::path path = dir / "night.brx";
    write_data_file(path);
    window->load_callback(path.string());
    const auto shown = box(3000);
    ASSERT_TRUE(shown);
    // The box names the file in its title; the wording of the text is left open.
    EXPECT_EQ(std::get<0>(*shown), "Error loading " + path.string());
    EXPECT_EQ(window->popups().size(), 1u);  // the progress popup has gone
    EXPECT_EQ(loads, 0);
    EXPECT_FALSE(window->analysis_view().shown());
    EXPECT_EQ(window->windowTitle(), "Brellix");
    EXPECT_FALSE(data_buttons_enabled());
}

// The emergency path in the program: the window goes at once and the event loop
// ends when the crash report, the last window, is closed.
TEST(EmergencyShutdown, TheProgramEndsWhenTheCrashReportIsClosed) {
    // Built without the fixture, as this test runs the application's real event loop to its end.
    // The objects the window points to are declared before it and so outlive it.
    MemoryPreferences store;
    store.entries["update_check"] = "no";
    CountingRadio radio;
    test::FakeWindowSeams fakes;
    fakes.radio = &radio;
    QtScheduler scheduler;
    MainWindowServices s;
    s.preferences = &store;
    s.scheduler = &scheduler;
    s.minimum_late_startup = 0ms;
    bool report_shown = false;
    // Shows the real crash report and closes it after 100 ms in place of the user. The report is
    // the timer's context object, so the timer is dropped if the report goes first.
    s.show_crash_report = [&report_shown](const std::string& text) {
        crash_notifier::run(text, [&report_shown](crash_notifier::CrashNotifierApp& report) {
            report_shown = true;
            QTimer::singleShot(100, &report, [&report] { report.close(); });
        });
    };
    MainWindow window(std::move(s), fakes.seams());
    window.show();
    // Delayed so that it fires inside exec(): the shutdown has to end a loop that is already
    // running.
    QTimer::singleShot(200, &window, [&window] { window.emergency_shutdown("Crash in process _worker_func\n"); });
    bool gave_up = false;
    // Ends the loop after 5 seconds if nothing else does. The test then fails by gave_up instead
    // of hanging.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&gave_up] {
        gave_up = true;
        QApplication::exit(1);
    });
    guard.start(5000);
    // Returns by itself once the last window is closed, which is Qt's default and what the program
    // relies on here.
    QApplication::exec();
    EXPECT_FALSE(gave_up);
    EXPECT_TRUE(report_shown);
    EXPECT_EQ(radio.shutdowns, 1);
    // The preferences are not written on this path either.
    EXPECT_EQ(store.writes, 0);
}

}  // namespace
}  // namespace brellix::app
