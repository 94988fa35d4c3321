#include "platform/shown_text.h"

#include <cstdint>

#include "platform/utf8.h"

namespace brellix {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void append_hex(std::string& out, std::uint32_t code, int digits) {
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHexDigits[(code >> shift) & 0xf];
}

}  // namespace

std::string shown_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7f) {
            out += text[i++];
            continue;
        }
        switch (byte) {
            case '\n': out += "\\n"; ++i; continue;
            case '\r': out += "\\r"; ++i; continue;
            case '\t': out += "\\t"; ++i; continue;
            default: break;
        }
        if (byte < 0x80) {  // the other C0 controls and DEL
            out += "\\x";
            append_hex(out, byte, 2);
            ++i;
            continue;
        }
        const Utf8Character character = decode_utf8(text, i);
        if (character.length == 0) {
            out += text[i++];
            continue;
        }
        // C1 controls, and the two separators that editors break lines at.
        if (character.code >= 0x80 && character.code < 0xa0) {
            out += "\\x";
            append_hex(out, character.code, 2);
        } else if (character.code == 0x2028 || character.code == 0x2029) {
            out += "\\u";
            append_hex(out, character.code, 4);
        } else {
            out.append(text.substr(i, character.length));
        }
        i += character.length;
    }
    return out;
}

}  // namespace brellix
