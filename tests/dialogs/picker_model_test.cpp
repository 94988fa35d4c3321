/*
 * Renders the picker's cells as text rows and compares them with whole expected grids. The picker
 * tests parse a table excerpt into a container, build a PickerTable from it and give that table, a
 * grouping and a recent list to a PickerModel. Searches then change both the cells and what Enter
 * would return. The recent list is shared with the test: choose() changes the test's own vector,
 * so the vector is what gets checked afterwards.
 */
#include "dialogs/picker_model.h"

#include <gtest/gtest.h>

#include "picker_fixtures.h"
#include "stations/country_container.h"
#include "stations/language_container.h"

namespace brellix::dialogs {
namespace {

// Parsed anew on each call, so no test sees a container that another one has used.
stations::CountryContainer countries() {
    return stations::CountryContainer::parse(test::kCountryExcerpt, "itu.csv").value();
}
stations::LanguageContainer languages() {
    return stations::LanguageContainer::parse(test::kLanguageExcerpt, "ISO-639-2_utf-8.txt").value();
}

// The grid as text, row by row: "# heading" for headings, "-" for fillers.
std::vector<std::string> rows(const PickerModel& model) {
    std::vector<std::string> result;
    const auto& cells = model.cells();
    // One step is one grid row: the fifteen country rows below come from 30 cells in two columns.
    // The second bound of the inner loop allows for a last row that is cut short; it would show up
    // as a row without its "-".
    for (std::size_t i = 0; i < cells.size(); i += kPickerColumns) {
        std::string row;
        for (std::size_t k = i; k < i + kPickerColumns && k < cells.size(); ++k) {
            const PickerCell& cell = cells[k];
            row += k == i ? "" : " | ";
            row += cell.kind == PickerCell::Kind::Heading ? "# " + cell.text
                   : cell.kind == PickerCell::Kind::Entry ? cell.text
                                                          : "-";
        }
        result.push_back(row);
    }
    return result;
}

TEST(RecentList, MovesAChosenCodeToTheFrontOrAddsItAndCutsToEight) {
    // G is already in the list, so it moves and the length stays three; J is not, so the list
    // grows to four.
    std::vector<std::string> recent = {"D", "F", "G"};
    update_lru(recent, "G");
    EXPECT_EQ(recent, (std::vector<std::string>{"G", "D", "F"}));
    update_lru(recent, "J");
    EXPECT_EQ(recent, (std::vector<std::string>{"J", "G", "D", "F"}));
    // With eight codes held, a ninth pushes out the one at the end, here "8".
    std::vector<std::string> full = {"1", "2", "3", "4", "5", "6", "7", "8"};
    update_lru(full, "9");
    EXPECT_EQ(full, (std::vector<std::string>{"9", "1", "2", "3", "4", "5", "6", "7"}));
    // A longer list, as a caller may lend, keeps its length while a code only moves.
    std::vector<std::string> longer = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    update_lru(longer, "10");
    EXPECT_EQ(longer.size(), 10u);
    EXPECT_EQ(longer.front(), "10");
    // The new code would make eleven, and the cut then goes straight down to eight, not back to
    // ten.
    update_lru(longer, "new");
    EXPECT_EQ(longer.size(), 8u);
}

TEST(CountryPicker, GroupsByContinentSortedByDesignation) {
    const auto table_source = countries();
    const PickerTable table = PickerTable::countries(table_source);
    std::vector<std::string> recent;
    PickerModel model(table, PickerGrouping::Continents, recent);
    // Detailed regions fold into their continent, so North Africa and South Africa's plain region
    // share a heading. Russia and Turkey name two regions and appear under both. Sorting is by
    // character code, which puts lowercase "alpha" behind "United Kingdom". The two entries called
    // United States stay apart by symbol.
    EXPECT_EQ(rows(model), (std::vector<std::string>{
                               "# Africa | -",
                               "Egypt (EGY) | South Africa (AFS)",
                               "# America | -",
                               "Alaska (ALS) | Argentina (ARG)",
                               "United States (USA) | -",
                               "# Asia | -",
                               "India (IND) | Japan (J)",
                               "Russia (RUS) | Turkey (TUR)",
                               "# Europe | -",
                               "France (F) | Germany (D)",
                               "Russia (RUS) | Spain (E)",
                               "Turkey (TUR) | United Kingdom (G)",
                               "alpha (aLa) | -",
                               "# Oceania | -",
                               "Australia (AUS) | United States (HWA)",
                           }));
    // Antarctica names no continent: only a search reaches it, and Enter takes it.
    model.set_search("ANTARC");
    // Enter goes by the matching entries of the table, not by the visible cells: the grid is
    // empty, yet the single match is returned. Case does not matter in the search.
    EXPECT_TRUE(model.cells().empty());
    EXPECT_EQ(model.enter_selection(), (PickerChoice{"Antarctica", "ATA"}));
}

TEST(CountryPicker, SearchRecentGroupAndEnter) {
    const auto table_source = countries();
    const PickerTable table = PickerTable::countries(table_source);
    std::vector<std::string> recent = {"G", "XYZ", "D"};  // a code the table does not know stays
    PickerModel model(table, PickerGrouping::Continents, recent);
    // Four cells make the two rows that are read by index next.
    ASSERT_GE(model.cells().size(), 4u);
    EXPECT_EQ(rows(model)[0], "# Least Recent | -");
    EXPECT_EQ(rows(model)[1], "Germany (D) | United Kingdom (G)");  // by designation, not by recency

    // The searched text differs from the caption, where a parenthesis stands between the blank and
    // the D. Germany is then shown twice, as recent and under Europe, but counts as one match for
    // Enter.
    model.set_search("ny d");  // over the blank between name and symbol
    EXPECT_EQ(rows(model), (std::vector<std::string>{"# Least Recent | -", "Germany (D) | -", "# Europe | -",
                                                     "Germany (D) | -"}));
    EXPECT_EQ(model.enter_selection(), (PickerChoice{"Germany", "D"}));
    // Three entries match: United Kingdom and both United States. The recent group stays because G
    // is among them.
    model.set_search("united");  // matches several: Enter selects nothing
    EXPECT_FALSE(model.enter_selection().has_value());
    EXPECT_EQ(rows(model)[0], "# Least Recent | -");
    model.set_search("spa");  // no recent entry passes: no recent group
    EXPECT_EQ(rows(model), (std::vector<std::string>{"# Europe | -", "Spain (E) | -"}));
    model.set_search("zzz");
    EXPECT_TRUE(model.cells().empty());

    // The search still shows nothing at this point, so a choice need not be visible in the grid to
    // be recorded.
    model.choose({"Spain", "E"});
    EXPECT_EQ(recent, (std::vector<std::string>{"E", "G", "XYZ", "D"}));
}

TEST(LanguagePicker, RecentGroupThenAllLanguages) {
    const auto table_source = languages();
    const PickerTable table = PickerTable::languages(table_source);
    std::vector<std::string> recent = {"spa", "eng"};
    PickerModel model(table, PickerGrouping::AllLanguages, recent);
    const auto grid = rows(model);
    // Two headings, one row for two recent languages and five rows for ten languages make eight;
    // the assertion guards the index 7 below.
    ASSERT_EQ(grid.size(), 8u);
    EXPECT_EQ(grid[0], "# Least Recent | -");
    EXPECT_EQ(grid[1], "English (eng) | Spanish (spa)");  // the first of several names
    EXPECT_EQ(grid[2], "# All Languages | -");
    EXPECT_EQ(grid[3], "Arabic (ara) | Chinese (chi)");
    EXPECT_EQ(grid[7], "Russian (rus) | Spanish (spa)");

    model.set_search("nothing like it");
    // Unlike the continent headings, the heading of the full language group stays when nothing
    // matches.
    EXPECT_EQ(rows(model), (std::vector<std::string>{"# All Languages | -"}));
    model.set_search("GER");
    EXPECT_EQ(rows(model), (std::vector<std::string>{"# All Languages | -", "German (ger) | -"}));
    EXPECT_EQ(model.enter_selection(), (PickerChoice{"German", "ger"}));
}

}  // namespace
}  // namespace brellix::dialogs
