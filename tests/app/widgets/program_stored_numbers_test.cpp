// Numbers in the user's stores that no recording, control or user gives
// (1e300, -1e300, NaN, infinity), through the window as the program makes it:
// each store is read, used, saved and closed with the number refused as that
// store refuses a bad entry. In the sanitizer build a number cast to an integer
// that cannot hold it stops the test where it is cast.
#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <functional>
#include <limits>

#include "app/load_choices.h"
#include "app/widgets/database_panel_host.h"
#include "app/widgets/logbook_window_part.h"
#include "app/widgets/program_window_fixture.h"
#include "app/widgets/pty_pair.h"
#include "carrierview/carrier_view_storage.h"
#include "carrierview/master_image.h"
#include "dialogs/widgets/analysis_menu_dialogs.h"
#include "dialogs/widgets/import_dialog.h"
#include "dialogs/widgets/setup_dialog.h"
#include "dialogs/widgets/text_input_dialog.h"
#include "logbook/widgets/log_row_list.h"
#include "logbook/widgets/log_widget.h"
#include "logbook/widgets/logbook_widget.h"
#include "model/info_data.h"
#include "platform/helpers.h"
#include "platform/json_reader.h"
#include "platform/json_writer.h"
#include "platform/number_text.h"
#include "stations/database_panel.h"
#include "stations/widgets/database_widget.h"
#include "support/bench_support.h"
#include "support/iq_recording.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

const double kInfinity = std::numeric_limits<double>::infinity();
// What no recording, control or user gives, in turn.
const double kNumbers[] = {1e300, -1e300, std::nan(""), kInfinity};
// The same as the JSON texts that the program's reader takes.
std::string json_number(double value) { return json_text(Json(value)); }

const UtcTime kNight = utc_time(2024, 3, 1, 20, 0);
// Within the recording, which the data file gives half a second.
const UtcTime kPlayed = kNight + 200ms;
constexpr double kChannelKhz = 1020;

struct StoredNumbersTest : ProgramWindowTest {
    // An hour of 30 channels from 1000 kHz from 20:00 UTC on 1 March 2024, in one
    // silent recording; `change` may alter the data file before it is written.
    fs::path night(const std::string& name, const std::function<void(Json&)>& change = {}) {
        const fs::path folder = home / "data";
        fs::create_directories(folder);
        if (!fs::exists(folder / "rec0.wav"))
            test::write_iq_recording(folder / "rec0.wav", 8000, 1'000'000, 1'000'000, kNight,
                                     [](double) { return std::complex<double>(0.0, 0.0); }, "PCM_16");
        const fs::path path = folder / name;
        test::write_synthetic_data_file(path, test::minute_rows_data_file(30, 1000, 60, folder.string()));
        if (change) {
            Json content = parse_json_text(test::read_file(path));
            change(content);
            test::write_file(path, json_text(content));
        }
        return path;
    }
    void dismiss_box() {
        Popup* popup = window().message_box_popup();
        ASSERT_NE(popup, nullptr);
        press(popup, "message_box_button1");
        ASSERT_TRUE(QTest::qWaitFor([this, popup] { return window().message_box_popup() != popup; }, 5000));
    }
    // Presses the last button under the topmost popup whose caption is `caption`.
    void press_caption(const QString& caption) {
        Popup* top = window().popups().topmost();
        ASSERT_NE(top, nullptr) << caption.toStdString() << " " << box().first << ": " << box().second;
        QPushButton* found = nullptr;
        for (QPushButton* button : top->findChildren<QPushButton*>())
            if (button->text() == caption) found = button;
        ASSERT_NE(found, nullptr) << caption.toStdString();
        QTest::mouseClick(found, Qt::LeftButton);
    }
    // "More", then one of its rows.
    void more(const char* row) {
        window().on_button_more();
        auto* menu = topmost<dialogs::MenuDialog>();
        ASSERT_NE(menu, nullptr);
        press(menu, row);
    }
    // The image menu of the channel, and its "High resolution carrier view".
    void open_carrier_view_dialog() {
        auto* image = window().findChild<QWidget*>("image_container_abs");
        ASSERT_NE(image, nullptr);
        const auto x = window().conv_frequency_to_x(kChannelKhz);
        ASSERT_TRUE(x);
        const double y = window().analysis_view().image_position().y + window().analysis_view().image_size().height / 2.0;
        QTest::mouseClick(image, Qt::RightButton, {},
                          QPoint(static_cast<int>(*x), image->height() - 1 - static_cast<int>(y)));
        press_caption("High resolution carrier view");
    }
    // Presses the player panel's button of a demodulator.
    void choose_demodulator(const QString& name) {
        for (QPushButton* button : program->player_panel().widget()->findChildren<QPushButton*>())
            if (button->text() == name) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no demodulator " << name.toStdString();
    }
    LogbookWidget* logbook_panel() const { return window().logbook().panel(); }
    QPushButton* logbook_button(const char* id_or_text) const {
        if (logbook_panel() == nullptr) return nullptr;
        for (QPushButton* button : logbook_panel()->findChildren<QPushButton*>())
            if (button->objectName() == id_or_text || button->text() == id_or_text) return button;
        return nullptr;
    }
    // Selects each log of the logbook panel in turn and presses its "Set Player".
    void set_player_from_every_log() {
        LogRowList& list = *logbook_panel()->list();
        for (std::size_t i = 0; i < list.rows().size(); ++i) {
            QTest::mouseClick(list.widget(), Qt::LeftButton, {},
                              QPoint(40, static_cast<int>(i) * list.row_pitch() + list.row_height() / 2));
            if (QPushButton* set_player = logbook_button("btn_set_player"); set_player && set_player->isEnabled())
                QTest::mouseClick(set_player, Qt::LeftButton);
        }
    }
    // Opens a data file and waits until it is shown or refused; the titles of the
    // boxes it brought, each dismissed.
    std::vector<std::string> load_telling(const fs::path& data_file) {
        bool loaded = false;
        window().set_on_loaded([&] { loaded = true; });
        window().load_callback(data_file.string());
        std::vector<std::string> titles;
        const auto settled = [&] {
            return window().message_box_popup() != nullptr ||
                   (loaded && window().popups().empty() && !window().view_pieces_pending());
        };
        while (QTest::qWaitFor(settled, 30000) && window().message_box_popup() != nullptr) {
            titles.push_back(box().first);
            dismiss_box();
            if (titles.back().starts_with("Error loading")) break;
        }
        EXPECT_TRUE(settled() || (!titles.empty() && titles.back().starts_with("Error loading"))) << data_file;
        window().set_on_loaded({});
        return titles;
    }
    // The window's own close, to its end.
    void close_window() {
        window().close();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window().isVisible(); }, 10000)) << box().second;
    }
};

std::string log_text(const std::string& frequency, const std::string& phasing) {
    return R"({"date": "2024-03-01 20:05", "frequency_khz": )" + frequency +
           R"(, "station": "R", "country": "D", "language": "L", "qth": "Home", "phasing": )" + phasing + "}";
}

// A log's frequency, phase or balance that the player cannot take fails the
// logbook's load as any bad log does, naming the log and its key; nothing is
// written over the file. Before, it loaded, and Set Player cast the phase to an
// integer that cannot hold it.
TEST_F(StoredNumbersTest, ALogWithANumberThePlayerCannotTakeFailsTheLogbooksLoad) {
    start();
    load(night("night.brx").string());
    window().restart_player(kChannelKhz, kPlayed);
    const std::string good = log_text("1020.0", R"({"phase": -40, "balance": "B"})");
    const struct {
        const char* key;
        std::function<std::string(const std::string&)> log;
    } fields[] = {
        {"frequency_khz", [](const std::string& v) { return log_text(v, "null"); }},
        {"phasing", [](const std::string& v) { return log_text("1020.0", R"({"phase": )" + v + R"(, "balance": 0})"); }},
        {"phasing", [](const std::string& v) { return log_text("1020.0", R"({"phase": 0, "balance": )" + v + "}"); }},
    };
    std::string text;
    for (const auto& field : fields) {
        for (const double number : kNumbers) {
            const std::string value = json_number(number);
            SCOPED_TRACE(std::string(field.key) + " " + value);
            text = "[" + good + ", " + field.log(value) + "]";
            test::write_file(get_logbook_path(), text);
            reset_logbook_container_for_testing();
            QTest::mouseClick(window().widgets().button_logbook, Qt::LeftButton);
            if (logbook_panel() != nullptr) {
                ADD_FAILURE() << "the logbook was read";
                set_player_from_every_log();
                QTest::mouseClick(window().widgets().button_logbook, Qt::LeftButton);
                continue;
            }
            const auto [title, shown] = box();
            EXPECT_EQ(title, "Failed to load logbook");
            EXPECT_EQ(shown, std::string("Failed to read log entry index 1: ") + field.key);
            dismiss_box();
        }
    }
    EXPECT_EQ(test::read_file(get_logbook_path()), text);
    EXPECT_FALSE(fs::exists(get_logbook_path(true)));

    // A log at the ends of what the player takes: read, set in the player, opened
    // in the log editor and saved as it was.
    const std::string edge = "[" + log_text("1020.0", R"({"phase": -180, "balance": 10})") + "]";
    test::write_file(get_logbook_path(), edge);
    reset_logbook_container_for_testing();
    QTest::mouseClick(window().widgets().button_logbook, Qt::LeftButton);
    ASSERT_NE(logbook_panel(), nullptr) << box().second;
    set_player_from_every_log();
    LogRowList& list = *logbook_panel()->list();
    QTest::mouseDClick(list.widget(), Qt::LeftButton, {}, QPoint(40, list.row_height() / 2));
    LogWidget* editor = window().logbook().editor();
    ASSERT_NE(editor, nullptr);
    press(editor, "btn_save");
    EXPECT_EQ(box().first, "Change log entry?");
    dismiss_box();  // "Yes, I want to save the changes"
    EXPECT_EQ(window().message_box_popup(), nullptr) << box().second;
    close_window();
    EXPECT_NE(test::read_file(get_logbook_path()).find(R"("phasing": {"phase": -180, "balance": 10})"), std::string::npos)
        << test::read_file(get_logbook_path());
}

// Every number of the preferences file at once, top level and inside the
// per-frequency, carrier-view, import and search mappings, read by the window,
// used by Setup, the player, the log editor, the analysis dialogs, the import
// and carrier-view dialogs and the search, and saved at close: a number beyond
// its control's range takes the default.
struct StoredNumberInPreferences : StoredNumbersTest, ::testing::WithParamInterface<double> {};

TEST_P(StoredNumberInPreferences, TakesItsDefaultAndTheWindowRunsOn) {
    const double v = GetParam();
    for (const char* key : {"volume", "spikefilter", "highpass", "balance", "phasing_balance_max",
                            "manual_tuning_frequency_khz", "max_threads"})
        ASSERT_TRUE(store->update(key, v));
    for (const char* key : {"win_size", "win_pos", "log_window_pos", "sdr_sampling_rate_offset_manual"})
        ASSERT_TRUE(store->update(key, PrefValue::array({v, v})));
    ASSERT_TRUE(store->update(
        "player_parameters",
        {{"1020", {{"center", v}, {"bandwidth", v}, {"center-USB", v}, {"bandwidth-USB", v},
                   {"bandstops", PrefValue::array({PrefValue::array({v, 100}), PrefValue::array({300, v})})}}}}));
    ASSERT_TRUE(store->update("carrier_view_parameters",
                              {{"resolution_hz", v}, {"resolution_seconds", v}, {"bandwidth_hz", v}, {"marker_width", v}}));
    PrefValue import = PrefValue::object();
    for (const char* key : {"time_interval_ms", "measurements_per_minute", "fft_resolution_hz", "dbw_width_multiplier",
                            "noise_bandwidth_khz", "khz_per_channel", "calibration_interval_minutes",
                            "calibration_measurements_per_interval", "calibration_reference1_hz",
                            "calibration_reference2_hz", "calibration_sdr_clock_deviation", "contrast_minimum_10k",
                            "contrast_highlight_10k", "contrast_maximum_10k"})
        import[key] = v;
    import["off_channel_includes_khz"] = PrefValue::array({v});
    import["hidden_channels_10k_khz"] = PrefValue::array({v});
    ASSERT_TRUE(store->update("import_parameters", {{"f10k", import}}));
    ASSERT_TRUE(store->update("logbook_search_parameters", {{"frequencies", real_text(v)}}));
    // What the file holds, as a start reads it (NaN is written as None).
    const auto [folder, file_name] = get_preferences_path();
    store = open_preference_file(folder, file_name);
    start();

    window().on_button_setup();
    ASSERT_NE(topmost<dialogs::SetupDialog>(), nullptr);
    press(topmost<dialogs::SetupDialog>(), "dismiss_button");

    load(night("night.brx").string());
    window().restart_player(kChannelKhz, kPlayed);
    run_for(300ms);
    // The USB pass band of the channel, then AM again.
    choose_demodulator("USB");
    run_for(100ms);
    choose_demodulator("AM");

    // A new log of the played channel, saved where the editor stood.
    QTest::mouseClick(window().widgets().button_logbook, Qt::LeftButton);
    ASSERT_NE(logbook_button("Add new Log"), nullptr);
    QTest::mouseClick(logbook_button("Add new Log"), Qt::LeftButton);
    ASSERT_NE(topmost<dialogs::TextInputDialog>(), nullptr);
    press(topmost<dialogs::TextInputDialog>(), "btn_commit");
    LogWidget* editor = window().logbook().editor();
    ASSERT_NE(editor, nullptr) << box().first << ": " << box().second;
    QTest::keyClicks(editor->findChild<QLineEdit*>("ti_station"), "Radio 1020");
    press(editor, "btn_save");
    EXPECT_EQ(window().message_box_popup(), nullptr) << box().second;
    // The search with the stored frequencies.
    ASSERT_NE(logbook_button("Find in Logs"), nullptr);
    QTest::mouseClick(logbook_button("Find in Logs"), Qt::LeftButton);
    press_caption("Find Logs");
    if (window().message_box_popup() != nullptr) dismiss_box();
    press_caption("Close");

    {
        SCOPED_TRACE("manual tuning");
        more("row_1");
        press_caption("Cancel");
    }
    {
        SCOPED_TRACE("compensation");
        more("row_3");
        press_caption("Close");
    }
    {
        SCOPED_TRACE("import");
        window().on_import();
        auto* import_dialog = topmost<dialogs::ImportDialog>();
        ASSERT_NE(import_dialog, nullptr);
        press(import_dialog, "method_config_1");
        press_caption("Cancel");
        press(import_dialog, "button_cancel");
    }
    {
        SCOPED_TRACE("carrier view");
        open_carrier_view_dialog();
        press_caption("Cancel");
    }
    EXPECT_TRUE(QTest::qWaitFor([this] { return window().popups().empty(); }, 5000)) << box().second;
    close_window();

    const auto saved = open_preference_file(folder, file_name);
    const PrefValue& defaults = config_defaults();
    for (const char* key : {"volume", "spikefilter", "highpass", "balance", "phasing_balance_max", "max_threads",
                            "sdr_sampling_rate_offset_manual"})
        EXPECT_EQ(saved->get(key), defaults[key]) << key;
    EXPECT_FALSE(saved->get("manual_tuning_frequency_khz"));
    EXPECT_EQ(saved->get("win_size"), PrefValue::array({window().width(), window().height()}));
    // The pass bands of AM and USB: their default widths, the centres within the
    // editor (where a centre beyond is held).
    const PrefValue band = saved->get("player_parameters").value_or(PrefValue())["1020"];
    EXPECT_EQ(band["bandwidth"], 7000) << band;
    EXPECT_EQ(band["bandwidth-USB"], 3480) << band;
    for (const char* key : {"center", "center-USB"})
        EXPECT_TRUE(band[key].is_number() && std::fabs(band[key].get<double>()) <= 1e4) << key << " " << band;
    EXPECT_EQ(band["bandstops"], PrefValue::array()) << band;
}

INSTANTIATE_TEST_SUITE_P(EveryNumber, StoredNumberInPreferences, ::testing::ValuesIn(kNumbers));

// A stored carrier view of the channel, its picture two lines of two columns.
Json stored_view() {
    const Image picture =
        carrierview::make_master_image(std::vector<carrierview::SpectrumLine>{{1.0, 0.5}, {0.5, 1.0}},
                                       std::vector<double>{1, 1}, 2);
    carrierview::CarrierViewRequest request;
    request.frequency_khz = kChannelKhz;
    request.parameters = {1, 60, 400, 4};
    request.time_range = {kNight, kNight + 2min};
    const std::vector<UtcTime> dates = {kNight, kNight + 1min};
    return carrierview::make_storage_entry(carrierview::save_master_image(picture).value(), dates, request);
}

// A viewing state of the channel with one number set by `spoil`.
Json viewing_state(const std::function<void(Json&)>& spoil) {
    Json state = {{"selected_analysis", "analysis_10k"},
                  {"analysis_list", {"analysis_10k"}},
                  {"phasing_data", {{"1020", {{"phase", 10}, {"balance", 0}}}}},
                  {"analysis_10k",
                   {{"player_frequency", kChannelKhz},
                    {"player_date", date_to_string(kPlayed)},
                    {"bookmark_list", {1020}},
                    {"fsam_offset_list", {{"1020", 12.5}}},
                    {"carrierview_datastorage", {{"view", stored_view()}}}}}};
    spoil(state);
    return state;
}

// Each number of a viewing state in turn, in the sidecar of a data file of its
// own: the data file loads, plays the channel (its phasing and carrier offset),
// lists and opens the stored carrier views and is left for the next, which saves
// its viewing state; the number is dropped, and no save writes it back.
TEST_F(StoredNumbersTest, ANumberOfAViewingStateIsDroppedAndNeverWrittenBack) {
    using Spoil = std::function<void(Json&, const std::string&, double)>;
    const auto view = [](const char* key) -> Spoil {
        return [key](Json& s, const std::string&, double v) { s["analysis_10k"]["carrierview_datastorage"]["view"][key] = v; };
    };
    const struct {
        const char* name;
        Spoil spoil;
    } fields[] = {
        {"player frequency", [](Json& s, const std::string&, double v) { s["analysis_10k"]["player_frequency"] = v; }},
        {"bookmark", [](Json& s, const std::string&, double v) { s["analysis_10k"]["bookmark_list"].push_back(v); }},
        {"carrier offset", [](Json& s, const std::string&, double v) { s["analysis_10k"]["fsam_offset_list"]["1020"] = v; }},
        {"offset's frequency",
         [](Json& s, const std::string& text, double) { s["analysis_10k"]["fsam_offset_list"][text] = 1; }},
        {"phase", [](Json& s, const std::string&, double v) { s["phasing_data"]["1020"]["phase"] = v; }},
        {"balance", [](Json& s, const std::string&, double v) { s["phasing_data"]["1020"]["balance"] = v; }},
        {"phasing's frequency", [](Json& s, const std::string& text, double) { s["phasing_data"][text]["phase"] = 1; }},
        {"view resolution", view("resolution_hz")},
        {"view bandwidth", view("bandwidth_hz")},
        {"view time step", view("resolution_seconds")},
        {"view channel", view("norm_frequency_khz")},
    };
    start();
    std::vector<std::pair<std::string, fs::path>> cases;
    for (const auto& field : fields) {
        for (const double number : kNumbers) {
            const std::string text = json_number(number);
            const std::string name = std::string(field.name) + " " + text;
            SCOPED_TRACE(name);
            const fs::path data_file = night("case" + std::to_string(cases.size()) + ".brx");
            test::write_file(sidecar_path(data_file.string()),
                             json_text(viewing_state([&](Json& s) { field.spoil(s, text, number); })));
            cases.emplace_back(name, data_file);
            const std::vector<std::string> boxes = load_telling(data_file);
            if (std::string(field.name).starts_with("view"))
                EXPECT_EQ(boxes, std::vector<std::string>{"Stored carrier views skipped"});
            else
                EXPECT_TRUE(boxes.empty()) << boxes.front();
            window().restart_player(kChannelKhz, kPlayed);
            run_for(100ms);
            // The list of stored views, or the box that there are none.
            window().on_button_carrier_views();
            if (window().message_box_popup() != nullptr) {
                EXPECT_EQ(box().first, "No carrier views found");
                dismiss_box();
                continue;
            }
            QPushButton* stored = nullptr;
            for (QPushButton* button : window().popups().topmost()->findChildren<QPushButton*>())
                if (button->text() == QString::number(kChannelKhz)) stored = button;
            ASSERT_NE(stored, nullptr);
            QTest::mouseClick(stored, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return window().analysis_view().carrier_view_open(); }, 10000))
                << stored->text().toStdString() << " " << box().second;
            window().close_carrier_view();
        }
    }
    close_window();
    for (const auto& [name, data_file] : cases) {
        const std::string saved = test::read_file(sidecar_path(data_file.string()));
        for (const double number : kNumbers) EXPECT_EQ(saved.find(json_number(number)), std::string::npos) << name << ": " << saved;
        InfoData info;
        EXPECT_NO_THROW(info.load(sidecar_path(data_file.string()))) << name;
    }
}

// A row of the station list with its fields at their columns.
std::string station_row(const std::string& exact, const std::string& day, const std::string& night) {
    std::string line(355, ' ');
    const auto put = [&](std::size_t first, const std::string& text) { line.replace(first, text.size(), text); };
    put(0, "MW");
    put(3, "1020");
    put(10, "D");
    put(15, "Radio 1020");
    put(56, exact);
    put(66, day);
    put(73, night);
    return line;
}

// The station list's exact frequency and powers, in turn: a number that no
// station has is a bad line like any other, and the panel says which line and
// why in place of the list. (Its number columns hold no NaN: "nan" is no number
// there, and that too is a bad line.)
TEST_F(StoredNumbersTest, AStationListWithANumberNoStationHasIsToldInThePanel) {
    start();
    load(night("night.brx").string());
    window().restart_player(kChannelKhz, kPlayed);
    const struct {
        const char* name;
        std::function<std::string(const std::string&)> row;
    } fields[] = {
        {"exact frequency", [](const std::string& v) { return station_row(v, "100", "10"); }},
        {"power", [](const std::string& v) { return station_row("1020.003", v, "10"); }},
        {"power", [](const std::string& v) { return station_row("1020.003", "100", v); }},
    };
    auto* toggle = window().findChild<QPushButton*>("button_database");
    ASSERT_NE(toggle, nullptr);
    for (const auto& field : fields) {
        for (const char* value : {"1e300", "-1e300", "nan", "1e999", "-1e999"}) {
            SCOPED_TRACE(std::string(field.name) + " " + value);
            test::write_file(get_turtle_path(), std::string(stations::kTurtleHeader) + "\n" + field.row(value) + "\n");
            stations::forget_station_list_of_the_run_for_testing();
            QTest::mouseClick(toggle, Qt::LeftButton);
            stations::DatabaseWidget* panel = window().database().panel();
            ASSERT_NE(panel, nullptr) << box().second;
            auto* problem = panel->findChild<QLabel*>("list_problem");
            ASSERT_NE(problem, nullptr) << "the list was read";
            const std::string why = std::string(value) == "nan" ? " is no number" : " is out of range";
            EXPECT_EQ(problem->text().toStdString(),
                      "The station list could not be read (line 2: " + std::string(field.name) + why + ").");
            QTest::mouseClick(toggle, Qt::LeftButton);
            ASSERT_EQ(window().database().panel(), nullptr);
        }
    }
    close_window();
}

// Receiving locations hold texts: a number in any of their fields is kept as
// the file has it and shows as an empty text, as any other value that is no
// text. The locations are listed, each opened, the first saved (which writes
// them all) and chosen in the import dialog, and the file keeps every number.
struct StoredNumberInLocations : StoredNumbersTest, ::testing::WithParamInterface<double> {};

TEST_P(StoredNumberInLocations, IsKeptAsTheFileHasIt) {
    const double v = GetParam();
    const Json locations = {
        {{"uuid", "u-home"}, {"name", "Home"}, {"locator", "JO62QM"}, {"mwlist_id", "7"}},
        {{"uuid", v}, {"name", "A"}, {"locator", ""}, {"mwlist_id", ""}},
        {{"uuid", "u-b"}, {"name", v}, {"locator", ""}, {"mwlist_id", ""}},
        {{"uuid", "u-c"}, {"name", "C"}, {"locator", v}, {"mwlist_id", ""}},
        {{"uuid", "u-d"}, {"name", "D"}, {"locator", ""}, {"mwlist_id", v}},
    };
    test::write_file(get_qth_list_path(), json_text(locations));
    reset_qth_container_for_testing();
    start();
    window().on_button_setup();
    auto* setup = topmost<dialogs::SetupDialog>();
    ASSERT_NE(setup, nullptr);
    press(setup, "button_qth");
    ASSERT_NE(window().popups().topmost()->findChild<QWidget*>("qth_manager"), nullptr);
    const auto entries = [this] { return window().popups().topmost()->findChildren<QPushButton*>("qth_entry"); };
    ASSERT_EQ(entries().size(), 5u);
    for (int i = 4; i >= 0; --i) {
        QTest::mouseClick(entries()[i], Qt::LeftButton);
        if (window().popups().topmost()->findChild<QWidget*>("qth_editor") == nullptr) continue;  // no uuid to find it by
        press(window().popups().topmost(), i == 0 ? "btn_save" : "btn_close");
        EXPECT_EQ(window().message_box_popup(), nullptr) << box().second;
    }
    press_caption("Close");
    press(setup, "dismiss_button");

    window().on_import();
    auto* import_dialog = topmost<dialogs::ImportDialog>();
    ASSERT_NE(import_dialog, nullptr);
    press(import_dialog, "btn_qth");
    ASSERT_EQ(entries().size(), 5u);
    QTest::mouseClick(entries()[3], Qt::LeftButton);
    EXPECT_EQ(import_dialog->findChild<QPushButton*>("btn_qth")->text(), "C");
    press(import_dialog, "button_cancel");
    close_window();
    EXPECT_EQ(test::read_file(get_qth_list_path()), json_text(locations));
}

INSTANTIATE_TEST_SUITE_P(EveryNumber, StoredNumberInLocations, ::testing::ValuesIn(kNumbers));

// Each real of a data file in turn: one that no recording or import gives is
// refused as any fault of the file is; levels (a NaN level is one the import
// could not measure) and calibration values that are not finite (a point that
// could not be measured) are kept, and the file is shown, played, its noise map
// and clock analysis made.
TEST_F(StoredNumbersTest, ARealOfADataFileThatNoRecordingGivesRefusesTheFile) {
    using Place = std::function<Json&(Json&)>;
    enum class Keeps { none, unmeasured, finite, every };
    const struct {
        const char* name;
        Place place;
        Keeps keeps;
    } places[] = {
        {"sampling rate", [](Json& j) -> Json& { return j["general"]["sampling_rate_hz"]; }, Keeps::none},
        {"centre frequency", [](Json& j) -> Json& { return j["general"]["center_frequency_hz"]; }, Keeps::none},
        {"reference carrier", [](Json& j) -> Json& { return j["general"]["calibration_reference1_hz"]; }, Keeps::none},
        {"calibration version", [](Json& j) -> Json& { return j["general"]["calibration_version"]; }, Keeps::none},
        {"frames", [](Json& j) -> Json& { return j["file_list"][0]["num_frames"]; }, Keeps::none},
        {"hidden channel", [](Json& j) -> Json& { return j["analysis_10k"]["hidden_channels_khz"][0]; }, Keeps::none},
        {"contrast", [](Json& j) -> Json& { return j["analysis_10k"]["contrast_highlight"]; }, Keeps::finite},
        {"absolute deviation", [](Json& j) -> Json& { return j["calibration"][1]["deviation_absolute"]; },
         Keeps::unmeasured},
        {"linear deviation", [](Json& j) -> Json& { return j["calibration"][1]["deviation_linear"]; }, Keeps::unmeasured},
        {"measured carrier", [](Json& j) -> Json& { return j["calibration"][1]["measured_ref_1_hz"]; },
         Keeps::unmeasured},
        {"measured SNR", [](Json& j) -> Json& { return j["calibration"][1]["measured_snr_1_db"]; }, Keeps::unmeasured},
        // The played channel's levels at the played time.
        {"signal", [](Json& j) -> Json& { return j["analysis_10k"]["data"][0]["signal"][2]; }, Keeps::every},
        {"noise", [](Json& j) -> Json& { return j["analysis_10k"]["data"][0]["noise"][2]; }, Keeps::every},
    };
    const auto calibrated = [](Json& j) {
        j["general"]["have_calibration"] = true;
        j["general"]["calibration_method"] = "KNOWN_1";
        j["general"]["calibration_version"] = 2;
        j["general"]["calibration_reference1_hz"] = 1020000;
        j["analysis_10k"]["hidden_channels_khz"] = {1100};
        j["calibration"] = Json::array();
        for (int minute = 0; minute < 3; ++minute)
            j["calibration"].push_back({{"date", date_to_string(kNight + std::chrono::minutes(minute))},
                                        {"deviation_absolute", 1.5},
                                        {"deviation_linear", -0.25},
                                        {"measured_ref_1_hz", 1020001.5},
                                        {"measured_snr_1_db", 30.0}});
    };
    // A serial line that hears the CAT answers, the level of the played channel among them.
    test::PtyPair line;
    ASSERT_FALSE(line.slave_name.empty());
    ASSERT_TRUE(store->update("cat_serial_port_mode", "RadioLog"));
    ASSERT_TRUE(store->update("cat_serial_port_name", line.slave_name));
    start();
    int index = 0;
    for (const auto& place : places) {
        for (const double number : kNumbers) {
            SCOPED_TRACE(std::string(place.name) + " " + json_number(number));
            const fs::path data_file = night("case" + std::to_string(index++) + ".brx", [&](Json& j) {
                calibrated(j);
                place.place(j) = number;
            });
            const bool kept = place.keeps == Keeps::every ||
                              place.keeps == (std::isfinite(number) ? Keeps::finite : Keeps::unmeasured);
            const std::vector<std::string> boxes = load_telling(data_file);
            if (!kept) {
                EXPECT_EQ(boxes, std::vector<std::string>{"Error loading " + data_file.string()});
                continue;
            }
            EXPECT_TRUE(boxes.empty()) << boxes.front();
            window().restart_player(kChannelKhz, kPlayed);
            run_for(600ms);  // the CAT answers of a RadioLog and the player's read-outs
            const std::string answers = line.received();
            EXPECT_EQ(answers.find("IS"), std::string::npos) << answers;  // the level is no number to tell
            more("row_5");   // "Generate Noise Map"
            more("row_4");   // "Generate SDR Sampling Rate Offset Analysis"
            ASSERT_TRUE(QTest::qWaitFor([this] { return window().popups().empty() || window().message_box_popup(); },
                                        10000));
            EXPECT_EQ(window().message_box_popup(), nullptr) << box().second;
        }
    }
    close_window();
}

}  // namespace
}  // namespace brellix::app
