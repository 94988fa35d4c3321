#pragma once
// Small excerpts of the country and language tables: a country on two
// continents, one on none, two countries of one designation, a language of
// several names.

#include <string_view>

namespace brellix::dialogs::test {

inline constexpr std::string_view kCountryExcerpt =
    "AFS,South Africa,1,South Africa\n"
    "ALS,Alaska,2,North America\n"
    "ARG,Argentina,2,South America\n"
    "ATA,Antarctica,9,Antarctica\n"
    "AUS,Australia,7,Oceania\n"
    "D,Germany,4,Western Europe\n"
    "E,Spain,4,Western Europe\n"
    "EGY,Egypt,1,North Africa\n"
    "F,France,4,Western Europe\n"
    "G,United Kingdom,4,Western Europe\n"
    "IND,India,3,South Asia\n"
    "J,Japan,3,East Asia\n"
    "RUS,Russia,5,Eastern Europe|North Asia\n"
    "TUR,Turkey,5,Eastern Europe|Middle East Asia\n"
    "USA,United States,2,North America\n"
    "HWA,United States,2,Oceania\n"
    "aLa,alpha,4,Western Europe\n";

inline constexpr std::string_view kLanguageExcerpt =
    "ara|||Arabic|arabe\n"
    "chi|zho|zh|Chinese|chinois\n"
    "dut|nld|nl|Dutch; Flemish|néerlandais; flamand\n"
    "eng||en|English|anglais\n"
    "fre|fra|fr|French|français\n"
    "ger|deu|de|German|allemand\n"
    "spa||es|Spanish; Castilian|espagnol; castillan\n"
    "jpn||ja|Japanese|japonais\n"
    "por||pt|Portuguese|portugais\n"
    "rus||ru|Russian|russe\n";

}  // namespace brellix::dialogs::test
