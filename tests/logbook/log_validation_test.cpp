// The editor's check of its form: the fixed order of the steps, their messages,
// and what each step writes into the editor's copy of the log.
#include "logbook/log_validation.h"

#include "platform/json_writer.h"

#include "log_editor_fixture.h"

namespace brellix {
namespace {

// These tests call validate_input() directly on the editor's state, so no box, file write or
// command to the window is involved.
class LogValidation : public test::LogEditorFixture {
protected:
    // A new log whose form passes every step.
    void fill_valid(LogEditor& editor) {
        // The blanks around the station and the lower-case country are deliberate: they pass, and
        // a later test finds "R Tirana" and "ALB" in the copy.
        LogEditorForm& form = editor.form();
        form.date = "2024-03-05 21:07";
        form.station = " R Tirana ";
        form.country = " alb ";
        form.language = "Albanian";
        form.language_alpha3t = "alb";
        form.details_public = "ID at 2130";
        form.snr = "18";
        editor.state().rx_qth_uuid = uuid_of("Home");
    }
    std::optional<std::string> validate(LogEditor& editor) {
        // The recording path is handed over as a function, so it is read from the host when the
        // check asks for it. The context lives just for this one call.
        const LogValidationContext context{qth, test::small_code_tables(), [this] { return host.recording_path; }};
        return validate_input(editor.state(), context);
    }
};

TEST_F(LogValidation, TheFirstFailingStepIsTheOnlyOneReported) {
    struct Case {
        std::function<void(LogEditor&)> change;
        std::string message;
    };
    // The messages also show what is normalized first: "xx" is reported as "XX", so the country is
    // upper-cased before the lookup, while "ALB" and "alb " fail as language codes because case
    // and blanks are kept. SNR takes digits only, without sign, point or unit.
    const Case cases[] = {
        {[](LogEditor& e) { e.form().date = "2024-03-05 21:07:30"; }, "Illegal value in date field"},
        {[](LogEditor& e) { e.form().date = "2024-03-05"; }, "Illegal value in date field"},
        {[](LogEditor& e) { e.form().date = " 2024-03-05 21:07"; }, "Illegal value in date field"},
        {[](LogEditor& e) { e.form().date = "2023-02-30 21:07"; }, "Illegal value in date field"},
        {[](LogEditor& e) { e.form().exact_frequency = "6070,05"; }, "Illegal value in exact frequency field"},
        {[](LogEditor& e) { e.form().exact_frequency = "  "; }, "Illegal value in exact frequency field"},
        {[](LogEditor& e) { e.form().station = " \t"; }, "Station name is required"},
        {[](LogEditor& e) { e.form().country = "xx"; }, "Unknown ITU country code \"XX\""},
        {[](LogEditor& e) { e.form().language_alpha3t = "ALB"; }, "Unknown ISO 639-2 alpha-3t language code \"ALB\""},
        {[](LogEditor& e) { e.form().language_alpha3t = "alb "; }, "Unknown ISO 639-2 alpha-3t language code \"alb \""},
        {[](LogEditor& e) { e.form().snr = "-3"; }, "SNR must be a number"},
        {[](LogEditor& e) { e.form().snr = "12.5"; }, "SNR must be a number"},
        {[](LogEditor& e) { e.form().snr = "12dB"; }, "SNR must be a number"},
        {[](LogEditor& e) { e.state().rx_qth_uuid.reset(); }, "You need to select a RX QTH before you can save a log."},
        {[](LogEditor& e) { e.state().rx_qth_uuid = "gone"; }, "You need to select a RX QTH before you can save a log."},
        // Several errors: the date comes first, the location before the MWLIST checks.
        {[](LogEditor& e) { e.form().station = ""; e.form().date = "x"; }, "Illegal value in date field"},
        {[](LogEditor& e) { e.form().snr = "x"; e.state().rx_qth_uuid.reset(); }, "SNR must be a number"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Each case gets a fresh editor, since a run that fails has already written the fields of
        // its earlier steps into the copy.
        auto editor = open(station_log(), false);
        fill_valid(*editor);
        cases[i].change(*editor);
        EXPECT_EQ(validate(*editor), cases[i].message) << "case " << i;
    }
}

TEST_F(LogValidation, APassingFormIsWrittenIntoTheEditorsCopyOnly) {
    auto editor = open(station_log(), false);
    fill_valid(*editor);
    editor->form().exact_frequency = "1422.0042";
    editor->form().details_private = "  mine ";
    // Boxes 0, 1 and 3 are filled, 2 and 4 stay empty. An empty box becomes a dash, which gives
    // "54-3-".
    editor->form().sinpo[0].on_text("5");
    editor->form().sinpo[1].on_text("4");
    editor->form().sinpo[3].on_text("3");
    EXPECT_EQ(validate(*editor), std::nullopt);
    // A reference, not a copy: the checks after the second run read the same object, so validation
    // has to update the entry in place.
    const LogEntry& log = *editor->state().log_entry;
    EXPECT_EQ(log.date, utc_time(2024, 3, 5, 21, 7));
    EXPECT_EQ(log.station.text(), "R Tirana");
    EXPECT_EQ(log.itu_country.text(), "ALB");
    EXPECT_EQ(log.lang_iso639_2.text(), "alb");
    EXPECT_EQ(log.frequency_khz_exact.text(), "1422.0042");
    EXPECT_EQ(log.details2.text(), "mine");
    EXPECT_EQ(log.sinpo.text(), "54-3-");
    EXPECT_EQ(log.qth.text(), "Home");
    EXPECT_EQ(log.recording.text(), "");
    EXPECT_TRUE(log.upload.empty());

    // A station of blanks: date and exact frequency of that run are in the copy already.
    editor->form().date = "2024-03-06 01:00";
    editor->form().station = "   ";
    EXPECT_EQ(validate(*editor), "Station name is required");
    EXPECT_EQ(log.date, utc_time(2024, 3, 6, 1, 0));
    // Empty country, language code and SNR pass.
    editor->form().station = "X";
    // Empty means "not given" for these three fields, so no table lookup or digit check may reject
    // them. The station has no such exception.
    editor->form().country = "";
    editor->form().language_alpha3t = "";
    editor->form().snr = "";
    EXPECT_EQ(validate(*editor), std::nullopt);
}

TEST_F(LogValidation, MwlistChecksComeLastAndCountCharacters) {
    auto editor = open(station_log(), false);
    fill_valid(*editor);
    editor->form().mwlist_switch = true;
    // 136 characters pass, the last one outside the basic plane.
    std::string details(135, 'a');
    // Four bytes but one character: the text has 139 bytes and 136 characters. Counting bytes, or
    // UTF-16 units (137), would reject it.
    details += "\xF0\x9F\x93\xBB";
    editor->form().details_public = details;
    EXPECT_EQ(validate(*editor), std::nullopt);
    // Only a successful upload marks the log as published.
    EXPECT_TRUE(editor->state().log_entry->upload.empty());

    // Now 137 characters, together with a location that has no MWLIST id. Both checks would fail,
    // and the length is reported first; shortening the text then brings up the location.
    editor->form().details_public = details + "b";
    editor->state().rx_qth_uuid = uuid_of("Park");
    EXPECT_EQ(validate(*editor),
              "Details must not exceed 136 characters when uploading to MWLIST.\nShorten text or set MWLIST upload to OFF.");
    editor->form().details_public = "short";
    EXPECT_EQ(validate(*editor), "Select a QTH with MWLIST ID when uploading to MWLIST.\nPress F1 for help.");
    editor->form().mwlist_switch = false;
    // Far over the limit, and "Park" is still selected, but both rules apply only while the switch
    // is on.
    editor->form().details_public = std::string(300, 'x');
    EXPECT_EQ(validate(*editor), std::nullopt);
}

TEST_F(LogValidation, AStoredLogKeepsItsLocationAndUntouchedClip) {
    LogEntry stored = station_log();
    stored.qth = "Somewhere";
    stored.recording = "gone.wav";
    stored.details = std::string(200, 'x');
    // No fill_valid() here: the log passes without a location being picked, whereas a new log
    // without one is refused. The clip "gone.wav" was never created and passes too, because the
    // recording was not touched.
    auto editor = open(stored, true);
    EXPECT_EQ(validate(*editor), std::nullopt);
    EXPECT_EQ(editor->state().log_entry->qth.text(), "Somewhere");
    EXPECT_EQ(editor->state().log_entry->recording.text(), "gone.wav");
    EXPECT_EQ(editor->state().log_entry->sinpo.text(), "-----");
    // Clearing counts as a change, so the name is now dropped from the copy instead of being kept.
    editor->on_recording("clear");
    EXPECT_EQ(validate(*editor), std::nullopt);
    EXPECT_EQ(editor->state().log_entry->recording.text(), "");
}

TEST_F(LogValidation, AClipMustExistWhereItIsTaken) {
    auto editor = open(station_log(), false);
    fill_valid(*editor);
    host.last_recording = LastRecording{1422, utc_time(2024, 3, 5, 21, 9), "rec.wav"};
    editor->on_recording("last");
    // A last recording is looked up in the player folder, and the message shows the full path that
    // was tried.
    EXPECT_EQ(validate(*editor), "Recording " + (player_folder() / "rec.wav").string() + " does not exist");
    player_clip("rec.wav");
    EXPECT_EQ(validate(*editor), std::nullopt);
    EXPECT_EQ(editor->state().log_entry->recording.text(), "rec.wav");

    // A chosen file may lie outside the player and clip folders. Its full path is used for the
    // existence check, but the log keeps just the name, "chosen.flac".
    dialogs.file_choice = (folder / "elsewhere" / "chosen.flac").string();
    editor->on_recording("select");
    EXPECT_EQ(validate(*editor), "Recording " + *dialogs.file_choice + " does not exist");
    std::filesystem::create_directories(folder / "elsewhere");
    test::write_file(*dialogs.file_choice, "fLaC");
    EXPECT_EQ(validate(*editor), std::nullopt);
    EXPECT_EQ(editor->state().log_entry->recording.text(), "chosen.flac");
}

TEST_F(LogValidation, AFailedTableLoadIsReported) {
    auto editor = open(station_log(), false);
    fill_valid(*editor);
    LogCodeTables broken = test::small_code_tables();
    // A failed lookup is different from a lookup that answers false: false gives "Unknown ITU
    // country code", while a failure passes its own text on unchanged.
    broken.has_country = [](const std::string&) { return Outcome<bool>::failure("Failed to read itu.csv"); };
    const LogValidationContext context{qth, broken, [this] { return host.recording_path; }};
    EXPECT_EQ(validate_input(editor->state(), context), "Failed to read itu.csv");
}

}  // namespace
}  // namespace brellix
