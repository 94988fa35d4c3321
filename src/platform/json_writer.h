#pragma once
// The program's JSON text form for every file it writes (.brx, .bri, logbook,
// locations): one line, ", " and ": " as separators, ASCII only (lower-case \uXXXX
// escapes, surrogate pairs beyond U+FFFF), reals in default text, integers as
// integers, and the bare tokens NaN, Infinity and -Infinity for non-finite reals.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace brellix {

// The whole document text of a value.
std::string json_text(const nlohmann::ordered_json& value);

// Pieces of the text form, appended to `out`.
void append_json_text(std::string& out, const nlohmann::ordered_json& value);
// A quoted string. The text is UTF-8; bytes that are not valid UTF-8 are written
// as \udcXX (the byte's lone low surrogate), so nothing is lost and the file stays ASCII.
void append_json_string(std::string& out, std::string_view text);
void append_json_real(std::string& out, double value);
void append_json_integer(std::string& out, std::int64_t value);

// Streams one document piece by piece, with the separators placed for the caller.
// Either appends to a string, or buffers and passes the text on to a stream in
// large pieces, so a big file never needs its whole text in memory.
class JsonTextWriter {
public:
    explicit JsonTextWriter(std::string& out);
    explicit JsonTextWriter(std::ostream& stream, std::size_t flush_threshold = std::size_t{1} << 20);
    JsonTextWriter(const JsonTextWriter&) = delete;
    JsonTextWriter& operator=(const JsonTextWriter&) = delete;

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // The next member's name; its value follows with one of the value calls.
    void key(std::string_view name);

    void json_value(const nlohmann::ordered_json& value);
    void string_value(std::string_view text);
    void real_value(double value);
    void integer_value(std::int64_t value);
    void bool_value(bool value);
    void null_value();
    // A list of reals, as a real list of the document.
    void real_array(std::span<const double> values);
    // A value already in the text form of this writer.
    void raw_value(std::string_view text);

    // Hands the buffered text to the stream and flushes it; throws
    // std::runtime_error when the stream fails. A no-op for string output. Call it
    // once at the end: text still buffered when the writer goes away is dropped.
    void flush();

private:
    void before_value();
    void maybe_flush();

    std::string own_buffer_;
    std::string& out_;
    std::ostream* stream_ = nullptr;
    std::size_t flush_threshold_ = 0;
    // One entry per open object or array: true while it has no element yet.
    std::vector<bool> first_in_level_;
    bool after_key_ = false;
};

}  // namespace brellix
