/*
 * Checks the command handler of the analysis options and the pure functions beside it. The handler
 * runs against a window double that answers queries from plain fields and writes its actions down
 * as strings, so a test compares one ordered list of calls. The other tests pass the data of
 * night() and a player position straight to the functions and look at the returned values.
 * Frequencies are in kHz except where a name ends in _hz.
 */
#include "app/analysis_options.h"

#include <gtest/gtest.h>

#include "platform/number_text.h"

namespace brellix::app {
namespace {

UtcTime at(int hour, int minute = 0) { return utc_time(2024, 3, 1, hour, minute); }

// Two recordings 20:00-21:00 and 21:00-22:00 around 1000 kHz at 192 kHz: tunable
// from 914 to 1086 kHz.
DataContainer night() {
    // The sampling rate spans 904 to 1096 kHz around the centre, so the tunable range stops 10 kHz
    // short of either edge.
    DataContainer data;
    data.load_path = "/d/night.brx";
    data.sampling_rate_hz = 192000;
    data.center_frequency_hz = 1000000;
    data.date_begin = at(20);
    data.date_end = at(22);
    // The last field is the accessible flag: only b.wav can be reached. The third entry has
    // neither name nor path and just marks the end at 22:00.
    data.file_list = {FileInfo{"a.wav", "/rec/a.wav", at(20), 1, "", false},
                      FileInfo{"b.wav", "/rec/b.wav", at(21), 1, "", true},
                      FileInfo{std::nullopt, std::nullopt, at(22), 0, "", false}};
    data.calibration.reference_frequencies_hz = {1008000};
    return data;
}

// The same formatting as the number_text header gives, so that 1000 appears as "1000.0" in the
// expected strings.
std::string text_of(double value) { return real_text(value); }

// Fields are the answers the window gives and may be changed before the handler runs. Each object
// has its own copy of night(), so one case can't disturb the next.
struct RecordingWindow : AnalysisOptionsWindow {
    DataContainer loaded = night();
    bool have_data = true;
    std::string active = "analysis_10k";
    Coordinates player;
    // Setting a frequency only adds to the call list; this value stays as it was, so a query
    // afterwards still returns the old one.
    std::optional<double> remembered;
    // These slots lie within the medium wave band, which is why the compensation case expects the
    // passive variant.
    std::optional<long long> slot_min = 530, slot_max = 1700;
    bool shell_works = true;
    // Both exports return this one result, so a single replacement is enough to make either of
    // them fail.
    Outcome<std::string> export_result = Outcome<std::string>::success("/d/night_x.png");
    std::vector<std::string> calls;
    ManualTuningRequest tuning;

    const DataContainer* data() const override { return have_data ? &loaded : nullptr; }
    std::string active_analysis_name() const override { return active; }
    const Coordinates& coordinates_player() const override { return player; }
    std::optional<double> manual_tuning_frequency_khz() const override { return remembered; }
    void set_manual_tuning_frequency_khz(double f) override { calls.push_back("remember " + text_of(f)); }
    std::optional<long long> minimum_slot_khz() const override { return slot_min; }
    std::optional<long long> maximum_slot_khz() const override { return slot_max; }
    void change_analysis(const std::string& name) override { calls.push_back("change " + name); }
    void show_contrast_settings() override { calls.push_back("contrast"); }
    void show_manual_tuning(const ManualTuningRequest& request) override {
        tuning = request;
        calls.push_back("tuning dialog");
    }
    void show_sdr_compensation(bool passive) override {
        calls.push_back(std::string("compensation dialog ") + (passive ? "passive" : "no passive"));
    }
    void restart_player(double f, UtcTime date) override {
        // Only the exact ends of the data get their own word. A date of 23:00 passed on unchanged
        // would be logged as "inside", so "end" proves that it was pulled back to 22:00.
        calls.push_back("play " + text_of(f) + (date == at(20) ? " begin" : date == at(22) ? " end" : " inside"));
    }
    void update_database_widget(double f) override { calls.push_back("database " + text_of(f)); }
    Outcome<std::string> export_clock_compensation() override {
        calls.push_back("export clock");
        return export_result;
    }
    Outcome<std::string> export_noise_map() override {
        calls.push_back("export noise map");
        return export_result;
    }
    bool open_file_browser(const std::string& path) override {
        // Logged before the result is returned, so a failing shell leaves both the attempt and the
        // error box in the list.
        calls.push_back("show " + path);
        return shell_works;
    }
    bool open_generic(const std::string& path) override {
        calls.push_back("open " + path);
        return true;
    }
    void message_box(const std::string& title, const std::string& text) override {
        calls.push_back("box " + title + " / " + text);
    }
};

using Calls = std::vector<std::string>;

TEST(AnalysisOptions, EachCommandWordAndWhatItDoes) {
    const ManualTuningResult cancelled{};
    // The handler's input, an optional change to the window, and the complete list of calls
    // expected in order. An empty list means that nothing at all may happen.
    struct Case {
        const char* command;
        AnalysisOptionsData data;
        std::function<void(RecordingWindow&)> given;
        Calls expected;
    };
    // Tuning treats its two values differently: a date outside the data is moved to the nearer
    // end, while a frequency outside the range is refused. So 1087 kHz gives only the box and is
    // neither remembered nor played. A result without a frequency ends silently, with no box.
    const Case cases[] = {
        {"open_analysis", std::string("analysis_9k"), {}, {"change analysis_9k"}},
        {"open_analysis", std::string("analysis_10k"), {}, {}},  // already on screen
        {"contrast_settings", {}, {}, {"contrast"}},
        {"manual_tuning", {}, {}, {"tuning dialog"}},
        {"manual_tuning_execute", ManualTuningResult{1000.0, at(21, 30)}, {},
         {"remember 1000.0", "play 1000.0 inside", "database 1000.0"}},
        {"manual_tuning_execute", ManualTuningResult{1000.0, at(19)}, {},
         {"remember 1000.0", "play 1000.0 begin", "database 1000.0"}},
        {"manual_tuning_execute", ManualTuningResult{1000.0, at(23)}, {},
         {"remember 1000.0", "play 1000.0 end", "database 1000.0"}},
        // The tunable range includes its ends.
        {"manual_tuning_execute", ManualTuningResult{914.0, at(21)}, {},
         {"remember 914.0", "play 914.0 inside", "database 914.0"}},
        {"manual_tuning_execute", ManualTuningResult{1086.0, at(21)}, {},
         {"remember 1086.0", "play 1086.0 inside", "database 1086.0"}},
        {"manual_tuning_execute", ManualTuningResult{1087.0, at(21)}, {}, {"box Error / Frequency out of range."}},
        {"manual_tuning_execute", ManualTuningResult{std::nullopt, at(21)}, {}, {}},
        {"manual_tuning_execute", cancelled, {}, {}},
        {"sdr_clock_compensation", {}, {}, {"compensation dialog passive"}},
        {"sdr_clock_compensation_analysis", {}, {}, {"export clock", "open /d/night_x.png"}},
        {"noise_map", {}, {}, {"export noise map", "open /d/night_x.png"}},
        {"noise_map", {},
         [](RecordingWindow& w) { w.export_result = Outcome<std::string>::failure("Could not load /d/night.brx"); },
         {"export noise map", "box Image creation error / Could not load /d/night.brx"}},
        {"show_recording", {}, {}, {"show /rec/b.wav"}},
        {"show_recording", {}, [](RecordingWindow& w) { w.shell_works = false; },
         {"show /rec/b.wav", "box Error / Could not open file browser."}},
        {"save_image", {}, {}, {"box Sorry / Feature not implemented"}},
        {"CLOSE", {}, {}, {"box Sorry / Feature not implemented"}},
    };
    for (const Case& c : cases) {
        RecordingWindow window;
        // Calling an empty std::function throws, so cases without a change are passed over here.
        if (c.given) c.given(window);
        analysis_options_callback(window, c.command, c.data);
        EXPECT_EQ(window.calls, c.expected) << c.command;
    }
}

TEST(AnalysisOptions, PassiveCompensationNeedsSomeOfTheMediumWaveBand) {
    struct Case {
        long long min_khz, max_khz;
        bool possible;
    };
    // The band counts from 530 to 1710 kHz with both ends included, and touching it at one point
    // is enough: 1710-2000 passes and 1720-2000 doesn't, 100-530 passes and 100-520 doesn't.
    const Case cases[] = {{1700, 2000, true}, {1710, 2000, true}, {1720, 2000, false},
                          {100, 530, true},   {100, 520, false},  {530, 1710, true}};
    for (const Case& c : cases)
        EXPECT_EQ(passive_compensation_possible(c.min_khz, c.max_khz), c.possible) << c.min_khz << "-" << c.max_khz;
}

TEST(AnalysisOptions, TheRecordingShownInTheFileManager) {
    const DataContainer data = night();
    Coordinates player;
    // No player position: the first accessible recording.
    EXPECT_EQ(recording_to_show(data, player), "/rec/b.wav");
    // With one: the recording of its date, accessible or not.
    player.set(1000.0, at(20, 30));
    // 20:30 falls into a.wav, which runs from 20:00 to 21:00 and isn't accessible; b.wav isn't put
    // in its place.
    EXPECT_EQ(recording_to_show(data, player), "/rec/a.wav");
    // No recording accessible: the data file.
    DataContainer gone = night();
    // Only b.wav really changes here, as the other entries are already inaccessible.
    for (auto& file : gone.file_list) file.accessible = false;
    EXPECT_EQ(recording_to_show(gone, Coordinates{}), "/d/night.brx");
}

// The start frequency is taken from the remembered value, then the player, then the lower end of
// the range. The date follows the player alone, or the beginning of the data without one.
TEST(AnalysisOptions, ManualTuningOpensInsideTheTunableRange) {
    const DataContainer data = night();
    Coordinates player;
    // Nothing remembered, no player position: lowest frequency at the first date.
    ManualTuningRequest request = manual_tuning_request(data, player, std::nullopt);
    EXPECT_EQ(request.frequency_khz, 914.0);
    EXPECT_EQ(request.date, at(20));
    EXPECT_EQ(request.frequency_khz_max, 1086.0);
    // The reference frequencies stay in Hz, unlike the other frequencies of the request.
    EXPECT_EQ(request.reference_frequencies_hz, std::vector<double>{1008000});
    EXPECT_TRUE(request.select_input);
    // A remembered frequency below the range is raised to it; one above lowered.
    EXPECT_EQ(manual_tuning_request(data, player, 500.0).frequency_khz, 914.0);
    EXPECT_EQ(manual_tuning_request(data, player, 5000.0).frequency_khz, 1086.0);
    // The remembered frequency comes before the player's; the date is the player's.
    player.set(1010.0, at(21, 15));
    EXPECT_EQ(manual_tuning_request(data, player, 999.0).frequency_khz, 999.0);
    request = manual_tuning_request(data, player, std::nullopt);
    EXPECT_EQ(request.frequency_khz, 1010.0);
    EXPECT_EQ(request.date, at(21, 15));

    // A digit key: the digit stands in the field, unselected, not raised to the range.
    request = manual_tuning_request_for_digit(data, player, "7");
    // A first digit is the start of a longer number; raising 7 to 914 would overwrite what was
    // just typed.
    EXPECT_EQ(request.frequency_text, "7");
    EXPECT_EQ(request.frequency_khz, 7.0);
    EXPECT_FALSE(request.select_input);
    EXPECT_EQ(request.date, at(21, 15));
    EXPECT_EQ(manual_tuning_request_for_digit(data, Coordinates{}, "7").date, at(20));
}

}  // namespace
}  // namespace brellix::app
