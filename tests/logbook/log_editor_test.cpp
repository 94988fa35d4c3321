// Opening the log editor: title, publish switch, location and SINPO from the log;
// the buttons that read the player; the pickers and the recording choice.
#include "logbook/log_editor.h"

#include "log_editor_fixture.h"

namespace brellix {
namespace {

using Json = nlohmann::ordered_json;

class LogEditorOpening : public test::LogEditorFixture {};

TEST_F(LogEditorOpening, TitlesShowTheFrequencyInItsOwnForm) {
    LogEntry typed;
    // A whole frequency set through this call is shown without decimals. station_log sets a
    // double, which is shown as 1422.0.
    typed.set_frequency_khz_integer(1422);
    typed.date = utc_time(2024, 3, 5, 21, 7);
    EXPECT_EQ(open(typed, false)->title(), " New Log for 1422 kHz");
    LogEntry stored = station_log();
    EXPECT_EQ(open(stored, true)->title(), " View Log for 1422.0 kHz");
}

TEST_F(LogEditorOpening, PublishingIsOfferedOnlyForNewMediumWaveLogsFromTheStationList) {
    // With the user's setting on, the switch depends on the permission alone. Were it off, a
    // switch that is off would not show whether the log had been refused.
    host.mwlist_upload_setting = true;
    struct Case {
        double khz;
        bool has_station_id;
        bool access;
        bool viewer;
        bool allowed;
    };
    // The limits 153 and 1710 kHz are inside, 152 and 1711 outside. The last three cases are well
    // within the range and break one other condition each: no station id, no access, and viewer
    // mode.
    const Case cases[] = {
        {153, true, true, false, true},  {1710, true, true, false, true}, {152, true, true, false, false},
        {1711, true, true, false, false}, {999, false, true, false, false}, {999, true, false, false, false},
        {999, true, true, true, false},
    };
    for (const Case& c : cases) {
        LogEntry log = station_log(c.khz);
        if (!c.has_station_id) log.fmlist_id.reset();
        auto editor = open(log, c.viewer, c.access);
        EXPECT_EQ(editor->state().allow_mwlist, c.allowed) << c.khz;
        EXPECT_EQ(editor->form().mwlist_switch, c.allowed) << c.khz;
        EXPECT_EQ(editor->form().mwlist_switch_enabled, c.allowed) << c.khz;
    }
}

TEST_F(LogEditorOpening, ANewLogPreselectsTheWindowsLocationIgnoringCase) {
    // The form takes the spelling of the stored entry, not the one the window handed over.
    host.rx_qth_name = "hOME";
    auto editor = open(station_log(), false);
    EXPECT_EQ(editor->form().rx_qth, "Home");
    EXPECT_EQ(editor->state().rx_qth_uuid, uuid_of("Home"));
    // An empty and an unknown name both leave the prompt in the field and the uuid unset. That
    // differs from a stored log, whose uuid is set but empty.
    for (const char* name : {"", "Nowhere"}) {
        host.rx_qth_name = name;
        auto other = open(station_log(), false);
        EXPECT_EQ(other->form().rx_qth, "Click to select");
        EXPECT_FALSE(other->state().rx_qth_uuid.has_value());
    }
}

TEST_F(LogEditorOpening, AStoredLogFillsTheFormWithoutChangingTheRecord) {
    LogEntry stored = station_log();
    stored.qth = "Park";
    stored.sinpo = "34443";
    stored.recording = "clip.wav";
    stored.details = "ID";
    stored.phasing = make_phasing(12.5, 0.8);
    stored.add_upload("MWLIST");
    stored.id = 7;
    auto editor = open(stored, true);
    const LogEditorForm& form = editor->form();
    EXPECT_EQ(form.date, "2024-03-05 21:07");
    EXPECT_EQ(form.recording, "clip.wav");
    EXPECT_EQ(form.rx_qth, "Park");
    // The log holds its location as a name, and opening it does not look up the uuid, although a
    // "Park" entry exists.
    EXPECT_EQ(editor->state().rx_qth_uuid, "");
    EXPECT_EQ(form.publish_label, "Log published to MWLIST ");
    // The two escaped bytes are the degree sign in UTF-8. With a number as balance both values are
    // shown; with a letter the text has the short form "Bal=B".
    EXPECT_EQ(form.phasing, "Ph: 12.5\xC2\xB0 Bal: 0.8");
    std::string sinpo;
    // The five digits are separate fields, so the code is joined again for the comparison.
    for (const auto& digit : form.sinpo) sinpo += digit.get_text();
    EXPECT_EQ(sinpo, "34443");
    EXPECT_EQ(editor->state().recording_org, "clip.wav");
    EXPECT_EQ(editor->state().log_entry->id, 7);

    // The phasing buttons change only the editor's copy.
    editor->on_phasing("clear");
    EXPECT_EQ(editor->form().phasing, "");
    // If the editor wrote through to the caller's log, a discarded change would still have removed
    // the phasing.
    EXPECT_TRUE(stored.phasing.has_value());

    // A list that is present but empty counts as not published.
    stored.upload = Json::array();
    stored.sinpo = "3x";  // an edited file: the digits show what they accept
    auto other = open(stored, true);
    EXPECT_EQ(other->form().publish_label, "Log was not published");
    // The 3 is a valid digit, the x is refused, and places without a character show a dash as
    // well.
    EXPECT_EQ(other->form().sinpo[0].get_text(), "3");
    EXPECT_EQ(other->form().sinpo[1].get_text(), "-");
    EXPECT_EQ(other->form().sinpo[2].get_text(), "-");
}

TEST_F(LogEditorOpening, PlayerButtonsWorkOnlyOnTheLogsFrequency) {
    auto editor = open(station_log(), false);
    host.exact_frequency = "1422.0042";
    host.snr = "18";
    host.phasing = make_phasing(0, "B");
    editor->set_date();
    editor->on_frequency_exact("update");
    editor->on_phasing("update");
    editor->on_update_snr();
    EXPECT_EQ(editor->form().date, "2024-03-05 21:07");
    EXPECT_EQ(editor->form().exact_frequency, "1422.0042");
    EXPECT_EQ(editor->form().phasing, "Bal=B");
    EXPECT_EQ(editor->form().snr, "18");
    // The exact frequency has to be requested with force. It is the one read among these four
    // buttons that the fake records, so no errors were reported either.
    EXPECT_EQ(host.calls, std::vector<std::string>{"get_frequency_khz_exact forced"});

    // The player is now on another frequency than the log. Clearing the record leaves just the
    // errors of the next four calls in it.
    host.current_frequency_khz = 999;
    host.calls.clear();
    editor->form().date = "kept";
    editor->set_date();
    editor->on_frequency_exact("update");
    editor->on_phasing("update");
    editor->on_update_snr();
    // Four errors and no "get_frequency_khz_exact forced": the frequency is compared before the
    // player is asked for the value.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"error Can not read date, player is on wrong frequency.",
                                                    "error Can not read exact frequency, player is on wrong frequency.",
                                                    "error Can not read exact frequency, player is on wrong frequency.",
                                                    "error Can not read SNR, player is on wrong frequency."}));
    EXPECT_EQ(editor->form().date, "kept");
    EXPECT_EQ(editor->form().phasing, "Bal=B");
    EXPECT_EQ(editor->form().snr, "18");
    // "Clear" needs no player; an exact frequency the player cannot give empties the field.
    editor->on_frequency_exact("clear");
    EXPECT_EQ(editor->form().exact_frequency, "");
    host.current_frequency_khz = 1422;
    editor->form().exact_frequency = "x";
    host.exact_frequency.reset();
    editor->on_frequency_exact("update");
    EXPECT_EQ(editor->form().exact_frequency, "");
    // The field still holds "kept" from above, so the date below shows that reset_date wrote it.
    editor->reset_date();
    EXPECT_EQ(editor->form().date, "2024-03-05 21:07");
}

TEST_F(LogEditorOpening, PickersFillTheirFields) {
    auto editor = open(station_log(), false);
    int changes = 0;
    // Set after opening, so the count covers the picks and not the filling of the form.
    editor->set_on_change([&changes] { ++changes; });
    editor->on_select_country();
    editor->on_select_language();
    // The country field takes the code, while the language field takes the name and keeps the code
    // beside it.
    EXPECT_EQ(editor->form().country, "ALB");
    EXPECT_EQ(editor->form().language, "Albanian");
    EXPECT_EQ(editor->form().language_alpha3t, "alb");
    dialogs.qth_choice = *qth.get_entry(std::nullopt, std::string_view("Park"));
    editor->on_rx_qth();
    EXPECT_EQ(editor->form().rx_qth, "Park");
    EXPECT_EQ(editor->state().rx_qth_uuid, uuid_of("Park"));
    // Country, language and location notify once each.
    EXPECT_EQ(changes, 3);
}

TEST_F(LogEditorOpening, RecordingChoice) {
    auto editor = open(station_log(), false);
    editor->on_recording("last");
    EXPECT_EQ(host.calls.back(), "error Make a recording first");
    EXPECT_EQ(editor->form().recording, "No recording selected");

    // A recording exists now, but from 999 kHz; it is refused and the form stays as it was.
    host.last_recording = LastRecording{999, utc_time(2024, 3, 5, 21, 9), "rec.wav"};
    editor->on_recording("last");
    EXPECT_EQ(host.calls.back(), "error Last recording was made on a different frequency");
    EXPECT_EQ(editor->form().recording, "No recording selected");

    host.last_recording.frequency_khz = 1422;
    editor->on_recording("last");
    EXPECT_EQ(editor->form().recording, "rec.wav");
    // Taking the last recording also takes its time: 21:09 replaces the log's 21:07.
    EXPECT_EQ(editor->form().date, "2024-03-05 21:09");
    EXPECT_TRUE(editor->state().recording_changed);

    editor->on_recording("select");
    // The dialog gives no choice here, yet rec.wav is gone: "select" drops the earlier choice even
    // if no new one follows.
    EXPECT_EQ(editor->form().recording, "No recording selected");
    EXPECT_EQ(dialogs.last_request.title, "Select a Recording");
    ASSERT_EQ(dialogs.last_request.places.size(), 2u);
    EXPECT_EQ(dialogs.last_request.places[0], (std::pair<std::string, std::string>{"Recordings", player_folder().string()}));
    EXPECT_EQ(dialogs.last_request.places[1].first, "Log Recordings");
    dialogs.file_choice = "/somewhere/else/clip.mp3";
    editor->on_recording("select");
    // The form shows the bare file name and the state keeps the full path, which may lie outside
    // the offered places.
    EXPECT_EQ(editor->form().recording, "clip.mp3");
    EXPECT_EQ(editor->state().recording_fullpath, "/somewhere/else/clip.mp3");
    editor->on_recording("clear");
    EXPECT_EQ(editor->form().recording, "No recording selected");
    // The path has to go together with the name, or the state would still point to a file that the
    // form no longer shows.
    EXPECT_FALSE(editor->state().recording_fullpath.has_value());
}

TEST_F(LogEditorOpening, UnsavedInputIsAnyChangeSinceOpening) {
    LogEntry stored = station_log();
    stored.sinpo = "34443";
    stored.phasing = make_phasing(1, 2);
    // The changes cover a typed field, a SINPO digit, the phasing, the recording and a picked
    // language. Clearing the recording counts as a change although this log has none.
    const std::function<void(LogEditor&)> changes[] = {
        [](LogEditor& e) { e.form().station += "x"; },
        [](LogEditor& e) { e.form().sinpo[4].on_change(1); },
        [](LogEditor& e) { e.on_phasing("clear"); },
        [](LogEditor& e) { e.on_recording("clear"); },
        [](LogEditor& e) { e.on_select_language(); },
    };
    for (const auto& change : changes) {
        // A newly opened editor for each change, so that one which goes unnoticed is not hidden by
        // an earlier one.
        auto editor = open(stored, true);
        // Filling the form from the stored log must not count as input.
        EXPECT_FALSE(editor->has_unsaved_input());
        change(*editor);
        EXPECT_TRUE(editor->has_unsaved_input());
    }
}

TEST_F(LogEditorOpening, PlacementStartsAtTheStoredPositionInsideTheWindow) {
    host.window_pos = {5000, 5000};
    auto editor = open(station_log(), false);
    // The stored position is far outside and is pulled back to 480, 420. That leaves 720 by 380 of
    // the 1200 by 800 window to the right of and below that point.
    EXPECT_EQ(editor->first_position(1200, 800), (EditorPosition{480, 420}));
    // A negative coordinate becomes 0, and a fraction is cut off: 100.7 gives 100.
    EXPECT_EQ(editor->set_pos(-30, 100.7, 1200, 800), (EditorPosition{0, 100}));
    editor->on_discard();
    // There is no "log_window_pos" entry, so neither the move nor discarding the log has stored a
    // position.
    EXPECT_EQ(host.calls, std::vector<std::string>{"close"});
}

}  // namespace
}  // namespace brellix
