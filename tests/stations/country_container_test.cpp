/*
 * Checks the comma-separated country table on three levels: text parsed in memory, the
 * process-wide table read from the resources folder, and the table shipped with the program. The
 * in-memory tests mainly go through a helper that records a refused text as a failure. The
 * process-wide table outlives a test, so its fixture redirects the folder and drops the table
 * before and after each test.
 */
#include "stations/country_container.h"

#include <gtest/gtest.h>

#include <set>

#include "stations/table_file.h"
#include "support/temp_dir.h"

namespace brellix::stations {
namespace {

// ASSERT_TRUE returns without a value, which a function with a result does not allow. The failure
// is therefore only recorded, and the caller goes on with an empty container.
CountryContainer parsed(const std::string& text) {
    auto table = CountryContainer::parse(text, "itu.csv");
    EXPECT_TRUE(table) << table.message();
    return table ? std::move(table).value() : CountryContainer{};
}

TEST(CountryTable, RecordsFieldsAndLocations) {
    const auto table = parsed(
        "D,Germany,1,Europe\n"
        "CNR,Canary Islands,1,Europe|North Africa\n"
        "XYZ, Spaced Land ,3,\n"
        "RUS,RUSSIA,1,Europe||East Asia\n"
        "D,Deutschland,1,West Europe\n");
    const auto& list = table.get_list();
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[1].location_list, (std::vector<std::string>{"Europe", "North Africa"}));
    EXPECT_EQ(list[1].location, "Europe|North Africa");
    EXPECT_EQ(list[0].location_list, (std::vector<std::string>{"Europe"}));
    // Blanks after the commas stay, in the fields and in the search text.
    EXPECT_EQ(list[2].designation, " Spaced Land ");
    // Designation, one blank and symbol, in lower case: the designation's own trailing blank plus
    // the joining one give two blanks before "xyz".
    EXPECT_EQ(list[2].search_text, " spaced land  xyz");
    // An empty location field splits into one empty name, not into an empty list.
    EXPECT_EQ(list[2].location_list, (std::vector<std::string>{""}));
    EXPECT_EQ(list[3].location_list, (std::vector<std::string>{"Europe", "", "East Asia"}));
    EXPECT_EQ(list[3].search_text, "russia rus");

    // A symbol on two lines: both listed, the later one found.
    EXPECT_EQ(list[0].designation, "Germany");
    ASSERT_NE(table.get_entry("D"), nullptr);
    EXPECT_EQ(table.get_entry("D")->designation, "Deutschland");
    // Symbols are compared exactly, so letter case and surrounding blanks count.
    for (const char* missing : {"d", " D", "D ", "", "GER"}) EXPECT_EQ(table.get_entry(missing), nullptr) << missing;
}

TEST(CountryTable, LineEndsAndFaults) {
    const auto lf = parsed("A,Aland,1,Europe\nB,Bland,2,South America\n");
    const auto crlf = parsed("A,Aland,1,Europe\r\nB,Bland,2,South America\r\n");
    // The last record has no line end here and must still be listed.
    const auto cr = parsed("A,Aland,1,Europe\rB,Bland,2,South America");
    for (const auto* table : {&crlf, &cr}) {
        ASSERT_EQ(table->get_list().size(), 2u);
        EXPECT_EQ(table->get_list()[1].location, lf.get_list()[1].location);
    }
    // An empty line between records is itself a record with one empty field, hence "1 fields". The
    // line end after the last record starts no further one.
    const std::pair<const char*, const char*> faults[] = {
        {"A,Aland,1,Europe\n\nB,Bland,2,South America\n", "itu.csv line 2: 1 fields instead of 4"},
        {"A,Aland,1\n", "itu.csv line 1: 3 fields instead of 4"},
        {"A,Aland,1,Europe,Asia\n", "itu.csv line 1: 5 fields instead of 4"},
        {"A,\xff" "land,1,Europe\n", "itu.csv is not UTF-8 text"},
    };
    for (const auto& [text, message] : faults) {
        const auto table = CountryContainer::parse(text, "itu.csv");
        ASSERT_FALSE(table) << text;
        EXPECT_EQ(table.message(), message);
    }
    // A byte-order mark becomes part of the first symbol.
    const auto marked = parsed("\xEF\xBB\xBF" "A,Aland,1,Europe\n");
    EXPECT_EQ(marked.get_entry("A"), nullptr);
}

class ProgramCountryTable : public ::testing::Test {
protected:
    void SetUp() override {
        set_resources_folder_for_testing(folder.path());
        reset_country_table_for_testing();
    }
    void TearDown() override {
        set_resources_folder_for_testing(std::nullopt);
        reset_country_table_for_testing();
    }
    test::TempDir folder;
};

TEST_F(ProgramCountryTable, AFailedLoadIsReportedAndTriedAgain) {
    const auto missing = country_table();
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.message(), "Cannot read " + (folder / "itu.csv").string());

    test::write_file(folder / "itu.csv", "A,Aland,1,Europe\n");
    const auto loaded = country_table();
    ASSERT_TRUE(loaded) << loaded.message();
    // Loaded once: later changes of the file are not read, the list is the same object.
    test::write_file(folder / "itu.csv", "B,Bland,1,Europe\n");
    // Equal addresses show that both calls hand out the same table; equal contents alone would not
    // rule out a second load.
    EXPECT_EQ(&country_table().value()->get_list(), &loaded.value()->get_list());
    EXPECT_NE(country_table().value()->get_entry("A"), nullptr);
}

// The shipped table: every record loads, and every location name carries one of
// the words the country picker groups by, or stands alone at the panel's end.
TEST(ShippedCountryTable, LoadsWithLocationsThePanelAndPickerKnow) {
    const auto table = CountryContainer::load(resources_folder() / kCountryTableFileName);
    ASSERT_TRUE(table) << table.message();
    const auto& list = table.value().get_list();
    EXPECT_GT(list.size(), 240u);
    std::set<std::string> symbols;
    for (const auto& country : list) {
        // The parser accepts a repeated symbol and lookup then finds the later record, so
        // uniqueness has to be checked on the shipped data itself.
        EXPECT_TRUE(symbols.insert(country.symbol).second) << "twice: " << country.symbol;
        bool grouped = false;
        // The search runs over the unsplit location text, where a part of a name is enough: "North
        // Africa" counts as Africa.
        for (const char* continent : {"Africa", "America", "Asia", "Europe", "Oceania"})
            grouped = grouped || country.location.find(continent) != std::string::npos;
        EXPECT_TRUE(grouped || country.symbol == "ATA") << country.symbol << " " << country.location;
        // "Europe||Asia" would parse into three names with an empty one in the middle.
        for (const auto& name : country.location_list) EXPECT_FALSE(name.empty()) << country.symbol;
    }
    EXPECT_EQ(table.value().get_entry("CTI")->designation, "C\u00f4te d'Ivoire");
}

}  // namespace
}  // namespace brellix::stations
