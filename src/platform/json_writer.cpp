/*
 * Turns nlohmann::ordered_json values, or a sequence of writer calls, into JSON text by appending
 * to a std::string. The append functions do the formatting: append_json_text recurses through a
 * tree and hands strings and numbers to the specialised ones. JsonTextWriter uses the same
 * functions, so streamed and whole-tree output look alike, and adds the separators from a stack
 * with one flag per open level. In stream mode the text gathers in the writer's own buffer and
 * goes out when it reaches the threshold, so the caller must end with flush().
 */
#include "platform/json_writer.h"

#include <charconv>
#include <cmath>
#include <ostream>
#include <stdexcept>

#include "platform/number_text.h"

namespace brellix {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void append_u_escape(std::string& out, std::uint32_t unit) {
    const char escape[6] = {'\\', 'u', kHexDigits[(unit >> 12) & 0xF], kHexDigits[(unit >> 8) & 0xF],
                            kHexDigits[(unit >> 4) & 0xF], kHexDigits[unit & 0xF]};
    out.append(escape, 6);
}

void append_code_point(std::string& out, std::uint32_t code_point) {
    if (code_point < 0x10000) {
        append_u_escape(out, code_point);
        return;
    }
    const std::uint32_t v = code_point - 0x10000;
    append_u_escape(out, 0xD800 + (v >> 10));
    append_u_escape(out, 0xDC00 + (v & 0x3FF));
}

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes one UTF-8 sequence at text[i] (a byte of 0x80 or more). Encoded
// surrogates are accepted, so lone surrogates kept in memory are written back as
// they were read. Returns the length, 0 for an invalid sequence.
std::size_t decode_utf8(std::string_view text, std::size_t i, std::uint32_t& code_point) {
    // Does no bounds check of its own. The tests on `left` below must stay ahead of byte(1) and
    // later in each condition, so that a sequence cut off at the end of the text returns 0 instead
    // of reading past it.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = byte(0);
    const std::size_t left = text.size() - i;
    // Leads 0xC0 and 0xC1 could only start overlong forms, and 0x80 to 0xBF are continuation
    // bytes; all of them fall through to the final return 0. Example: C3 A9 gives (3 << 6) | 0x29
    // = 0xE9.
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (left < 2 || !is_continuation(byte(1))) return 0;
        code_point = ((lead & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (left < 3 || !is_continuation(byte(1)) || !is_continuation(byte(2))) return 0;
        if (lead == 0xE0 && byte(1) < 0xA0) return 0;  // overlong
        code_point = ((lead & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (left < 4 || !is_continuation(byte(1)) || !is_continuation(byte(2)) ||
            !is_continuation(byte(3)))
            return 0;
        if (lead == 0xF0 && byte(1) < 0x90) return 0;  // overlong
        if (lead == 0xF4 && byte(1) > 0x8F) return 0;  // beyond U+10FFFF
        code_point = ((lead & 0x07u) << 18) | ((byte(1) & 0x3Fu) << 12) | ((byte(2) & 0x3Fu) << 6) |
                     (byte(3) & 0x3Fu);
        return 4;
    }
    return 0;
}

// DEL (0x7F) is left out, so it is escaped although it is ASCII.
bool is_plain(unsigned char c) { return c >= 0x20 && c <= 0x7E && c != '"' && c != '\\'; }

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out.push_back('"');
    std::size_t i = 0;
    while (i < text.size()) {
        // Copies the longest stretch that needs no escape in one append; only the byte that stops
        // the run is examined below.
        std::size_t run = i;
        while (run < text.size() && is_plain(static_cast<unsigned char>(text[run]))) ++run;
        out.append(text.data() + i, run - i);
        i = run;
        if (i >= text.size()) break;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '"': out += "\\\""; ++i; continue;
            case '\\': out += "\\\\"; ++i; continue;
            case '\n': out += "\\n"; ++i; continue;
            case '\r': out += "\\r"; ++i; continue;
            case '\t': out += "\\t"; ++i; continue;
            case '\b': out += "\\b"; ++i; continue;
            case '\f': out += "\\f"; ++i; continue;
            default: break;
        }
        if (c < 0x80) {  // other control characters and DEL
            append_u_escape(out, c);
            ++i;
            continue;
        }
        std::uint32_t code_point = 0;
        const std::size_t length = decode_utf8(text, i, code_point);
        if (length == 0) {
            append_u_escape(out, 0xDC00 + c);
            ++i;
            continue;
        }
        append_code_point(out, code_point);
        i += length;
    }
    out.push_back('"');
}

void append_json_real(std::string& out, double value) {
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-Infinity" : "Infinity";
        return;
    }
    const double magnitude = std::fabs(value);
    // Zero needs its own test because it lies below 1e-4. Without a '.', ".0" is added so that the
    // number reads back as a real: 3.0 formats as "3" and becomes "3.0", and negative zero becomes
    // "-0.0". From 1e16 up and below 1e-4, real_text supplies the form.
    if (magnitude == 0.0 || (magnitude >= 1e-4 && magnitude < 1e16)) {
        // The positional range of the default text: the shortest fixed form that
        // reads back the same has the same digits; the text wants a fraction.
        char buffer[40];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
        out += text;
        if (text.find('.') == std::string_view::npos) out += ".0";
        return;
    }
    out += real_text(value);
}

void append_json_integer(std::string& out, std::int64_t value) {
    // The longest 64-bit value takes 20 characters, sign included, so the conversion cannot run
    // out of room and its error code is not checked.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void append_json_text(std::string& out, const nlohmann::ordered_json& value) {
    using value_t = nlohmann::ordered_json::value_t;
    switch (value.type()) {
        case value_t::null: out += "null"; return;
        case value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
        case value_t::number_integer: append_json_integer(out, value.get<std::int64_t>()); return;
        // Kept apart from the signed case because values above the int64_t maximum would not
        // survive a conversion to it.
        case value_t::number_unsigned: {
            char buffer[24];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.get<std::uint64_t>());
            out.append(buffer, result.ptr);
            return;
        }
        case value_t::number_float: append_json_real(out, value.get<double>()); return;
        case value_t::string: append_json_string(out, value.get_ref<const std::string&>()); return;
        case value_t::array: {
            out.push_back('[');
            bool first = true;
            for (const auto& element : value) {
                if (!first) out += ", ";
                first = false;
                append_json_text(out, element);
            }
            out.push_back(']');
            return;
        }
        case value_t::object: {
            out.push_back('{');
            bool first = true;
            for (const auto& [name, member] : value.items()) {
                if (!first) out += ", ";
                first = false;
                append_json_string(out, name);
                out += ": ";
                append_json_text(out, member);
            }
            out.push_back('}');
            return;
        }
        case value_t::binary:
        case value_t::discarded: break;
    }
    // Reached for binary and discarded values, also when nested. `out` then keeps whatever was
    // appended before the throw.
    throw std::invalid_argument("value has no JSON text form");
}

std::string json_text(const nlohmann::ordered_json& value) {
    std::string out;
    append_json_text(out, value);
    return out;
}

JsonTextWriter::JsonTextWriter(std::string& out) : out_(out) {}

// out_ refers to own_buffer_, which is declared before it and so already exists. Thresholds are
// tested after a piece is appended, so the buffer overshoots; the extra 4096 bytes leave room for
// that without a reallocation when pieces are small.
JsonTextWriter::JsonTextWriter(std::ostream& stream, std::size_t flush_threshold)
    : out_(own_buffer_), stream_(&stream), flush_threshold_(flush_threshold) {
    own_buffer_.reserve(flush_threshold + 4096);
}

// Runs before every value, containers included. After a key the comma is already placed, so only
// the mark is cleared; in an array the level's flag decides; at the top level nothing is written.
// For {"a": [1, 2]}, key() handles "a", the '[' and 1 get no comma, and 2 gets one.
void JsonTextWriter::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (!first_in_level_.empty()) {
        if (!first_in_level_.back()) out_ += ", ";
        first_in_level_.back() = false;
    }
}

// Called after strings, trees, raw text, real arrays and closing brackets. The other scalar calls
// skip it, so their text waits in the buffer for the next of these or for flush(). A call that
// does flush can throw as flush() does.
void JsonTextWriter::maybe_flush() {
    if (stream_ != nullptr && out_.size() >= flush_threshold_) flush();
}

void JsonTextWriter::begin_object() {
    before_value();
    out_.push_back('{');
    first_in_level_.push_back(true);
}

void JsonTextWriter::end_object() {
    // Needs a matching begin_object(): popping an empty stack is undefined, and nothing checks
    // that the level was opened as an object.
    out_.push_back('}');
    first_in_level_.pop_back();
    maybe_flush();
}

void JsonTextWriter::begin_array() {
    before_value();
    out_.push_back('[');
    first_in_level_.push_back(true);
}

void JsonTextWriter::end_array() {
    out_.push_back(']');
    first_in_level_.pop_back();
    maybe_flush();
}

// Valid only inside an open object, since back() needs a level. The comma goes before the name,
// and after_key_ stops before_value() from placing another before the value.
void JsonTextWriter::key(std::string_view name) {
    if (!first_in_level_.back()) out_ += ", ";
    first_in_level_.back() = false;
    append_json_string(out_, name);
    out_ += ": ";
    after_key_ = true;
}

void JsonTextWriter::json_value(const nlohmann::ordered_json& value) {
    before_value();
    append_json_text(out_, value);
    maybe_flush();
}

void JsonTextWriter::string_value(std::string_view text) {
    before_value();
    append_json_string(out_, text);
    maybe_flush();
}

void JsonTextWriter::real_value(double value) {
    before_value();
    append_json_real(out_, value);
}

void JsonTextWriter::integer_value(std::int64_t value) {
    before_value();
    append_json_integer(out_, value);
}

void JsonTextWriter::bool_value(bool value) {
    before_value();
    out_ += value ? "true" : "false";
}

void JsonTextWriter::null_value() {
    before_value();
    out_ += "null";
}

// Keeps its own separators, so no level is pushed. The threshold is tested once, after the closing
// bracket, so the text of the whole list is in the buffer together.
void JsonTextWriter::real_array(std::span<const double> values) {
    before_value();
    out_.push_back('[');
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0) out_ += ", ";
        append_json_real(out_, values[i]);
    }
    out_.push_back(']');
    maybe_flush();
}

// The text is copied unchecked, so it must be one complete value; the separator before it is still
// placed here.
void JsonTextWriter::raw_value(std::string_view text) {
    before_value();
    out_.append(text);
    maybe_flush();
}

void JsonTextWriter::flush() {
    if (stream_ == nullptr) return;
    if (!out_.empty()) stream_->write(out_.data(), static_cast<std::streamsize>(out_.size()));
    out_.clear();
    stream_->flush();
    // Tested after both the write and the stream's flush, so a failure in either one is reported.
    if (!*stream_) throw std::runtime_error("writing the JSON text failed");
}

}  // namespace brellix
