#include "dialogs/text_input.h"

#include <gtest/gtest.h>

namespace brellix::dialogs {
namespace {

TEST(TextInput, BlankLinesKeepTheDialogOpenExceptForDiscard) {
    EXPECT_TRUE(is_blank(""));
    EXPECT_TRUE(is_blank(" \t\n"));
    EXPECT_TRUE(is_blank("\xe3\x80\x80"));  // an ideographic space
    EXPECT_FALSE(is_blank(" 9 "));
    EXPECT_FALSE(is_blank("\xff"));  // a broken byte is something

    // Commit hands the line over as typed, blanks included.
    EXPECT_EQ(text_input_answer(true, " 999 "), std::optional<std::string>(" 999 "));
    EXPECT_FALSE(text_input_answer(true, "   ").has_value());
    EXPECT_FALSE(text_input_answer(true, "").has_value());
    // Discard closes with nothing, whatever the line holds.
    const auto discarded = text_input_answer(false, "name");
    ASSERT_TRUE(discarded.has_value());
    EXPECT_FALSE(discarded->has_value());
    ASSERT_TRUE(text_input_answer(false, "  ").has_value());
    EXPECT_FALSE(text_input_answer(false, "")->has_value());
}

}  // namespace
}  // namespace brellix::dialogs
