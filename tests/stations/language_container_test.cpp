/*
 * Checks the language table, whose lines hold five fields separated by bars, first from text in
 * memory and then from the shipped file. The shipped table is kept for the whole process, so the
 * test drops it before use and the fixture drops it afterwards.
 */
#include "stations/language_container.h"

#include <gtest/gtest.h>

#include "stations/table_file.h"
#include "support/temp_dir.h"

namespace brellix::stations {
namespace {

TEST(LanguageTable, RecordsNamesAndKeys) {
    const auto table = LanguageContainer::parse(
        "ger|deu|de|German|allemand\n"
        "ady|||Adyghe ; Adygei|adyghé; adygué\n"
        "xxx|||;Nothing first|\n"
        "tra|||Trailing blank |\n"
        "\xC3\x89WE|||\xC3\x89we|\n",
        "ISO-639-2_utf-8.txt");
    ASSERT_TRUE(table) << table.message();
    const auto& list = table.value().get_list();
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].alpha3t, "deu");
    EXPECT_EQ(list[0].alpha2, "de");
    EXPECT_EQ(list[0].search_text, "german ger");
    // Only the first variant, trimmed; the French field keeps all of them.
    EXPECT_EQ(list[1].name, "Adyghe");
    EXPECT_EQ(list[1].name_f, "adyghé; adygué");
    EXPECT_EQ(list[1].alpha3t, "");
    EXPECT_EQ(list[1].alpha2, "");
    EXPECT_EQ(list[1].search_text, "adyghe ady");
    // The first variant ends at the first semicolon even when nothing stands before it. The search
    // text then starts with the blank that joins name and code.
    EXPECT_EQ(list[2].name, "");
    EXPECT_EQ(list[2].search_text, " xxx");
    // Without a semicolon the name is taken as it stands, blank included.
    EXPECT_EQ(list[3].name, "Trailing blank ");
    // Lower-casing reaches beyond ASCII: the two-byte capital E acute becomes its small form.
    EXPECT_EQ(list[4].search_text, "\xC3\xA9we \xC3\xA9we");

    EXPECT_EQ(table.value().get_entry("ger")->name, "German");
    // Only the first field is a key, compared exactly; the other codes find nothing.
    for (const char* other : {"deu", "de", "GER", " ger"}) EXPECT_EQ(table.value().get_entry(other), nullptr) << other;
}

TEST(LanguageTable, FourOrSixFieldsFailTheWholeLoad) {
    // The third text has one correct line, but the empty line after it counts as a record with a
    // single field.
    for (const char* text : {"ger|deu|de|German\n", "ger|deu|de|German|allemand|x\n", "eng||en|English|anglais\n\n"})
        EXPECT_FALSE(LanguageContainer::parse(text, "t")) << text;
}

class ProgramLanguageTable : public ::testing::Test {
protected:
    void TearDown() override { reset_language_table_for_testing(); }
};

// The table made from the iso-codes data at build time.
TEST_F(ProgramLanguageTable, ShippedTableHasTheBibliographicCodes) {
    reset_language_table_for_testing();
    const auto table = language_table();
    ASSERT_TRUE(table) << table.message();
    EXPECT_GT(table.value()->get_list().size(), 450u);
    const auto* german = table.value()->get_entry("ger");
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(german->alpha3t, "deu");
    EXPECT_EQ(german->alpha2, "de");
    EXPECT_EQ(german->name, "German");
    EXPECT_EQ(table.value()->get_entry("deu"), nullptr);
    // English has just one three-letter code, so the second field stays empty.
    EXPECT_EQ(table.value()->get_entry("eng")->alpha3t, "");
    EXPECT_EQ(table.value()->get_entry("ast")->name, "Asturian");
    EXPECT_EQ(&language_table().value()->get_list(), &table.value()->get_list());
}

}  // namespace
}  // namespace brellix::stations
