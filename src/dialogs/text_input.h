#pragma once
// The one-line text input's rule: Enter and the commit button hand over the line
// exactly as typed unless it is blank, in which case the dialog stays open; the
// discard button always closes and hands over nothing, also on a blank line.

#include <optional>
#include <string>
#include <string_view>

namespace brellix::dialogs {

// Nothing left once white space (Unicode's, as a user would see it) is taken
// from both ends.
bool is_blank(std::string_view text);

// What a press ends with: nothing (the dialog stays open), or the value for the
// caller: the text, or none for a discard.
std::optional<std::optional<std::string>> text_input_answer(bool commit, const std::string& text);

}  // namespace brellix::dialogs
