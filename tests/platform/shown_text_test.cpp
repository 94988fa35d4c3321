/*
 * Checks how text with control characters is made visible on one line.
 */
#include "platform/shown_text.h"

#include <gtest/gtest.h>

namespace brellix {
namespace {

TEST(ShownText, ControlCharactersShowEscapedAndNothingElseChanges) {
    const std::pair<std::string, std::string> cases[] = {
        {"Night scan/2024_01_15 22-00-00.wav", "Night scan/2024_01_15 22-00-00.wav"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {std::string("nul\0bell\a", 9), "nul\\x00bell\\x07"},
        {"\x1b[2Kgone\x7f", "\\x1b[2Kgone\\x7f"},
        {"next\u0085line\u2028sep\u2029par", "next\\x85line\\u2028sep\\u2029par"},
        {"K\u00f6ln \u00a0\u03c9 \xff\xc2", "K\u00f6ln \u00a0\u03c9 \xff\xc2"},
    };
    // The string with a NUL is given its length, 9, since a literal would end there. Bytes that
    // are no valid UTF-8 and the no-break space pass through unchanged.
    for (const auto& [text, shown] : cases) EXPECT_EQ(shown_text(text), shown) << text;
}

}  // namespace
}  // namespace brellix
