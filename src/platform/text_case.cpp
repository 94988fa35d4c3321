#include "platform/text_case.h"

#include <cstdint>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

#include "platform/utf8.h"

namespace brellix {

namespace {

// glibc's C.UTF-8 carries the Unicode simple case mappings whatever locale the
// user has set; the few mappings that change a text's length are added here.
locale_t unicode_locale() {
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

const char* full_upper_case(std::uint32_t code) {
    switch (code) {
        case 0x00DF: return "SS";       // sharp s
        case 0x0149: return "\xCA\xBCN";  // n preceded by apostrophe
        case 0xFB00: return "FF";
        case 0xFB01: return "FI";
        case 0xFB02: return "FL";
        case 0xFB03: return "FFI";
        case 0xFB04: return "FFL";
        case 0xFB05:
        case 0xFB06: return "ST";
        default: return nullptr;
    }
}

// Case mapping of one text, character by character: `expand` gives the mappings
// that change the length, `simple` maps ASCII, `wide` maps the rest.
template <typename Expand, typename Simple, typename Wide>
std::string map_case(std::string_view text, Expand expand, Simple simple, Wide wide) {
    std::string result;
    result.reserve(text.size());
    const locale_t locale = unicode_locale();
    for (std::size_t i = 0; i < text.size();) {
        const auto [code, length] = decode_utf8(text, i);
        if (length == 0) {  // not UTF-8: kept as it is
            result += text[i++];
            continue;
        }
        i += length;
        if (const char* expanded = expand(code)) {
            result += expanded;
        } else if (code < 0x80) {
            result += static_cast<char>(simple(static_cast<char>(code)));
        } else {
            const wint_t mapped = locale != static_cast<locale_t>(nullptr) ? wide(static_cast<wint_t>(code), locale)
                                                                          : static_cast<wint_t>(code);
            append_utf8(result, static_cast<std::uint32_t>(mapped));
        }
    }
    return result;
}

}  // namespace

std::string upper_case_text(std::string_view text) {
    return map_case(
        text, full_upper_case, [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; },
        [](wint_t code, locale_t locale) { return ::towupper_l(code, locale); });
}

std::string lower_case_text(std::string_view text) {
    // The one mapping to lower case that changes the length: capital I with dot above.
    const auto full_lower_case = [](std::uint32_t code) -> const char* {
        return code == 0x0130 ? "i\xCC\x87" : nullptr;
    };
    return map_case(
        text, full_lower_case, [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; },
        [](wint_t code, locale_t locale) { return ::towlower_l(code, locale); });
}

}  // namespace brellix
