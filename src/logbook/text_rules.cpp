#include "logbook/text_rules.h"

#include "platform/utf8.h"

namespace brellix {

namespace {

// The character starting at `i` and its length; a byte that starts no
// well-formed character stands for itself as a replacement character.
Utf8Character character_at(std::string_view text, std::size_t i) {
    Utf8Character c = decode_utf8(text, i);
    if (c.length == 0) c = Utf8Character{0xFFFD, 1};
    return c;
}

}  // namespace

bool is_unicode_space(std::uint32_t code) {
    if ((code >= 0x09 && code <= 0x0D) || (code >= 0x1C && code <= 0x20)) return true;
    if (code == 0x85 || code == 0xA0 || code == 0x1680) return true;
    if (code >= 0x2000 && code <= 0x200A) return true;
    return code == 0x2028 || code == 0x2029 || code == 0x202F || code == 0x205F || code == 0x3000;
}

std::string_view trim_spaces(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const Utf8Character c = character_at(text, begin);
        if (!is_unicode_space(c.code)) break;
        begin += c.length;
    }
    std::size_t end = begin;
    for (std::size_t i = begin; i < text.size();) {
        const Utf8Character c = character_at(text, i);
        i += c.length;
        if (!is_unicode_space(c.code)) end = i;
    }
    return text.substr(begin, end - begin);
}

bool has_right_to_left_text(std::string_view text) {
    // The blocks whose characters default to right to left (Hebrew to Arabic
    // Extended, their presentation forms, the right-to-left historic scripts,
    // Adlam and Arabic mathematics), the Arabic letter mark and the marks,
    // embeddings, overrides and isolates.
    const auto right_to_left = [](std::uint32_t code) {
        return (code >= 0x0590 && code <= 0x08FF) || (code >= 0xFB1D && code <= 0xFDFF) ||
               (code >= 0xFE70 && code <= 0xFEFF) || (code >= 0x10800 && code <= 0x10FFF) ||
               (code >= 0x1E800 && code <= 0x1EFFF) || code == 0x061C || code == 0x200E || code == 0x200F ||
               (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
    };
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Character c = character_at(text, i);
        if (right_to_left(c.code)) return true;
        i += c.length;
    }
    return false;
}

std::size_t character_count(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += character_at(text, i).length) ++count;
    return count;
}

std::string_view first_characters(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < count && i < text.size(); ++n) i += character_at(text, i).length;
    return text.substr(0, i);
}

std::string left_aligned(std::string_view text, std::size_t width) {
    std::string padded(text);
    const std::size_t count = character_count(text);
    if (count < width) padded.append(width - count, ' ');
    return padded;
}

std::string right_aligned(std::string_view text, std::size_t width) {
    const std::size_t count = character_count(text);
    std::string padded(count < width ? width - count : 0, ' ');
    padded += text;
    return padded;
}

bool is_ascii_digits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace brellix
