/*
 * Checks upper and lower casing of UTF-8 text against fixed pairs, including letters whose mapping
 * changes the length and bytes that are not valid UTF-8, which have to survive as they are.
 */
#include "platform/text_case.h"

#include <gtest/gtest.h>

namespace brellix {
namespace {

TEST(UpperCaseText, FullUnicodeMappingWhateverTheLocale) {
    const std::pair<const char*, const char*> cases[] = {
        {"Home 2", "HOME 2"},
        {"K\u00f6ln", "K\u00d6LN"},
        {"Stra\u00dfe", "STRASSE"},
        {"\u03c9\u0434\u00e9", "\u03a9\u0414\u00c9"},
        {"\ufb01ne", "FINE"},
        {"bad \xff byte", "BAD \xff BYTE"},
    };
    // One letter may become two: the sharp s gives SS and the fi ligature FI.
    for (const auto& [text, upper] : cases) EXPECT_EQ(upper_case_text(text), upper) << text;
}

TEST(LowerCaseText, FullUnicodeMappingWhateverTheLocale) {
    const std::pair<const char*, const char*> cases[] = {
        {"C\u00f4te D'IVOIRE CTI", "c\u00f4te d'ivoire cti"},
        {"\u03a9\u0414\u00c9", "\u03c9\u0434\u00e9"},
        {"\u0130stanbul", "i\u0307stanbul"},
        {"STRASSE \u00df", "strasse \u00df"},
        {"BAD \xff BYTE", "bad \xff byte"},
    };
    for (const auto& [text, lower] : cases) EXPECT_EQ(lower_case_text(text), lower) << text;
}

}  // namespace
}  // namespace brellix
