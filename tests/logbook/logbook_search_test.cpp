// Find in Logbook without widgets: the comma-list cleaning, the frequency check
// and its message, the four filters, the result rows, presets saved and recalled,
// and countries added from the picker.
#include "logbook/logbook_search.h"

#include <gtest/gtest.h>

#include "logbook_test_logs.h"
#include "support/fake_scheduler.h"

namespace brellix {
namespace {

using Json = nlohmann::ordered_json;
using test::make_log;

// Joins title and text into one string, so a single comparison checks both.
struct RecordingSearchHost : LogbookSearchHost {
    void message(const std::string& title, const std::string& text) override { messages.push_back(title + ": " + text); }
    std::vector<std::string> messages;
};

// Answers each picker at once, inside the call. A test can therefore check the result on the next
// statement, without an event loop.
struct ScriptedPickers : LogbookPickers {
    void pick_country(Json& lru, std::function<void(const std::string&, const std::string&)> on_select) override {
        // Writes into the caller's list of recent choices, which lets a test see that the search
        // passes on the very list it was given.
        lru.insert(lru.begin(), country);
        // The first argument is a fixed display name, the second the code. Only the code should
        // end up in the input field.
        on_select("Country", country);
    }
    // Never answers; the tests here do not add languages.
    void pick_language(Json&, std::function<void(const std::string&, const std::string&)>) override {}
    void ask_text(const TextInput& input, std::function<void(std::optional<std::string>)> on_done) override {
        asked.push_back(input);
        // An answer without a value stands for a cancelled dialog.
        on_done(answer);
    }
    std::string country = "D";
    std::optional<std::string> answer;
    std::vector<TextInput> asked;
};

class FindInLogbook : public ::testing::Test {
protected:
    // The logs sit around the filters' edges: 5000 and 6000 are the ends of a range, 6000.5 is
    // just outside it, DL begins with D but is another code, and Six has no country at all. The
    // dates decide the order of the results, newest first.
    FindInLogbook() {
        book.add(make_log(6070, utc_time(2024, 1, 1, 10, 0), "Radio Alpha", "D"));
        book.add(make_log(6070.0, utc_time(2024, 1, 3, 10, 0), "ALPHA FM", "G"))->details2 = "time pips";
        book.add(make_log(7100, utc_time(2024, 1, 2, 10, 0), "Radio Beta", "DL"));
        book.add(make_log(5000, utc_time(2024, 1, 2, 10, 0), "Five", "D"));
        book.add(make_log(5500, utc_time(2024, 1, 2, 10, 0), "Straße", "D"));
        book.add(make_log(6000.5, utc_time(2024, 1, 5, 10, 0), "Above", "D"));
        book.add(make_log(6000, utc_time(2024, 1, 2, 10, 0), "Six", ""));
    }
    // Parameters and lru belong to the fixture and are changed in place. A second search made in
    // the same test therefore finds what the first one stored.
    LogbookSearch make_search() {
        return LogbookSearch(host, pickers, scheduler, parameters, lru, [this] { return book.access(); });
    }
    // Sets all four fields each time, so no filter of an earlier call remains. The earlier results
    // do remain, which matters when no filter is set.
    std::vector<std::string> found(LogbookSearch& search, const std::string& frequencies, const std::string& stations = "",
                                   const std::string& countries = "", const std::string& details = "") {
        search.set_input(SearchField::Frequencies, frequencies);
        search.set_input(SearchField::Stations, stations);
        search.set_input(SearchField::Countries, countries);
        search.set_input(SearchField::Details, details);
        search.on_find();
        std::vector<std::string> names;
        // A row without a log is a notice. The prefix keeps it from being mistaken for a station
        // name.
        for (const auto& row : search.results()) names.push_back(row.log ? row.log->station.text() : "notice: " + row.text);
        return names;
    }

    test::TestLogbook book;
    RecordingSearchHost host;
    ScriptedPickers pickers;
    test::FakeScheduler scheduler;
    Json parameters = Json::object();
    Json lru = Json::array();
};

TEST_F(FindInLogbook, OpeningCompletesTheMappingInPlace) {
    LogbookSearch search = make_search();
    // Keys missing from the empty object are added with empty values. The ordered JSON type keeps
    // insertion order, so the exact text can be compared.
    EXPECT_EQ(parameters.dump(), R"({"stations":"","countries":"","details":"","frequencies":"","presets":["","","",""]})");
    for (int k = 0; k < 4; ++k) {
        // Captions count from 1 while the array counts from 0. A slot without a saved preset is
        // disabled.
        EXPECT_EQ(search.preset_buttons()[k].caption, "Preset " + std::to_string(k + 1));
        EXPECT_FALSE(search.preset_buttons()[k].enabled);
    }
}

TEST_F(FindInLogbook, CommaListsAreCleanedAndTheirItemsUpperCased) {
    // The flag upper changes only the cleaned text shown in the field; the items used for matching
    // are upper-cased in either case.
    struct Case {
        std::string text;
        bool upper;
        std::string cleaned;
        std::vector<std::string> items;
    };
    // The items come from the text as typed, not from the cleaned text. For "a,,," the field
    // becomes "a" but four items are returned, three of them empty, and for "usa, can" the second
    // item keeps its blank. Empty text gives no items, while three blanks give one item made of
    // blanks.
    const Case cases[] = {
        {"", false, "", {}},
        {"a,,b", false, "a,,b", {"A", "", "B"}},
        {"a,,,", false, "a", {"A", "", "", ""}},
        {" 5000 - 6000 ", false, "5000 - 6000", {" 5000 - 6000 "}},
        {"usa, can", true, "USA,CAN", {"USA", " CAN"}},
        {"   ", false, "", {"   "}},
        {",alpha", false, ",alpha", {"", "ALPHA"}},
        {"straße", false, "straße", {"STRASSE"}},
    };
    for (const Case& c : cases) {
        std::string cleaned;
        EXPECT_EQ(cleaned_up_list(c.text, c.upper, cleaned), c.items) << c.text;
        EXPECT_EQ(cleaned, c.cleaned) << c.text;
    }
}

TEST_F(FindInLogbook, FrequencyFilter) {
    LogbookSearch search = make_search();
    // Both logs are on 6070; ALPHA FM comes first because it is two days newer.
    EXPECT_EQ(found(search, "6070"), (std::vector<std::string>{"ALPHA FM", "Radio Alpha"}));
    // Several items are alternatives: a log passes when one of them fits.
    EXPECT_EQ(found(search, "6070,7100"), (std::vector<std::string>{"ALPHA FM", "Radio Beta", "Radio Alpha"}));
    // Ranges include both bounds; equal dates keep the store's order (by frequency).
    EXPECT_EQ(found(search, "5000-6000"), (std::vector<std::string>{"Five", "Straße", "Six"}));
    // Blanks around the numbers and the hyphen do not spoil the range; only the outer ones are
    // removed from the field.
    EXPECT_EQ(found(search, " 5000 - 6000 "), (std::vector<std::string>{"Five", "Straße", "Six"}));
    EXPECT_EQ(search.input(SearchField::Frequencies), "5000 - 6000");
    // A range with its ends swapped is accepted without a message, but no frequency lies in it.
    EXPECT_EQ(found(search, "6000-5000"), std::vector<std::string>{});
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(FindInLogbook, InvalidFrequenciesStopTheSearchWithTheirMessage) {
    LogbookSearch search = make_search();
    found(search, "6070", "alpha");
    const std::vector<std::string> before = found(search, "6070", "alpha");
    // A copy of the stored inputs, to show later that a refused search writes none of them.
    const Json stored = parameters;
    // The message quotes the offending item upper-cased, not the whole input. For "6070,,7100"
    // that is the empty middle item, so the quotes enclose nothing.
    const std::pair<std::string, std::string> cases[] = {
        {"abc", "ABC"}, {"-5000", "-5000"}, {"5000-", "5000-"}, {"1-2-3", "1-2-3"}, {"6070,,7100", ""}, {"   ", "   "},
    };
    for (const auto& [text, quoted] : cases) {
        host.messages.clear();
        search.set_input(SearchField::Frequencies, text);
        // The outer blanks would be trimmed by a search that goes through, so they reveal whether
        // this field was touched.
        search.set_input(SearchField::Stations, " changed ");
        search.on_find();
        EXPECT_EQ(host.messages, std::vector<std::string>{"Invalid Input: Invalid frequency range \"" + quoted + "\""});
        EXPECT_EQ(search.results().size(), before.size());
        EXPECT_EQ(parameters, stored);
        // Only the frequency field has been cleaned.
        EXPECT_EQ(search.input(SearchField::Stations), " changed ");
    }
    // The last input was three blanks. The field is now empty although the check refused the typed
    // text.
    EXPECT_EQ(search.input(SearchField::Frequencies), "");
}

TEST_F(FindInLogbook, StationCountryAndDetailFilters) {
    LogbookSearch search = make_search();
    // Station names match on a part of the name and regardless of case.
    EXPECT_EQ(found(search, "", "alpha"), (std::vector<std::string>{"ALPHA FM", "Radio Alpha"}));
    // The word is in details2 of this log, so the details filter looks there too.
    EXPECT_EQ(found(search, "", "", "", "pips"), std::vector<std::string>{"ALPHA FM"});
    // Countries are compared as whole codes: "d" does not find Radio Beta with DL. G is found in
    // spite of the blank typed before it.
    EXPECT_EQ(found(search, "", "", "d, g"), (std::vector<std::string>{"Above", "ALPHA FM", "Five", "Straße", "Radio Alpha"}));
    EXPECT_EQ(search.input(SearchField::Countries), "D,G");
    // The stored parameter is the cleaned text, the same as the field shows.
    EXPECT_EQ(parameters["countries"], "D,G");
    // Full upper-casing on both sides: ß matches SS.
    EXPECT_EQ(found(search, "", "STRASSE"), std::vector<std::string>{"Straße"});
    EXPECT_EQ(found(search, "", "straße"), std::vector<std::string>{"Straße"});
    // An empty item lets every station pass, and in the country filter matches an empty code.
    EXPECT_EQ(found(search, "", ",alpha").size(), 7u);
    EXPECT_EQ(search.input(SearchField::Stations), ",alpha");
    EXPECT_EQ(found(search, "", "", ",xx"), std::vector<std::string>{"Six"});
    // Filters combine with AND.
    EXPECT_EQ(found(search, "6070", "", "D"), std::vector<std::string>{"Radio Alpha"});
}

TEST_F(FindInLogbook, WithoutFiltersANoticeIsAppendedAndAnUnreadableLogbookIsOneRow) {
    LogbookSearch search = make_search();
    found(search, "6070");
    // The two rows of the last search stay and the notice is put behind them. Searching once more
    // adds a second notice, which makes four rows.
    EXPECT_EQ(found(search, ""), (std::vector<std::string>{"ALPHA FM", "Radio Alpha", "notice: Set at least one filter to search"}));
    EXPECT_EQ(found(search, "").size(), 4u);

    // The access function reports a failure with a null container, so the search must show the
    // message without using the container.
    LogbookSearch broken(host, pickers, scheduler, parameters, lru,
                         [] { return LogbookAccess{false, "Failed to read /x/logbook.json", nullptr}; });
    EXPECT_EQ(found(broken, "6070"), std::vector<std::string>{"notice: Failed to read /x/logbook.json"});
}

TEST_F(FindInLogbook, RowsAreSelectedOneAtATime) {
    LogbookSearch search = make_search();
    found(search, "6070");
    search.select_row(1);
    // The second selection replaces the first one instead of adding to it.
    search.select_row(0);
    EXPECT_EQ(search.selected_row(), 0u);
    // New results drop the selection, since the old index would point at another log.
    found(search, "7100");
    EXPECT_FALSE(search.selected_row().has_value());
    found(search, "");
    search.select_row(1);  // the notice row cannot be selected
    EXPECT_FALSE(search.selected_row().has_value());
}

TEST_F(FindInLogbook, PresetsAreSavedAndRecalled) {
    {
        // The inner block ends this search before the next one is made, so whatever the later one
        // knows has come through the parameters.
        LogbookSearch search = make_search();
        search.set_input(SearchField::Frequencies, "6070");
        search.set_input(SearchField::Countries, "d ");
        // Cleans and stores the inputs first, which turns "d " into "D", then waits for a slot.
        // While it waits all four buttons are usable, even the empty slots.
        search.on_save_preset();
        EXPECT_TRUE(search.save_preset_mode());
        for (const auto& button : search.preset_buttons()) EXPECT_TRUE(button.enabled && button.down);
        EXPECT_EQ(parameters["countries"], "D");

        pickers.answer = "MW Europe";
        // Slots are numbered from 1. In this mode the call asks for a name and saves; outside it,
        // the same call recalls the preset.
        search.on_preset(2);
        ASSERT_EQ(pickers.asked.size(), 1u);
        EXPECT_EQ(pickers.asked[0].title, "Set Preset Name");
        // The dialog offers the current caption, fully selected, so typing replaces it.
        EXPECT_EQ(pickers.asked[0].text, "Preset 2");
        EXPECT_TRUE(pickers.asked[0].select_all);
        EXPECT_FALSE(search.save_preset_mode());
        EXPECT_EQ(parameters["presets"], Json::array({"", "MW Europe", "", ""}));
        // The inputs are kept under the plain key with the slot number appended, beside the
        // current ones.
        EXPECT_EQ(parameters["frequencies2"], "6070");
        EXPECT_EQ(parameters["countries2"], "D");
        EXPECT_EQ(search.preset_buttons()[1].caption, "MW Europe");
        EXPECT_TRUE(search.preset_buttons()[1].enabled);
        EXPECT_FALSE(search.preset_buttons()[0].enabled);
    }
    // A later opening (as after a restart, through the preference) recalls it.
    LogbookSearch search = make_search();
    EXPECT_EQ(search.input(SearchField::Countries), "D");
    // Both fields are emptied, so the values checked below can only come from the preset.
    search.set_input(SearchField::Frequencies, "");
    search.set_input(SearchField::Countries, "");
    search.on_preset(2);
    EXPECT_TRUE(search.preset_buttons()[1].down);
    EXPECT_EQ(search.input(SearchField::Frequencies), "6070");
    // Recalling also runs the search at once: 6070 together with country D leaves one log.
    ASSERT_EQ(search.results().size(), 1u);
    EXPECT_EQ(search.results()[0].log->station.text(), "Radio Alpha");
    // The button stays down for 100 milliseconds. The fake clock stops at 99 and then moves one
    // further, so both sides of the limit are checked without waiting.
    scheduler.advance(std::chrono::milliseconds(99));
    EXPECT_TRUE(search.preset_buttons()[1].down);
    scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(search.preset_buttons()[1].down);
}

TEST_F(FindInLogbook, SavePresetTwiceOrAbortedStoresNoPreset) {
    LogbookSearch search = make_search();
    search.set_input(SearchField::Stations, " alpha ");
    search.on_save_preset();
    // A second press leaves the mode again without saving to a slot.
    search.on_save_preset();
    EXPECT_FALSE(search.save_preset_mode());
    // The current input was still cleaned and stored when the mode was entered; only the numbered
    // key of a slot is missing.
    EXPECT_EQ(parameters["stations"], "alpha");
    EXPECT_FALSE(parameters.contains("stations1"));
    for (const auto& button : search.preset_buttons()) EXPECT_FALSE(button.down);

    search.on_save_preset();
    // No answer means the name dialog was cancelled. The mode ends all the same, and the slot
    // stays empty.
    pickers.answer.reset();
    search.on_preset(1);
    EXPECT_FALSE(search.save_preset_mode());
    EXPECT_FALSE(parameters.contains("stations1"));
    EXPECT_EQ(parameters["presets"], Json::array({"", "", "", ""}));

    // Invalid inputs do not enter save-preset mode.
    search.set_input(SearchField::Frequencies, "x");
    search.on_save_preset();
    EXPECT_FALSE(search.save_preset_mode());
    // The frequency check that guards a search runs here as well and reports once.
    EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(FindInLogbook, CountriesFromThePickerAreAddedOnce) {
    LogbookSearch search = make_search();
    search.set_input(SearchField::Countries, "usa, can,");
    pickers.country = "D";
    search.on_add_country();
    // The trailing comma is removed before the code is appended, so no empty item appears between
    // CAN and D.
    EXPECT_EQ(search.input(SearchField::Countries), "USA,CAN,D");
    EXPECT_EQ(lru, Json::array({"D"}));
    pickers.country = "USA";
    search.on_add_country();
    // USA is already an item of the list, so the text stays as it was.
    EXPECT_EQ(search.input(SearchField::Countries), "USA,CAN,D");
    // A code typed with a blank before it is no blank-free item: it is added again.
    search.set_input(SearchField::Countries, "usa, can");
    pickers.country = "CAN";
    search.on_add_country();
    EXPECT_EQ(search.input(SearchField::Countries), "USA,CAN,CAN");
    search.set_input(SearchField::Countries, "");
    search.on_add_country();
    // An empty field takes the code alone, without a leading comma, which would otherwise count as
    // an empty item and match logs without a country.
    EXPECT_EQ(search.input(SearchField::Countries), "CAN");
}

}  // namespace
}  // namespace brellix
