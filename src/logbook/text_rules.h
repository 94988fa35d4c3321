#pragma once
// Text rules of the logbook's inputs and list rows, on UTF-8 texts: white space
// is every Unicode space (as typed into a field, not only ASCII blanks), widths
// and lengths count characters (code points), never bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace brellix {

bool is_unicode_space(std::uint32_t code);
// The text without white space at either end.
std::string_view trim_spaces(std::string_view text);

// Number of characters; a byte that starts no well-formed character counts as one.
std::size_t character_count(std::string_view text);
// The first `count` characters.
std::string_view first_characters(std::string_view text, std::size_t count);

// Padded with blanks to `width` characters, never cut.
std::string left_aligned(std::string_view text, std::size_t width);
std::string right_aligned(std::string_view text, std::size_t width);

// True when the text may read right to left in part, and so move what stands
// beside it on a line: it holds a character of a right-to-left script (letters,
// their digits and marks) or a directional control.
bool has_right_to_left_text(std::string_view text);

// True when the text is one or more of the digits 0 to 9 and nothing else.
bool is_ascii_digits(std::string_view text);

}  // namespace brellix
