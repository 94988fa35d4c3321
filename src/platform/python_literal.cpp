/*
 * Reads one Python literal at a position of a text into an ordered JSON value, and writes such
 * values back as literal text. The parser keeps a single moving position: value() looks at the
 * next character and picks the method for that form, and the bracket forms call value() again one
 * level deeper. Depth 0 means outside brackets, where a bare line break is not skipped. Errors
 * carry the offset that pos_ has when they are thrown, so several methods set pos_ back to the
 * start of the faulty part first. Arrays are written as lists, so a tuple that is read and written
 * again becomes a list.
 */
#include "platform/python_literal.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/json_object_builder.h"
#include "platform/number_text.h"
#include "platform/utf8.h"

namespace brellix {

namespace {

using Json = nlohmann::ordered_json;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_identifier_char(char c) { return is_identifier_start(c) || is_digit(c); }

// Serves as validity test and as digit value at once: -1 means no hexadecimal digit. For decimal,
// octal and binary digits the result is the same as in their own base.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class LiteralParser {
public:
    LiteralParser(std::string_view text, std::size_t position) : text_(text), pos_(position) {}

    Json value(int depth) {
        // Bounds the recursion, so that a text of many opening brackets ends in an error and does
        // not exhaust the stack.
        if (depth > 200) fail("literal nested too deeply");
        skip_blanks(depth > 0);
        if (at_end()) fail("a value is missing");
        const char c = peek();
        if (c == '+' || c == '-') return signed_number(depth > 0);
        if (is_digit(c) || (c == '.' && pos_ + 1 < text_.size() && is_digit(text_[pos_ + 1]))) return number(false);
        // Has to come before the test for a name, because a string prefix such as the u in u'x' is
        // a letter too.
        if (starts_string()) return strings(depth > 0);
        if (c == '[') return list(depth);
        if (c == '(') return tuple_or_group(depth);
        if (c == '{') return dictionary(depth);
        if (is_identifier_start(c)) return name();
        fail("unexpected character");
    }

    std::size_t position() const { return pos_; }

    // Blanks and comments up to the end of the line; inside brackets line breaks too.
    void skip_blanks(bool inside_brackets) {
        // Outside brackets a "#" or a line break is left in place for the caller: the preferences
        // reader accepts both after a value. A backslash before a line break joins the lines at
        // any depth.
        while (!at_end()) {
            const char c = peek();
            if (c == ' ' || c == '\t' || c == '\f') {
                ++pos_;
            } else if (c == '\\' && pos_ + 1 < text_.size() && (text_[pos_ + 1] == '\n' || text_[pos_ + 1] == '\r')) {
                pos_ += 2;
                // The pair "\r\n" is one line break, so its second character has to go with the
                // first; outside brackets it would otherwise end the literal.
                if (text_[pos_ - 1] == '\r' && !at_end() && peek() == '\n') ++pos_;
            } else if (inside_brackets && (c == '\n' || c == '\r')) {
                ++pos_;
            } else if (inside_brackets && c == '#') {
                while (!at_end() && peek() != '\n' && peek() != '\r') ++pos_;
            } else {
                return;
            }
        }
    }

private:
    [[noreturn]] void fail(const std::string& message) const { throw PythonLiteralError(message, pos_); }
    bool at_end() const { return pos_ >= text_.size(); }
    char peek() const { return text_[pos_]; }

    void expect(char c, bool inside_brackets) {
        skip_blanks(inside_brackets);
        if (at_end() || peek() != c) fail(std::string("'") + c + "' expected");
        ++pos_;
    }

    // Looks past at most two letters for a quote without moving pos_. Any letters pass here, and
    // string_literal() judges them, so b'x' gets a message about bytes and not one about an
    // unknown name.
    bool starts_string() const {
        std::size_t i = pos_;
        while (i < text_.size() && i < pos_ + 2 && is_identifier_start(text_[i])) ++i;
        if (i >= text_.size() || (text_[i] != '\'' && text_[i] != '"')) return false;
        return true;
    }

    Json name() {
        const std::size_t start = pos_;
        while (!at_end() && is_identifier_char(peek())) ++pos_;
        const std::string_view word = text_.substr(start, pos_ - start);
        if (word == "True") return true;
        if (word == "False") return false;
        if (word == "None") return nullptr;
        // Back to the start of the word, so that the error points at it and not behind it.
        pos_ = start;
        fail("'" + std::string(word) + "' is not a literal");
    }

    Json signed_number(bool inside_brackets) {
        // Signs may be repeated, with blanks between them, and each minus flips the result: "--5"
        // is 5 and "- 5" is -5. A lone "." after a sign passes the test below and is refused by
        // number().
        bool negative = false;
        while (!at_end() && (peek() == '+' || peek() == '-')) {
            if (peek() == '-') negative = !negative;
            ++pos_;
            skip_blanks(inside_brackets);
        }
        if (at_end() || !(is_digit(peek()) || peek() == '.')) fail("a number is expected after a sign");
        return number(negative);
    }

    // Digits with single underscores between them; false when the run is malformed.
    static bool clean_digits(std::string_view run, std::string& out, bool (*valid)(char)) {
        // An underscore is accepted only right after a digit, and the run must end in a digit:
        // "1_000" gives "1000", while "_1", "1__0", "1_" and an empty run are malformed. On
        // failure out may hold part of the digits, so callers must not use it then.
        bool last_was_digit = false;
        for (const char c : run) {
            if (c == '_') {
                if (!last_was_digit) return false;
                last_was_digit = false;
            } else if (valid(c)) {
                out += c;
                last_was_digit = true;
            } else {
                return false;
            }
        }
        return last_was_digit;
    }

    // First takes the longest run that could belong to a number, then checks it as a whole. So
    // "12abc" is one malformed number, not a 12 with text after it.
    Json number(bool negative) {
        const std::size_t start = pos_;
        while (!at_end()) {
            const char c = peek();
            // A sign belongs to the number only right after an exponent's "e". In hexadecimal "e"
            // is a digit, so "0x1e+5" stops before the "+".
            const bool exponent_sign = (c == '+' || c == '-') && pos_ > start &&
                                       (text_[pos_ - 1] == 'e' || text_[pos_ - 1] == 'E') &&
                                       !(pos_ - start > 1 && (text_[start + 1] == 'x' || text_[start + 1] == 'X'));
            if (is_identifier_char(c) || c == '.' || exponent_sign) {
                ++pos_;
            } else {
                break;
            }
        }
        const std::string_view token = text_.substr(start, pos_ - start);
        // Tested before the search for a real, since the "e" in 0x1e would look like an exponent.
        // A bare "0x" is too short for this branch and fails below as malformed.
        if (token.size() > 2 && token[0] == '0' && std::string_view("xXoObB").find(token[1]) != std::string_view::npos)
            return based_integer(token, negative, start);
        const bool real = token.find_first_of(".eE") != std::string_view::npos;
        std::string digits;
        if (real) {
            // mantissa [e exponent]: validate the digit runs, then read through the
            // locale-independent reader.
            const std::size_t e = token.find_first_of("eE");
            const std::string_view mantissa = token.substr(0, e);
            const std::size_t point = mantissa.find('.');
            const std::string_view whole = mantissa.substr(0, point);
            std::string cleaned;
            // Either side of the point may be empty, but not both. "1_000.5e-3" is cleaned to
            // "1000.5e-3" before it is converted.
            bool ok = whole.empty() || clean_digits(whole, cleaned, is_digit);
            if (point != std::string_view::npos) {
                if (mantissa.find('.', point + 1) != std::string_view::npos) ok = false;
                cleaned += '.';
                const std::string_view fraction = mantissa.substr(point + 1);
                if (!fraction.empty()) ok = ok && clean_digits(fraction, cleaned, is_digit);
                if (whole.empty() && fraction.empty()) ok = false;
            }
            if (e != std::string_view::npos) {
                std::string_view exponent = token.substr(e + 1);
                cleaned += 'e';
                if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
                    cleaned += exponent[0];
                    exponent.remove_prefix(1);
                }
                ok = ok && clean_digits(exponent, cleaned, is_digit);
            }
            const std::optional<double> parsed = ok ? parse_real(cleaned) : std::nullopt;
            if (!parsed) {
                pos_ = start;
                fail("malformed number");
            }
            // The sign is applied to the finished real, so "-0.0" keeps its negative zero.
            return negative ? -*parsed : *parsed;
        }
        // As in Python, a decimal integer may not start with 0 unless it consists of zeros alone:
        // "007" is refused, "00" is 0. Reals such as "007.5" do not come here.
        if (!clean_digits(token, digits, is_digit) || (digits.size() > 1 && digits[0] == '0' &&
                                                      digits.find_first_not_of('0') != std::string::npos)) {
            pos_ = start;
            fail("malformed number");
        }
        return integer_value(digits, 10, negative, start);
    }

    Json based_integer(std::string_view token, bool negative, std::size_t start) {
        // Setting bit 0x20 turns the prefix letter into lower case, so 0X and 0x take the same
        // path.
        const char kind = static_cast<char>(token[1] | 0x20);
        const int base = kind == 'x' ? 16 : kind == 'o' ? 8 : 2;
        std::string_view run = token.substr(2);
        // One underscore may follow the prefix, which clean_digits() would refuse at the start of
        // a run. For "0x_FF" the digits are "FF", and 15 * 16 + 15 gives 255.
        if (!run.empty() && run[0] == '_') run.remove_prefix(1);
        std::string digits;
        bool (*valid)(char) = base == 16  ? [](char c) { return hex_value(c) >= 0; }
                              : base == 8 ? [](char c) { return c >= '0' && c <= '7'; }
                                          : [](char c) { return c == '0' || c == '1'; };
        if (!clean_digits(run, digits, valid)) {
            pos_ = start;
            fail("malformed number");
        }
        return integer_value(digits, base, negative, start);
    }

    Json integer_value(const std::string& digits, int base, bool negative, std::size_t start) {
        std::uint64_t magnitude = 0;
        for (const char c : digits) {
            const std::uint64_t digit = static_cast<std::uint64_t>(hex_value(c));
            // Tests for overflow before multiplying, as unsigned arithmetic would wrap silently.
            // For 18446744073709551615 the last step compares 1844674407370955161 with an equal
            // limit and passes; with a last digit of 6 the limit is one lower and the number is
            // refused.
            if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / static_cast<std::uint64_t>(base)) {
                pos_ = start;
                fail("integer too large");
            }
            magnitude = magnitude * static_cast<std::uint64_t>(base) + digit;
        }
        constexpr std::uint64_t int64_limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        if (negative) {
            // The negative range reaches one further than the positive one. That lowest value is
            // returned directly, because its magnitude has no positive int64 to negate.
            if (magnitude > int64_limit + 1) {
                pos_ = start;
                fail("integer too large");
            }
            return magnitude == int64_limit + 1 ? std::numeric_limits<std::int64_t>::min()
                                                : -static_cast<std::int64_t>(magnitude);
        }
        // Integers are signed wherever they fit; only those from 2^63 up to 2^64-1 become unsigned
        // values.
        if (magnitude > int64_limit) return magnitude;
        return static_cast<std::int64_t>(magnitude);
    }

    // One or more adjacent string literals, joined as Python does.
    Json strings(bool inside_brackets) {
        std::string joined;
        do {
            string_literal(joined);
            skip_blanks(inside_brackets);
        } while (!at_end() && starts_string());
        // Bytes are copied from the source unchecked, so the joined text is validated here. pos_
        // is already behind the strings, and an error therefore points there.
        for (std::size_t i = 0; i < joined.size();) {
            const std::size_t length = decode_utf8(joined, i).length;
            if (length == 0) fail("text is not valid UTF-8");
            i += length;
        }
        return joined;
    }

    void string_literal(std::string& out) {
        bool raw = false;
        // Relies on starts_string() having found a quote after the letters, so peek() cannot run
        // off the end.
        while (is_identifier_start(peek())) {
            const char prefix = static_cast<char>(peek() | 0x20);
            if (prefix == 'r') {
                raw = true;
            } else if (prefix != 'u') {
                fail(prefix == 'b' ? "bytes are not supported" : "unknown string prefix");
            }
            ++pos_;
        }
        const char quote = peek();
        // Two quotes without a third are an empty text: only one is skipped here, and the loop
        // meets the second as the closing quote.
        const bool triple = pos_ + 2 < text_.size() && text_[pos_ + 1] == quote && text_[pos_ + 2] == quote;
        pos_ += triple ? 3 : 1;
        while (true) {
            if (at_end()) fail("unterminated text");
            const char c = peek();
            if (c == quote) {
                if (!triple) {
                    ++pos_;
                    return;
                }
                // Inside a triple-quoted text one or two quotes in a row are ordinary characters
                // and are added below.
                if (pos_ + 2 < text_.size() && text_[pos_ + 1] == quote && text_[pos_ + 2] == quote) {
                    pos_ += 3;
                    return;
                }
            }
            if ((c == '\n' || c == '\r') && !triple) fail("line break inside a text");
            if (c != '\\') {
                out += c;
                ++pos_;
                continue;
            }
            if (pos_ + 1 >= text_.size()) fail("unterminated text");
            const char next = text_[pos_ + 1];
            // A raw text keeps the backslash and the character after it. Taking both at once means
            // that a quote after a backslash does not end the text, as in Python.
            if (raw) {
                out += c;
                out += next;
                pos_ += 2;
                continue;
            }
            // pos_ moves past both characters first, so escape() finds any further digits at pos_.
            pos_ += 2;
            escape(next, out);
        }
    }

    void escape(char kind, std::string& out) {
        switch (kind) {
            // A backslash at the end of a line continues the text on the next one and adds
            // nothing.
            case '\n': return;
            case '\r':
                if (!at_end() && peek() == '\n') ++pos_;
                return;
            case '\\': out += '\\'; return;
            case '\'': out += '\''; return;
            case '"': out += '"'; return;
            case 'a': out += '\a'; return;
            case 'b': out += '\b'; return;
            case 'f': out += '\f'; return;
            case 'n': out += '\n'; return;
            case 'r': out += '\r'; return;
            case 't': out += '\t'; return;
            case 'v': out += '\v'; return;
            // The number is a code point, not a byte: \xe9 adds the two UTF-8 bytes of U+00E9. Two
            // digits stay far below the surrogates, so the check in append_code_point() is not
            // needed.
            case 'x': append_utf8(out, hex_digits(2)); return;
            case 'u': append_code_point(out, hex_digits(4)); return;
            case 'U': append_code_point(out, hex_digits(8)); return;
            case 'N': fail("named character escapes are not supported");
            default: break;
        }
        if (kind >= '0' && kind <= '7') {
            std::uint32_t code = static_cast<std::uint32_t>(kind - '0');
            // Takes up to two more octal digits. For \101 the code goes 1, 8, 65, which is "A"; a
            // digit after the third is plain text.
            for (int i = 0; i < 2 && !at_end() && peek() >= '0' && peek() <= '7'; ++i, ++pos_)
                code = code * 8 + static_cast<std::uint32_t>(peek() - '0');
            append_utf8(out, code);
            return;
        }
        out += '\\';  // Python keeps unknown escapes as they are
        out += kind;
    }

    std::uint32_t hex_digits(int count) {
        std::uint32_t code = 0;
        // Exactly count digits are required, and pos_ stays on the first character that is none.
        // Eight digits just fill the 32 bits.
        for (int i = 0; i < count; ++i, ++pos_) {
            if (at_end() || hex_value(peek()) < 0) fail("truncated escape");
            code = code * 16 + static_cast<std::uint32_t>(hex_value(peek()));
        }
        return code;
    }

    void append_code_point(std::string& out, std::uint32_t code) {
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) fail("escape is not a character");
        append_utf8(out, code);
    }

    // Items up to `close`, separated by commas, a trailing comma allowed; returns
    // whether a comma was seen (a tuple of one needs it).
    template <typename ReadItem>
    bool items(char close, int depth, ReadItem read_item) {
        bool comma = false;
        while (true) {
            skip_blanks(true);
            if (at_end()) fail(std::string("'") + close + "' expected");
            if (peek() == close) {
                ++pos_;
                return comma;
            }
            // An item is required wherever the closing bracket does not follow, so "[,]" fails in
            // value(). Reading it at depth + 1 is what lets line breaks and comments stand inside
            // brackets.
            read_item(depth + 1);
            skip_blanks(true);
            if (!at_end() && peek() == ',') {
                ++pos_;
                comma = true;
            } else {
                expect(close, true);
                return comma;
            }
        }
    }

    Json list(int depth) {
        ++pos_;
        Json result = Json::array();
        items(']', depth, [&](int d) { result.push_back(value(d)); });
        return result;
    }

    Json tuple_or_group(int depth) {
        ++pos_;
        Json result = Json::array();
        const bool comma = items(')', depth, [&](int d) { result.push_back(value(d)); });
        // Only the comma tells a tuple from a group: "(5)" is 5, "(5,)" is a list of one and "()"
        // is an empty list.
        if (result.size() == 1 && !comma) return result[0];  // (x) is just x
        return result;
    }

    // A repeated key keeps its first place and takes the last value, as in Python.
    Json dictionary(int depth) {
        ++pos_;
        JsonObjectBuilder result;
        items('}', depth, [&](int d) {
            // Blanks are already skipped, so this is the key itself; an error about a key such as
            // 1 points at it and not at what follows.
            const std::size_t key_position = pos_;
            Json key = value(d);
            if (!key.is_string()) {
                pos_ = key_position;
                fail("dictionary key that is not a text");
            }
            expect(':', true);
            Json item = value(d);
            result.set(std::move(key.get_ref<std::string&>()), std::move(item));
        });
        return result.take();
    }

    std::string_view text_;
    std::size_t pos_;
};

void append_text_literal(std::string& out, const std::string& text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '\'';
    for (const char c : text) {
        // Where char is signed, bytes of UTF-8 sequences are negative and would pass the test for
        // control characters below. Escaped as \xc3, such a byte would be read back as a character
        // of its own.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\'': out += "\\'"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // Together with the named escapes this keeps the literal on one line. The byte
                // 0x1B is written as \x1b; other bytes go out unchanged.
                if (byte < 0x20 || byte == 0x7F) {
                    out += "\\x";
                    out += hex[byte >> 4];
                    out += hex[byte & 0x0F];
                } else {
                    out += c;
                }
        }
    }
    out += '\'';
}

void append_literal(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: out += "None"; return;
        case Json::value_t::boolean: out += value.get<bool>() ? "True" : "False"; return;
        case Json::value_t::number_integer: out += integer_text(value.get<std::int64_t>()); return;
        case Json::value_t::number_unsigned: out += std::to_string(value.get<std::uint64_t>()); return;
        case Json::value_t::number_float: {
            const double real = value.get<double>();
            // Python has no literal for either value. NaN becomes None and is read back as null;
            // 1e999 is beyond the range of a double, and Python reads it as infinity.
            if (std::isnan(real)) out += "None";
            else if (std::isinf(real)) out += real > 0 ? "1e999" : "-1e999";
            else out += real_text(real);
            return;
        }
        case Json::value_t::string: append_text_literal(out, value.get_ref<const std::string&>()); return;
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const Json& item : value) {
                if (!first) out += ", ";
                first = false;
                append_literal(out, item);
            }
            out += ']';
            return;
        }
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            // Entries are written in their stored order, so reading and writing do not reorder a
            // dictionary.
            for (const auto& [key, item] : value.items()) {
                if (!first) out += ", ";
                first = false;
                append_text_literal(out, key);
                out += ": ";
                append_literal(out, item);
            }
            out += '}';
            return;
        }
        default: out += "None"; return;  // binary and discarded values have no literal
    }
}

}  // namespace

// Reads one value and leaves whatever follows to the caller. The position is changed only on
// success; after an error it is still where reading began. Error offsets count from the start of
// the text, not from that position.
nlohmann::ordered_json parse_python_literal(std::string_view text, std::size_t& position) {
    LiteralParser parser(text, position);
    Json result = parser.value(0);
    position = parser.position();
    return result;
}

nlohmann::ordered_json parse_python_literal(std::string_view text) {
    std::size_t position = 0;
    Json result = parse_python_literal(text, position);
    // Here the value must be the whole text: blanks and line breaks may follow it, but a comment
    // or a second value is an error.
    while (position < text.size() && std::string_view(" \t\f\r\n").find(text[position]) != std::string_view::npos)
        ++position;
    if (position != text.size()) throw PythonLiteralError("unexpected text after the value", position);
    return result;
}

std::string python_literal_text(const nlohmann::ordered_json& value) {
    std::string out;
    append_literal(out, value);
    return out;
}

}  // namespace brellix
