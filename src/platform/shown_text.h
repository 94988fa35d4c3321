#pragma once
// Texts from outside the program (a title, a recording's name, a path) as they
// appear inside a message or a log line: every control character is escaped
// ("\n", "\r", "\t", "\x1b", "\x85", "\u2028"), so that such a text can neither
// start a line of its own nor steer a terminal. Everything else stays as it is.

#include <string>
#include <string_view>

namespace brellix {

// `text` is UTF-8; bytes that are no UTF-8 stay as they are.
std::string shown_text(std::string_view text);

}  // namespace brellix
