/*
 * Converts bytes to Base64 and back, working on groups of three bytes and four characters held in
 * one 24-bit number. Both decoding functions share decode_groups, which refuses malformed text by
 * returning nothing.
 */
#include "carrierview/base64.h"

#include <algorithm>
#include <array>

namespace brellix::carrierview {

namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Built at compile time as the inverse of the alphabet: 'A' gives 0, '/' gives 63, and characters
// outside it, '=' among them, give -1.
constexpr std::array<int, 256> make_values() {
    std::array<int, 256> values{};
    for (int& v : values) v = -1;
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
    return values;
}
constexpr std::array<int, 256> kValues = make_values();

// Decodes whole groups of four characters; the last group may carry padding.
std::optional<std::vector<std::uint8_t>> decode_groups(std::string_view text, bool last_may_pad) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t at = 0; at < text.size(); at += 4) {
        const bool last = at + 4 == text.size();
        int padding = 0;
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const char c = text[at + i];
            int value = 0;
            if (c == '=') {
                // Padding may fill only the last two places of the final group, since a single
                // character carries 6 bits, too few for a byte.
                if (!(last && last_may_pad) || i < 2) return std::nullopt;
                ++padding;
            } else {
                // Once padding has begun, nothing but padding may follow.
                if (padding > 0) return std::nullopt;
                value = kValues[static_cast<unsigned char>(c)];
                if (value < 0) return std::nullopt;
            }
            group = (group << 6) | static_cast<std::uint32_t>(value);
        }
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        // "TWE=" gives the group 0x4D6100 with one padding, so 0x4D and 0x61 are kept and the
        // third byte is dropped.
        if (padding < 2) bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        if (padding < 1) bytes.push_back(static_cast<std::uint8_t>(group));
    }
    return bytes;
}

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    std::string text;
    // Rounds up to whole groups: 4 bytes need 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = static_cast<std::uint32_t>(bytes[at]) << 16;
        if (n > 1) group |= static_cast<std::uint32_t>(bytes[at + 1]) << 8;
        if (n > 2) group |= bytes[at + 2];
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += n > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        text += n > 2 ? kAlphabet[group & 63] : '=';
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) { return decode_groups(text, true); }

std::optional<std::vector<std::uint8_t>> base64_decode_prefix(std::string_view text, std::size_t byte_count) {
    // Only the groups needed are decoded. For 4 bytes that is 8 characters, giving up to 6 bytes,
    // which are then cut to 4.
    const std::size_t characters = std::min(text.size(), (byte_count + 2) / 3 * 4);
    // When the text goes on after the cut, padding at the cut would lie inside the text and is
    // refused.
    const bool whole_text = characters == text.size();
    auto bytes = decode_groups(text.substr(0, characters), whole_text);
    if (bytes && bytes->size() > byte_count) bytes->resize(byte_count);
    return bytes;
}

}  // namespace brellix::carrierview
