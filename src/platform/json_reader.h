#pragma once
// Reading the program's JSON files. Beside standard JSON (RFC 8259) the reader
// accepts the number tokens NaN, Infinity and -Infinity. Integers stay integers
// and reals stay reals ("1" versus "1.0"), members keep their order (a repeated
// member keeps its first place and takes the last value). Malformed input gives a
// JsonParseError, never a crash.
//
// JsonReader is a pull reader: callers walk big documents member by member and
// read long number lists straight into float arrays, without a document tree;
// read_value() builds the tree of any part that is small.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace brellix {

class JsonParseError : public std::runtime_error {
public:
    JsonParseError(const std::string& what, std::size_t offset);
    // Byte offset into the text where reading stopped.
    std::size_t offset() const { return offset_; }

private:
    std::size_t offset_;
};

struct JsonReadOptions {
    // A leading UTF-8 byte-order mark is refused unless this is set, then skipped.
    bool allow_byte_order_mark = false;
    // Deeper nesting is refused rather than risking the stack.
    std::size_t max_depth = 512;
};

enum class JsonKind { object, array, string, number, boolean, null };

class JsonReader {
public:
    // Reads a text held in memory (it must outlive the reader).
    explicit JsonReader(std::string_view text, JsonReadOptions options = {});
    // Reads a stream piece by piece (binary mode); a failing stream gives a
    // JsonParseError.
    explicit JsonReader(std::istream& stream, JsonReadOptions options = {},
                        std::size_t chunk_size = std::size_t{1} << 20);
    JsonReader(const JsonReader&) = delete;
    JsonReader& operator=(const JsonReader&) = delete;

    // Kind of the next value (blanks skipped); throws at the end of the text.
    JsonKind peek_kind();

    // Objects: begin_object(), then next_member(key) until it answers false (it
    // consumes the closing brace); after each true the member's value must be read
    // or skipped.
    void begin_object();
    bool next_member(std::string& key);
    // Arrays likewise: next_element() answers false at the closing bracket.
    void begin_array();
    bool next_element();

    std::string read_string();
    void read_string(std::string& out);
    // Any number, as integer or real as written.
    nlohmann::ordered_json read_number();
    // Any number, as a double.
    double read_real();
    bool read_bool();
    void read_null();
    // The next value as a document tree.
    nlohmann::ordered_json read_value();
    // Checks and passes over the next value without keeping it.
    void skip_value();

    // An array of numbers, appended to `out` as floats (each the float nearest to
    // the double that the number text gives). The whole array is always consumed;
    // the answer is false when an element is not a number (`out` is then partly
    // filled).
    bool read_float_array(std::vector<float>& out);

    // Checks that nothing but blanks follows.
    void finish();

    // Bytes consumed so far.
    std::size_t offset() const;

private:
    [[noreturn]] void fail(const std::string& what) const;
    bool refill();
    int peek_char();
    void expect(char c);
    void expect_word(std::string_view word);
    void skip_blanks();
    bool close_or_separator(char close);
    void read_string_body(std::string& out);
    void read_escape(std::string& out);
    std::uint32_t read_hex4();
    void read_utf8_sequence(std::string& out);
    // Scans one number token; `integer` tells whether it is written as one.
    struct NumberToken {
        bool is_integer = false;
        bool is_unsigned = false;
        std::int64_t integer = 0;
        std::uint64_t unsigned_integer = 0;
        double real = 0.0;
    };
    void read_number_token(NumberToken& token);
    const char* scan_plain_decimal(const char* p, const char* e, float& value) const;

    JsonReadOptions options_;
    std::istream* stream_ = nullptr;
    std::vector<char> buffer_;
    std::size_t chunk_size_ = 0;
    const char* cur_ = nullptr;
    const char* end_ = nullptr;
    const char* base_ = nullptr;  // start of the bytes in view
    std::size_t base_offset_ = 0;  // text offset of base_
    bool at_eof_ = true;
    std::vector<bool> first_in_level_;
    std::string scratch_;
};

// A whole document; throws JsonParseError.
nlohmann::ordered_json parse_json_text(std::string_view text, JsonReadOptions options = {});

}  // namespace brellix
