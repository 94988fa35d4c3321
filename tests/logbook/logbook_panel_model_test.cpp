// The logbook panel's logic: the rows of the tuned frequency, highlighting by the
// data file's span, selection and button states, the commands to the window and
// clips opened only by bare names.
#include "logbook/logbook_panel_model.h"

#include <gtest/gtest.h>

#include "logbook_test_logs.h"

namespace brellix {
namespace {

using test::make_log;

// Takes the place of the window and writes down each call in order, with the station name where a
// log is passed, so a test can compare the whole sequence.
struct RecordingHost : LogbookPanelHost {
    void show_log_widget(const LogEntryPtr& log) override { calls.push_back("show_log_widget " + log->station.text()); }
    void show_logbook_dialog() override { calls.push_back("show_logbook_dialog"); }
    void on_add_log() override { calls.push_back("on_add_log"); }
    void set_player(const LogEntryPtr& log) override { calls.push_back("set_player " + log->station.text()); }
    std::vector<std::string> calls;
};

// Records the full path of each clip instead of starting a player or file manager.
struct RecordingOpener : ClipOpener {
    void open(const std::filesystem::path& clip) override { calls.push_back("open " + clip.string()); }
    void show_in_file_manager(const std::filesystem::path& clip) override { calls.push_back("show " + clip.string()); }
    std::vector<std::string> calls;
};

class LogbookPanel : public ::testing::Test {
protected:
    // The three logs of 1476 are added out of time order. Late has a bare clip name, Middle one
    // that leads out of the clip folder, Early none; Other must stay out of the list for 1476.
    LogbookPanel() {
        book.add(make_log(1476, utc_time(2024, 1, 1, 10, 0), "Early"));
        book.add(make_log(1476, utc_time(2024, 1, 1, 12, 0), "Late"))->recording = "late.wav";
        book.add(make_log(1476, utc_time(2024, 1, 1, 11, 0), "Middle"))->recording = "../elsewhere.wav";
        book.add(make_log(999, utc_time(2024, 1, 1, 11, 0), "Other"));
    }
    // The panel works on the fixture's host and opener, so these must outlive it. As members they
    // do, since each test keeps its panel in a local variable.
    LogbookPanelModel make_panel() {
        return LogbookPanelModel(host, book.access(), opener, [] { return std::filesystem::path("/clips"); });
    }
    std::vector<std::string> stations(const LogbookPanelModel& panel) const {
        std::vector<std::string> names;
        for (const auto& row : panel.rows()) names.push_back(row.log->station.text());
        return names;
    }

    test::TestLogbook book;
    RecordingHost host;
    RecordingOpener opener;
};

TEST_F(LogbookPanel, ListsTheTunedFrequencyNewestFirstAndHighlightsTheSpanInclusively) {
    LogbookPanelModel panel = make_panel();
    EXPECT_TRUE(panel.get_logbook_container_load_state().success);
    EXPECT_TRUE(panel.rows().empty());
    // True means the rows were rebuilt. Middle at 11:00 and Late at 12:00 lie exactly on the ends
    // of the span and count as inside.
    EXPECT_TRUE(panel.on_frequency_changed(1476, utc_time(2024, 1, 1, 11, 0), utc_time(2024, 1, 1, 12, 0)));
    EXPECT_EQ(stations(panel), (std::vector<std::string>{"Late", "Middle", "Early"}));
    EXPECT_TRUE(panel.rows()[0].highlighted);
    EXPECT_TRUE(panel.rows()[1].highlighted);
    EXPECT_FALSE(panel.rows()[2].highlighted);
    EXPECT_EQ(panel.first_highlighted(), 0u);
    // Only a bare clip name counts as a recording.
    EXPECT_TRUE(panel.rows()[0].recording_mark);
    EXPECT_FALSE(panel.rows()[1].recording_mark);
    // The station column is as wide as the longest station of the list.
    EXPECT_EQ(panel.rows()[0].text.substr(11 + 2 + 3 + 2, 8), "Late    ");

    // The same frequency with another span rebuilds nothing, but the next
    // selection already follows the new span.
    EXPECT_FALSE(panel.on_frequency_changed(1476, utc_time(2024, 1, 1, 9, 0), utc_time(2024, 1, 1, 10, 0)));
    // Late keeps the highlight of the old span, because highlights are worked out only when the
    // rows are built.
    EXPECT_TRUE(panel.rows()[0].highlighted);
    panel.on_list_clicked(2, LogRowCommand::Select);
    // Early at 10:00 lies on the end of the new span, so its button is on although its row was
    // never highlighted. Late at 12:00 is now outside.
    EXPECT_TRUE(panel.buttons().set_player);
    panel.on_list_clicked(0, LogRowCommand::Select);
    EXPECT_FALSE(panel.buttons().set_player);

    // Without a frequency the list is emptied, and that counts as a rebuild.
    EXPECT_TRUE(panel.on_frequency_changed(std::nullopt, std::nullopt, std::nullopt));
    EXPECT_TRUE(panel.rows().empty());
}

TEST_F(LogbookPanel, SelectionSetsTheButtonsAndARebuildClearsOnlyViewEdit) {
    LogbookPanelModel panel = make_panel();
    EXPECT_EQ(panel.buttons().view_edit, false);
    // The span covers the whole day, so each log of 1476 may be set in the player.
    panel.on_frequency_changed(1476, utc_time(2024, 1, 1, 0, 0), utc_time(2024, 1, 2, 0, 0));
    panel.on_list_clicked(0, LogRowCommand::Select);
    EXPECT_TRUE(panel.buttons().view_edit);
    EXPECT_TRUE(panel.buttons().play);
    EXPECT_TRUE(panel.buttons().show_in_file_manager);
    EXPECT_TRUE(panel.buttons().set_player);
    panel.on_list_clicked(1, LogRowCommand::Select);
    EXPECT_FALSE(panel.buttons().play);
    // Goes back to the log with a clip, so that play is on before the rebuild and the check below
    // can tell kept from cleared.
    panel.on_list_clicked(0, LogRowCommand::Select);

    panel.update_list();
    EXPECT_FALSE(panel.selected_index().has_value());
    EXPECT_FALSE(panel.buttons().view_edit);
    // Play stays on although nothing is selected, so the handlers have to check the selection
    // themselves and cannot rely on the button state.
    EXPECT_TRUE(panel.buttons().play);
    // Without a selection the buttons do nothing.
    panel.on_play_recording();
    panel.on_set_player();
    panel.on_view_edit();
    EXPECT_TRUE(opener.calls.empty());
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(LogbookPanel, CommandsGoToTheWindowAndClipsToTheOpener) {
    LogbookPanelModel panel = make_panel();
    panel.on_frequency_changed(1476, utc_time(2024, 1, 1, 0, 0), utc_time(2024, 1, 2, 0, 0));
    panel.on_find();
    panel.on_add();
    // A row command also selects the row: the three button calls after it act on Late without
    // another click.
    panel.on_list_clicked(0, LogRowCommand::PlayRecording);
    panel.on_show_recording();
    panel.on_set_player();
    panel.on_view_edit();
    // Open shows the log at once, like a click on the row followed by view/edit.
    panel.on_list_clicked(2, LogRowCommand::Open);
    // A log whose clip name climbs out of the clip folder opens nothing.
    panel.on_list_clicked(1, LogRowCommand::PlayRecording);
    panel.on_show_recording();
    // Window calls and clip calls are kept in separate lists, so the order is checked within each
    // list but not between them.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"show_logbook_dialog", "on_add_log", "set_player Late",
                                                    "show_log_widget Late", "show_log_widget Early"}));
    EXPECT_EQ(opener.calls, (std::vector<std::string>{"open /clips/late.wav", "show /clips/late.wav"}));
}

TEST_F(LogbookPanel, AFailedLoadIsKeptForTheWindow) {
    LogbookPanelModel panel(host, LogbookAccess{false, "Failed to read x", nullptr}, opener,
                            [] { return std::filesystem::path("/clips"); });
    EXPECT_FALSE(panel.get_logbook_container_load_state().success);
    EXPECT_EQ(panel.get_logbook_container_load_state().error_string, "Failed to read x");
    // The container is null here, so a change of frequency must leave the list empty without
    // touching it.
    panel.on_frequency_changed(1476, std::nullopt, std::nullopt);
    EXPECT_TRUE(panel.rows().empty());
}

// With rows 15 high, a view of 150 shows 10 rows, and a content of 600 can scroll by at most 450.
// Row 9 still fits on the first page, so the offset stays 0. Row 10 gives (10 - 1) * 15 = 135, and
// row 38 would give 555, which is cut to 450.
TEST(LogbookPanelScroll, TheFirstHighlightedRowBecomesTheSecondVisibleOne) {
    EXPECT_EQ(scroll_offset_to_show_row(3, 15, 150, 600), 0);
    EXPECT_EQ(scroll_offset_to_show_row(9, 15, 150, 600), 0);
    EXPECT_EQ(scroll_offset_to_show_row(10, 15, 150, 600), 135);
    EXPECT_EQ(scroll_offset_to_show_row(38, 15, 150, 600), 450);
    EXPECT_EQ(scroll_offset_to_show_row(39, 15, 150, 600), 450);
}

TEST(ClipNames, OnlyBareNamesAreClips) {
    // Dots or an ampersand inside a name do no harm; what counts is that the name has no folder
    // part.
    for (const char* name : {"clip.wav", "20240101_120000_1476.flac", "a&calc.wav", "..wav"})
        EXPECT_TRUE(clip_path("/clips", LogText(name)).has_value()) << name;
    // Refuses the empty name, the two folder names made of dots, and names with a slash, a
    // backslash or a drive.
    for (const char* name : {"", ".", "..", "../x.wav", "/etc/passwd", "sub/clip.wav", "c:\\x.wav"})
        EXPECT_FALSE(clip_path("/clips", LogText(name)).has_value()) << name;
    // The length is given because a plain C string would end at the null character and arrive as
    // the valid name "a".
    EXPECT_FALSE(clip_path("/clips", LogText(std::string("a\0b", 3))).has_value());
    // A JSON number in place of the text is no clip name either, even though it could be printed
    // as 5.
    EXPECT_FALSE(clip_path("/clips", LogText::from_json(5)).has_value());
}

}  // namespace
}  // namespace brellix
