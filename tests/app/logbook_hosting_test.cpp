// The window's side of the logbook panel, new logs and the log editor: opening
// and closing the panel, its commands, the frequency question, and the answers
// the editor gets from the player, the data file and the settings.
#include "app/logbook_hosting.h"

#include <gtest/gtest.h>

#include "app/log_editor_hosting.h"
#include "platform/number_text.h"

namespace brellix::app {
namespace {

using Json = nlohmann::ordered_json;

// Writes into the test's own call list, so panel calls and window calls form one sequence whose
// order can be compared as a whole. The calls pointer starts null and has to be set before either
// notification arrives; create_panel does that.
struct FakePanel : LogbookPanelView {
    LogbookLoadState state{true, ""};
    std::vector<std::string>* calls = nullptr;
    LogbookLoadState load_state() const override { return state; }
    // The two times are dropped, so a wrong time span would not show up in these tests. A missing
    // frequency is logged as "none", which differs from no call at all.
    void on_frequency_changed(std::optional<double> khz, std::optional<UtcTime>, std::optional<UtcTime>) override {
        calls->push_back("on_frequency_changed " + (khz ? plain_number_text(*khz) : std::string("none")));
    }
    void update_list() override { calls->push_back("update_list"); }
};

// The seams capture this fixture and read its members when they are called, not when they are
// made. A test can therefore change position or load_state after it has built the hosting. The
// hosting has to be a local of the test body, so that it is gone before the fixture.
class LogbookHostingTest : public ::testing::Test {
protected:
    LogbookHostingSeams seams() {
        LogbookHostingSeams s;
        s.player_position = [this] { return position; };
        s.data_span = [] { return std::pair<std::optional<UtcTime>, std::optional<UtcTime>>(utc_time(2024, 1, 1), utc_time(2024, 1, 2)); };
        s.restart_player = [this](double khz, UtcTime) { calls.push_back("restart_player " + plain_number_text(khz)); };
        s.set_player_phasing = [this](const Json& phase, const Json& balance) {
            calls.push_back("phasing " + phase.dump() + " " + balance.dump());
        };
        s.message_box = [this](MessageBoxRequest request) {
            calls.push_back("message_box " + request.title + ": " + request.text);
            boxes.push_back(std::move(request));
        };
        // Nothing is answered here: the callback is kept in answer_text, and the test calls it
        // later in the user's place. Each new question replaces the kept callback.
        s.ask_text = [this](const LogbookPickers::TextInput& input, std::function<void(std::optional<std::string>)> done) {
            calls.push_back("ask_text " + input.title + " [" + input.text + "]");
            answer_text = std::move(done);
        };
        s.show_logbook_dialog = [this] { calls.push_back("show_logbook_dialog"); };
        // Frequency text and flags go into the call line; the entry itself is copied to shown for
        // checks on its date and station.
        s.show_log_widget = [this](const LogEntry& log, bool viewer, bool manual) {
            calls.push_back(std::string("show_log_widget ") + log.frequency_khz_text() + (viewer ? " viewer" : "") +
                            (manual ? " manual" : ""));
            shown = log;
        };
        s.current_date = [] { return std::optional<UtcTime>(utc_time(2024, 3, 5, 21, 7)); };
        // The load state is copied into the panel as it is created, so a test has to set
        // load_state before it opens the panel.
        s.create_panel = [this](LogbookPanelHost&) {
            auto panel = std::make_unique<FakePanel>();
            panel->state = load_state;
            panel->calls = &calls;
            return panel;
        };
        s.place_panel = [this](LogbookPanelView&) { calls.push_back("place_panel"); };
        s.remove_panel = [this](LogbookPanelView&) { calls.push_back("remove_panel"); };
        s.set_toggle = [this](bool down) { calls.push_back(down ? "toggle down" : "toggle normal"); };
        s.do_layout_database_logbook = [this](int width) { calls.push_back("layout " + std::to_string(width)); };
        // A fixed width that the closed panel's layout value of 1 cannot be mistaken for: "layout
        // 1920" in the call list means the window's full width was passed on.
        s.window_width = [] { return 1920; };
        return s;
    }

    // Empty unless a test sets it, which stands for a player without a position.
    std::optional<std::pair<double, UtcTime>> position;
    LogbookLoadState load_state{true, ""};
    std::vector<std::string> calls;
    std::vector<MessageBoxRequest> boxes;
    std::function<void(std::optional<std::string>)> answer_text;
    std::optional<LogEntry> shown;
};

TEST_F(LogbookHostingTest, TheToggleOpensAndClosesThePanel) {
    LogbookHosting hosting(seams());
    position = std::pair{1476.0, utc_time(2024, 1, 1, 12)};
    hosting.on_show_logbook_widget();
    // The order matters as much as the calls: the layout goes to 1 before the panel is placed, the
    // panel hears the current frequency next, and the window's width is applied last.
    EXPECT_EQ(calls, (std::vector<std::string>{"layout 1", "place_panel", "on_frequency_changed 1476", "toggle down",
                                               "layout 1920"}));
    EXPECT_TRUE(hosting.is_open());
    calls.clear();
    // While the panel is open, both calls are passed straight on to it. The next
    // on_show_logbook_widget finds it open and so closes it.
    hosting.update_logbook_widget(999);
    hosting.refresh_list();
    hosting.on_show_logbook_widget();
    EXPECT_EQ(calls, (std::vector<std::string>{"on_frequency_changed 999", "update_list", "layout 1", "remove_panel",
                                               "toggle normal"}));
    calls.clear();
    // With the panel closed the same update has to end quietly, as there is no view left to
    // receive it.
    hosting.update_logbook_widget(999);
    EXPECT_TRUE(calls.empty());
}

TEST_F(LogbookHostingTest, AnUnreadableLogbookIsReportedAndNoPanelShown) {
    LogbookHosting hosting(seams());
    load_state = {false, "Failed to read log entry index 3: station"};
    hosting.on_show_logbook_widget();
    // A panel is created to learn its load state, but it is never placed. The layout stays at 1
    // and the toggle goes back to normal, so the button does not look pressed with nothing open.
    EXPECT_EQ(calls, (std::vector<std::string>{"layout 1",
                                               "message_box Failed to load logbook: Failed to read log entry index 3: station",
                                               "toggle normal"}));
    EXPECT_FALSE(hosting.is_open());
    // Without a player position the panel opens empty.
    load_state = {true, ""};
    calls.clear();
    // The same hosting object is used again, which shows that a failed load leaves nothing behind
    // that blocks a later opening.
    hosting.on_show_logbook_widget();
    EXPECT_EQ(calls, (std::vector<std::string>{"layout 1", "place_panel", "toggle down", "layout 1920"}));
}

TEST_F(LogbookHostingTest, PanelCommands) {
    LogbookHosting hosting(seams());
    auto log = std::make_shared<LogEntry>();
    log->set_frequency_khz(1476);
    log->date = utc_time(2024, 1, 1, 12);
    hosting.set_player(log);
    // The entry is changed through the shared pointer and sent again: phasing is optional, and the
    // phasing seam is called only for an entry that has it.
    log->phasing = make_phasing(12.5, "A");
    hosting.set_player(log);
    hosting.show_log_widget(log);
    hosting.show_logbook_dialog();
    // The first set_player gives one call, the second gives two, with the restart ahead of the
    // phasing. The values are dumped as JSON, hence the quotes around A but not around 12.5. A log
    // shown from the panel arrives with the viewer flag and without the manual one.
    EXPECT_EQ(calls, (std::vector<std::string>{"restart_player 1476", "restart_player 1476", "phasing 12.5 \"A\"",
                                               "show_log_widget 1476.0 viewer", "show_logbook_dialog"}));
}

TEST_F(LogbookHostingTest, ANewLogAsksForItsFrequencyUntilItIsDigitsOnly) {
    LogbookHosting hosting(seams());
    hosting.on_add_log();
    // Without a player position the input starts empty. With one it starts from the player's
    // frequency, and 1593.0 is offered as "1593", a text that would itself be accepted.
    EXPECT_EQ(calls.back(), "ask_text Set frequency (in kHz) for new log entry: []");
    position = std::pair{1593.0, utc_time(2024, 1, 1, 12)};
    hosting.on_add_log();
    EXPECT_EQ(calls.back(), "ask_text Set frequency (in kHz) for new log entry: [1593]");

    // Beyond every channel of a data file: the logbook would not read it back.
    for (const char* refused : {"1593.5", "-9", " 1593", "", "10000001", "99999999999999999999"}) {
        calls.clear();
        // The first four texts fail on their form: a decimal point, a sign, a leading space, no
        // digit at all. The last two are digits only and fail on size; the twenty-digit one would
        // not even fit a 64-bit integer, so the conversion must cope with overflow.
        answer_text(refused);
        EXPECT_EQ(calls.front(), std::string("message_box Illegal Input: ") + refused + " is not a valid number.");
        // Closing the error box asks again with the refused text still in the input, so the user
        // can correct it instead of typing it anew. This call also puts a fresh callback into
        // answer_text for the next round.
        boxes.back().callback1();
        EXPECT_EQ(calls.back(), std::string("ask_text Set frequency (in kHz) for new log entry: [") + refused + "]");
    }
    calls.clear();
    // No value means the question was cancelled, unlike the empty text above, which is an answer
    // and gets an error box.
    answer_text(std::nullopt);
    EXPECT_TRUE(calls.empty());
    // Leading zeros are accepted and vanish in the conversion: "0999" becomes 999. The entry shows
    // "999" and not "999.0" as a whole-number frequency.
    answer_text("0999");
    EXPECT_EQ(calls.back(), "show_log_widget 999 manual");
    // The date comes from the current_date seam; no position time is involved, although the player
    // has one here.
    EXPECT_EQ(shown->date, utc_time(2024, 3, 5, 21, 7));
    EXPECT_TRUE(shown->station.empty());
    // Zero is the lowest accepted frequency, so it must not be treated as a missing answer.
    answer_text("0");
    EXPECT_EQ(calls.back(), "show_log_widget 0 manual");
}

// The members start as a complete situation: a position, two channels, a calibration, an SNR and a
// usable logbook. Each test then removes or changes just the part it is about.
class LogEditorHostingTest : public ::testing::Test {
protected:
    LogEditorWindowSeams seams() {
        LogEditorWindowSeams s;
        s.player_position = [this] { return position; };
        s.now = [] { return utc_time(2025, 6, 1, 12, 0); };
        s.calibration_method = [this] { return method; };
        s.num_iq_channels = [this] { return channels; };
        s.data_qth_name = [this] { return data_qth; };
        s.set_data_qth_name = [this](const std::string& name) { data_qth = name; };
        // The frequency argument is ignored, so these tests do not check which frequency the
        // phasing is looked up for.
        s.phasing_data = [this](double) { return std::pair<Json, Json>(stored_phase, stored_balance); };
        s.snr_db = [this] { return snr; };
        s.carrier_offset_hz = [this] { return offset; };
        s.last_recording = [] { return LastRecording{}; };
        // A pointer, not a copy: settings changed by a test are seen at the next call, and what
        // the hosting stores can be checked in the same object.
        s.settings = &settings;
        s.message_box = [this](MessageBoxRequest request) {
            calls.push_back("message_box " + request.title);
            boxes.push_back(std::move(request));
        };
        s.status_bar_info_long = [this](const std::string& text) { calls.push_back("status " + text); };
        s.logbook = [this] { return access; };
        // Setting editor here and clearing it in remove_editor closes the loop with editor_open.
        // Without that, a second show_log_widget would not know that an editor has to be removed
        // first.
        s.open_editor = [this](LogbookContainer&, const LogEntry& log, bool access_ok, bool viewer) {
            calls.push_back(std::string("open_editor") + (access_ok ? " mwlist" : "") + (viewer ? " viewer" : ""));
            opened = log;
            editor = true;
        };
        s.remove_editor = [this] {
            calls.push_back("remove_editor");
            editor = false;
        };
        s.editor_open = [this] { return editor; };
        s.editor_has_unsaved_input = [this] { return unsaved; };
        s.refresh_logbook_panel = [this] { calls.push_back("refresh_logbook_panel"); };
        return s;
    }

    std::optional<std::pair<double, UtcTime>> position = std::pair{1593.0, utc_time(2024, 3, 5, 21, 7, 30)};
    std::optional<std::string> method = "Known_1";
    std::optional<std::int64_t> channels = 2;
    std::optional<std::string> data_qth = "Home";
    std::optional<double> snr = 12.5;
    std::optional<double> offset = 4.2;
    WindowSettings settings;
    LogbookContainer store{"/nonexistent/logbook.json", "/nonexistent/logbook_backup.json"};
    // Holds a pointer to store, which is declared above it and so exists first and is destroyed
    // later.
    LogbookAccess access{true, "", &store};
    std::vector<std::string> calls;
    std::optional<LogEntry> opened;
    bool editor = false;
    bool unsaved = false;
    Json stored_phase = -20;
    Json stored_balance = "A";
    std::vector<MessageBoxRequest> boxes;
};

TEST_F(LogEditorHostingTest, ExactFrequencyFollowsTheCalibrationAndTheSetting) {
    LogEditorHosting hosting(seams());
    // The offset is in Hz and the frequency in kHz: 1593 + 4.2 / 1000 = 1593.0042. "Passive" keeps
    // three decimals, giving 1593.004.
    EXPECT_EQ(hosting.get_frequency_khz_exact(false), "1593.0042");
    method = "Passive";
    EXPECT_EQ(hosting.get_frequency_khz_exact(false), "1593.004");
    settings.log_enable_exact_frequency = false;
    // The argument overrides both the switched-off setting and the "OFF" calibration. Without it,
    // either of them gives an empty text.
    EXPECT_EQ(hosting.get_frequency_khz_exact(false), "");
    EXPECT_EQ(hosting.get_frequency_khz_exact(true), "1593.004");
    method = "OFF";
    settings.log_enable_exact_frequency = true;
    EXPECT_EQ(hosting.get_frequency_khz_exact(false), "");
    EXPECT_EQ(hosting.get_frequency_khz_exact(true), "1593.0042");
    position.reset();
    // No position gives no value at all, which callers can tell from the empty text for an exact
    // frequency that is not wanted.
    EXPECT_EQ(hosting.get_frequency_khz_exact(true), std::nullopt);
}

TEST_F(LogEditorHostingTest, PlayerAnswers) {
    LogEditorHosting hosting(seams());
    // Halves go to the even neighbour: 12.5 gives 12, 13.5 gives 14 and -2.5 gives -2. Rounding
    // halves away from zero would give 13, 14 and -3.
    EXPECT_EQ(hosting.get_snr(), "12");
    snr = 13.5;
    EXPECT_EQ(hosting.get_snr(), "14");
    snr = -2.5;
    EXPECT_EQ(hosting.get_snr(), "-2");
    EXPECT_EQ(hosting.get_phasing(), make_phasing(-20, "A"));
    // A phase stored as a real by an earlier version goes into the log whole.
    stored_phase = -38.0;
    stored_balance = -0.35;
    EXPECT_EQ(hosting.get_phasing()->dump(), R"({"phase":-38,"balance":-0.35})");
    // One that no player can set is not cast beyond what an integer holds.
    stored_phase = -1e300;
    EXPECT_EQ(hosting.get_phasing()->dump(), R"({"phase":-1e+300,"balance":-0.35})");
    stored_phase = -20;
    stored_balance = "A";
    // The stored phasing is put back to good values first, so the missing result can only come
    // from the channel count.
    channels = 1;
    EXPECT_EQ(hosting.get_phasing(), std::nullopt);
    EXPECT_EQ(hosting.get_current_date(), utc_time(2024, 3, 5, 21, 7, 30));
    EXPECT_EQ(hosting.get_current_frequency_khz(), 1593.0);
    position.reset();
    // The SNR seam still holds -2.5, yet without a position there is no answer. The date is the
    // exception: it falls back to the clock.
    EXPECT_EQ(hosting.get_snr(), std::nullopt);
    EXPECT_EQ(hosting.get_current_date(), utc_time(2025, 6, 1, 12, 0));
    EXPECT_EQ(hosting.get_current_frequency_khz(), std::nullopt);

    settings.recording_path_selection = "User Path";
    settings.recording_path = "/rec";
    settings.csv_folder = "/csv";
    // Both folders are set throughout, so only the selection text decides which one is returned.
    EXPECT_EQ(hosting.get_recording_path(), "/rec");
    settings.recording_path_selection = "Same Path as CSV";
    EXPECT_EQ(hosting.get_recording_path(), "/csv");
}

TEST_F(LogEditorHostingTest, KeptSettings) {
    LogEditorHosting hosting(seams());
    // These methods read and write in one: no argument returns the kept value, an argument stores
    // it and returns the new one.
    EXPECT_EQ(hosting.log_window_pos(std::nullopt), (std::pair<double, double>{0, 0}));
    EXPECT_EQ(hosting.log_window_pos(std::pair<double, double>{30, 40}), (std::pair<double, double>{30, 40}));
    EXPECT_EQ(settings.log_window_pos, Json::array({30.0, 40.0}));
    EXPECT_FALSE(hosting.log_enable_mwlist_upload(std::nullopt));
    EXPECT_TRUE(hosting.log_enable_mwlist_upload(true));
    EXPECT_EQ(hosting.log_rx_qth_name(std::nullopt), "Home");
    EXPECT_EQ(hosting.log_rx_qth_name("Park"), "Park");
    EXPECT_EQ(data_qth, "Park");
    // Without a name in the data a query gives an empty text, not a missing value, and a new name
    // is still accepted.
    data_qth.reset();
    EXPECT_EQ(hosting.log_rx_qth_name(std::nullopt), "");
    EXPECT_EQ(hosting.log_rx_qth_name("Garden"), "Garden");
    EXPECT_FALSE(hosting.have_mwlist_access());
    settings.mwlist_email = "a@b";
    settings.mwlist_omid = "7";
    EXPECT_TRUE(hosting.have_mwlist_access());
}

TEST_F(LogEditorHostingTest, OpeningFillsANewLogFromThePlayer) {
    LogEditorHosting hosting(seams());
    // No entry means a new log: frequency, exact frequency, date, phasing and SNR are all taken
    // from the player. The bare "open_editor" shows that neither upload access nor viewer mode was
    // passed on.
    hosting.show_log_widget(std::nullopt);
    EXPECT_EQ(calls, std::vector<std::string>{"open_editor"});
    EXPECT_EQ(opened->frequency_khz, 1593.0);
    EXPECT_EQ(opened->frequency_khz_exact.text(), "1593.0042");
    EXPECT_EQ(opened->date, utc_time(2024, 3, 5, 21, 7, 30));
    EXPECT_EQ(opened->phasing, make_phasing(-20, "A"));
    EXPECT_EQ(opened->snr.text(), "12");

    // A manual log keeps its own values; opening replaces the open editor.
    LogEntry manual;
    manual.set_frequency_khz_integer(999);
    manual.date = utc_time(2020, 1, 1);
    calls.clear();
    // The last argument marks the log as manual. Its exact frequency and phasing stay empty even
    // though the player could supply both.
    hosting.show_log_widget(manual, false, true);
    EXPECT_EQ(calls, (std::vector<std::string>{"remove_editor", "open_editor"}));
    EXPECT_EQ(opened->date, utc_time(2020, 1, 1));
    EXPECT_TRUE(opened->frequency_khz_exact.empty());
    EXPECT_FALSE(opened->phasing.has_value());

    calls.clear();
    hosting.saved();
    hosting.close();
    // The panel is refreshed once, and only after the editor has been removed.
    EXPECT_EQ(calls, (std::vector<std::string>{"remove_editor", "refresh_logbook_panel"}));
}

TEST_F(LogEditorHostingTest, AnEditorWithUnsavedInputIsReplacedOnlyWhenTheUserAgrees) {
    LogEditorHosting hosting(seams());
    hosting.show_log_widget(std::nullopt);
    unsaved = true;
    calls.clear();
    LogEntry stored;
    stored.set_frequency_khz(999);
    stored.date = utc_time(2020, 1, 1);
    hosting.show_log_widget(stored, true);
    // The question is all that happens at first: the editor stays and its log is unchanged until
    // the user decides.
    EXPECT_EQ(calls, std::vector<std::string>{"message_box Discard log entry?"});
    EXPECT_EQ(*boxes.back().button2_text, "No, keep editing");
    EXPECT_EQ(opened->frequency_khz, 1593.0);
    // The first button means discard. The requested entry has been kept for this moment, and
    // although unsaved is still true the question is not put a second time.
    boxes.back().callback1();
    EXPECT_EQ(calls, (std::vector<std::string>{"message_box Discard log entry?", "remove_editor", "open_editor viewer"}));
    EXPECT_EQ(opened->frequency_khz, 999.0);
}

TEST_F(LogEditorHostingTest, NothingOpensWithoutAPlayPositionOrALogbook) {
    LogEditorHosting hosting(seams());
    // Viewer mode needs an entry to show, and a new log needs a play position. Lacking these, the
    // call ends without any message.
    hosting.show_log_widget(std::nullopt, true);
    position.reset();
    hosting.show_log_widget(std::nullopt);
    EXPECT_TRUE(calls.empty());
    access = LogbookAccess{false, "Failed to read x", nullptr};
    // An unusable logbook does get a message, and no editor opens even though an entry was given.
    // The container pointer is null here, so it must not be used before the access has been
    // checked.
    hosting.show_log_widget(LogEntry{}, true);
    EXPECT_EQ(calls, std::vector<std::string>{"message_box Error loading logbook - Log entry not possible"});
}

TEST_F(LogEditorHostingTest, ReportsBecomeMessageBoxes) {
    LogEditorHosting hosting(seams());
    // An error has text only, so the title is supplied for it, while a message brings its own
    // title and buttons.
    hosting.error("Station name is required");
    LogMessage question;
    question.title = "Delete log entry?";
    question.button2 = "Abort";
    hosting.message(question);
    hosting.status_bar_info("Log published to MWLIST");
    EXPECT_EQ(calls, (std::vector<std::string>{"message_box Log Input Error", "message_box Delete log entry?",
                                               "status Log published to MWLIST"}));
}

}  // namespace
}  // namespace brellix::app
