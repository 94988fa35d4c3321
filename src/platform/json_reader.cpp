#include "platform/json_reader.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <istream>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/json_object_builder.h"
#include "platform/number_text.h"
#include "platform/real_bounds.h"

namespace brellix {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

void append_utf8(std::string& out, std::uint32_t code_point) {
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else if (code_point < 0x10000) {
        // Lone surrogates land here too (in the generalised form), so that the
        // writer gives them back as the same escapes.
        out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

enum class ScanResult { done, need_more, bad };

// Longer number tokens are refused: no number the program writes or reads comes
// near (a double's longest exact decimal form has under 800 digits).
constexpr std::size_t kMaxNumberTokenBytes = 1024;

struct ScannedNumber {
    bool negative = false;
    bool is_integer = true;
    bool special = false;  // NaN or an infinity; `special_value` holds it
    double special_value = 0.0;
    std::uint64_t mantissa = 0;  // up to 19 significant digits
    int significant_digits = 0;
    bool truncated = false;  // digits beyond the 19 kept ones
    std::int64_t exponent10 = 0;
    const char* end = nullptr;
};

// NaN, Infinity or -Infinity at p (after the sign); a word cut off by e asks
// for more bytes unless e is the end of the text.
ScanResult scan_special(const char* p, const char* e, bool at_eof, ScannedNumber& n) {
    const std::string_view word = *p == 'I' ? "Infinity" : "NaN";
    if (*p == 'N' && n.negative) return ScanResult::bad;
    const auto available = static_cast<std::size_t>(e - p);
    if (available < word.size()) {
        if (std::string_view(p, available) != word.substr(0, available)) return ScanResult::bad;
        return at_eof ? ScanResult::bad : ScanResult::need_more;
    }
    if (std::string_view(p, word.size()) != word) return ScanResult::bad;
    n.special = true;
    n.is_integer = false;
    if (*p == 'N') {
        n.special_value = std::numeric_limits<double>::quiet_NaN();
    } else {
        n.special_value = n.negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    n.end = p + word.size();
    return ScanResult::done;
}

// One digit of the mantissa: up to 19 significant digits are kept, the others
// only move the decimal exponent.
void take_digit(ScannedNumber& n, char c, bool fraction) {
    const unsigned d = static_cast<unsigned>(c - '0');
    if (n.mantissa == 0 && d == 0) {
        if (fraction) --n.exponent10;
        return;
    }
    if (n.significant_digits < 19) {
        n.mantissa = n.mantissa * 10 + d;
        ++n.significant_digits;
        if (fraction) --n.exponent10;
    } else {
        n.truncated = true;
        if (!fraction) ++n.exponent10;
    }
}

// The exponent part from the 'e' at p; `p` moves past it.
ScanResult scan_exponent(const char*& p, const char* e, bool at_eof, ScannedNumber& n) {
    n.is_integer = false;
    ++p;
    if (p != e && (*p == '+' || *p == '-')) ++p;
    if (p == e) return at_eof ? ScanResult::bad : ScanResult::need_more;
    const bool negative_exponent = p[-1] == '-';
    const char* first = p;
    std::int64_t exponent = 0;
    while (p != e && is_digit(*p)) {
        if (exponent < 100000) exponent = exponent * 10 + (*p - '0');
        ++p;
    }
    if (p == e && !at_eof) return ScanResult::need_more;
    if (p == first) return ScanResult::bad;
    n.exponent10 += negative_exponent ? -exponent : exponent;
    return ScanResult::done;
}

// Scans one number token in [p, e). `at_eof` tells whether e is the end of the
// whole text; otherwise running into e asks for more bytes.
ScanResult scan_number(const char* p, const char* e, bool at_eof, ScannedNumber& n) {
    const auto ran_out = [&] { return at_eof ? ScanResult::bad : ScanResult::need_more; };
    if (p == e) return ran_out();
    if (*p == '-') {
        n.negative = true;
        ++p;
        if (p == e) return ran_out();
    }
    if (*p == 'I' || *p == 'N') return scan_special(p, e, at_eof, n);
    if (*p == '0') {
        ++p;
    } else if (*p >= '1' && *p <= '9') {
        while (p != e && is_digit(*p)) take_digit(n, *p++, false);
    } else {
        return ScanResult::bad;
    }
    if (p == e) {
        if (!at_eof) return ScanResult::need_more;
        n.end = p;
        return ScanResult::done;
    }
    if (*p == '.') {
        n.is_integer = false;
        ++p;
        const char* first = p;
        while (p != e && is_digit(*p)) take_digit(n, *p++, true);
        if (p == e && !at_eof) return ScanResult::need_more;
        if (p == first) return ScanResult::bad;
    }
    if (p != e && (*p == 'e' || *p == 'E')) {
        if (const ScanResult exponent = scan_exponent(p, e, at_eof, n); exponent != ScanResult::done) return exponent;
    }
    if (p == e && !at_eof) return ScanResult::need_more;
    n.end = p;
    return ScanResult::done;
}

// The double that the token text gives, correctly rounded.
double token_real(const char* begin, const ScannedNumber& n) {
    if (n.special) return n.special_value;
    if (!n.truncated && n.mantissa <= (std::uint64_t{1} << 53) && n.exponent10 >= -22 &&
        n.exponent10 <= 22) {
        // Both operands are exact, so one correctly rounded operation gives the
        // correctly rounded value.
        double value = static_cast<double>(n.mantissa);
        if (n.exponent10 < 0) {
            value /= kPowersOfTen[-n.exponent10];
        } else {
            value *= kPowersOfTen[n.exponent10];
        }
        return n.negative ? -value : value;
    }
    double value = 0.0;
    const auto result = std::from_chars(begin, n.end, value);
    if (result.ec == std::errc() && result.ptr == n.end) return value;
    // Beyond the range of a double: the platform helper gives the signed infinity or zero.
    const auto fallback = parse_real(std::string_view(begin, static_cast<std::size_t>(n.end - begin)));
    return fallback.value_or(0.0);
}

}  // namespace

JsonParseError::JsonParseError(const std::string& what, std::size_t offset)
    : std::runtime_error(what + " (at byte " + std::to_string(offset) + ")"), offset_(offset) {}

JsonReader::JsonReader(std::string_view text, JsonReadOptions options)
    : options_(options),
      cur_(text.data()),
      end_(text.data() + text.size()),
      base_(text.data()) {
    static constexpr char kBom[] = "\xEF\xBB\xBF";
    if (text.size() >= 3 && std::memcmp(text.data(), kBom, 3) == 0) {
        if (!options_.allow_byte_order_mark) fail("Unexpected UTF-8 byte-order mark");
        cur_ += 3;
    }
}

JsonReader::JsonReader(std::istream& stream, JsonReadOptions options, std::size_t chunk_size)
    : options_(options), stream_(&stream), chunk_size_(chunk_size < 4096 ? 4096 : chunk_size), at_eof_(false) {
    buffer_.resize(2 * chunk_size_);
    cur_ = end_ = base_ = buffer_.data();
    while (end_ - cur_ < 3 && refill()) {
    }
    static constexpr char kBom[] = "\xEF\xBB\xBF";
    if (end_ - cur_ >= 3 && std::memcmp(cur_, kBom, 3) == 0) {
        if (!options_.allow_byte_order_mark) fail("Unexpected UTF-8 byte-order mark");
        cur_ += 3;
    }
}

void JsonReader::fail(const std::string& what) const { throw JsonParseError(what, offset()); }

std::size_t JsonReader::offset() const { return base_offset_ + static_cast<std::size_t>(cur_ - base_); }

bool JsonReader::refill() {
    if (stream_ == nullptr || at_eof_) return false;
    const std::size_t kept = static_cast<std::size_t>(end_ - cur_);
    base_offset_ += static_cast<std::size_t>(cur_ - base_);
    if (kept + chunk_size_ > buffer_.size()) {
        // Only a token longer than a chunk gets here: grow for it, by doubling so
        // that a long token costs linear time.
        std::vector<char> larger(std::max(kept + chunk_size_, 2 * buffer_.size()));
        std::memcpy(larger.data(), cur_, kept);
        buffer_.swap(larger);
    } else if (kept != 0 && cur_ != buffer_.data()) {
        std::memmove(buffer_.data(), cur_, kept);
    }
    base_ = cur_ = buffer_.data();
    end_ = cur_ + kept;
    stream_->read(buffer_.data() + kept, static_cast<std::streamsize>(buffer_.size() - kept));
    const std::size_t got = static_cast<std::size_t>(stream_->gcount());
    if (stream_->bad()) fail("Reading the file failed");
    if (stream_->eof()) at_eof_ = true;
    else if (got == 0) fail("Reading the file failed");
    end_ += got;
    return got != 0;
}

void JsonReader::skip_blanks() {
    for (;;) {
        while (cur_ != end_ && is_blank(*cur_)) ++cur_;
        if (cur_ != end_ || !refill()) return;
    }
}

int JsonReader::peek_char() {
    skip_blanks();
    return cur_ == end_ ? -1 : static_cast<unsigned char>(*cur_);
}

void JsonReader::expect(char c) {
    if (peek_char() != static_cast<unsigned char>(c)) fail(std::string("Expecting '") + c + "'");
    ++cur_;
}

void JsonReader::expect_word(std::string_view word) {
    while (static_cast<std::size_t>(end_ - cur_) < word.size() && refill()) {
    }
    if (static_cast<std::size_t>(end_ - cur_) < word.size() ||
        std::string_view(cur_, word.size()) != word)
        fail("Expecting value");
    cur_ += word.size();
}

JsonKind JsonReader::peek_kind() {
    const int c = peek_char();
    switch (c) {
        case '{': return JsonKind::object;
        case '[': return JsonKind::array;
        case '"': return JsonKind::string;
        case 't':
        case 'f': return JsonKind::boolean;
        case 'n': return JsonKind::null;
        case '-':
        case 'N':
        case 'I': return JsonKind::number;
        default:
            if (c >= '0' && c <= '9') return JsonKind::number;
            fail("Expecting value");
    }
}

void JsonReader::begin_object() {
    expect('{');
    if (first_in_level_.size() >= options_.max_depth) fail("Nesting too deep");
    first_in_level_.push_back(true);
}

void JsonReader::begin_array() {
    expect('[');
    if (first_in_level_.size() >= options_.max_depth) fail("Nesting too deep");
    first_in_level_.push_back(true);
}

// Answers false (and leaves the level) at the closing character; otherwise
// consumes the separator before every element but the first.
bool JsonReader::close_or_separator(char close) {
    const int c = peek_char();
    if (c == static_cast<unsigned char>(close)) {
        ++cur_;
        first_in_level_.pop_back();
        return false;
    }
    if (!first_in_level_.back()) {
        if (c != ',') fail(std::string("Expecting ',' delimiter"));
        ++cur_;
    }
    first_in_level_.back() = false;
    return true;
}

bool JsonReader::next_member(std::string& key) {
    if (!close_or_separator('}')) return false;
    if (peek_char() != '"') fail("Expecting property name enclosed in double quotes");
    ++cur_;
    key.clear();
    read_string_body(key);
    expect(':');
    return true;
}

bool JsonReader::next_element() {
    if (!close_or_separator(']')) return false;
    return true;
}

std::string JsonReader::read_string() {
    std::string out;
    read_string(out);
    return out;
}

void JsonReader::read_string(std::string& out) {
    out.clear();
    expect('"');
    read_string_body(out);
}

void JsonReader::read_string_body(std::string& out) {
    for (;;) {
        const char* run = cur_;
        while (run != end_) {
            const unsigned char c = static_cast<unsigned char>(*run);
            if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80) break;
            ++run;
        }
        out.append(cur_, run);
        cur_ = run;
        if (cur_ == end_) {
            if (!refill()) fail("Unterminated string");
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(*cur_);
        if (c == '"') {
            ++cur_;
            return;
        }
        if (c == '\\') {
            read_escape(out);
        } else if (c < 0x20) {
            fail("Invalid control character in string");
        } else {
            read_utf8_sequence(out);
        }
    }
}

std::uint32_t JsonReader::read_hex4() {
    while (end_ - cur_ < 4 && refill()) {
    }
    if (end_ - cur_ < 4) fail("Invalid \\uXXXX escape");
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = cur_[i];
        std::uint32_t digit;
        if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else fail("Invalid \\uXXXX escape");
        value = value * 16 + digit;
    }
    cur_ += 4;
    return value;
}

void JsonReader::read_escape(std::string& out) {
    ++cur_;  // the backslash
    if (cur_ == end_ && !refill()) fail("Unterminated string");
    const char c = *cur_++;
    switch (c) {
        case '"': out.push_back('"'); return;
        case '\\': out.push_back('\\'); return;
        case '/': out.push_back('/'); return;
        case 'b': out.push_back('\b'); return;
        case 'f': out.push_back('\f'); return;
        case 'n': out.push_back('\n'); return;
        case 'r': out.push_back('\r'); return;
        case 't': out.push_back('\t'); return;
        case 'u': break;
        default: --cur_; fail("Invalid \\escape");
    }
    std::uint32_t unit = read_hex4();
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        // A high surrogate pairs with a directly following low one; alone it stays.
        while (end_ - cur_ < 6 && refill()) {
        }
        if (end_ - cur_ >= 6 && cur_[0] == '\\' && cur_[1] == 'u') {
            const char* saved = cur_;
            cur_ += 2;
            const std::uint32_t low = read_hex4();
            if (low >= 0xDC00 && low <= 0xDFFF) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            } else {
                cur_ = saved;
            }
        }
    }
    append_utf8(out, unit);
}

void JsonReader::read_utf8_sequence(std::string& out) {
    while (end_ - cur_ < 4 && refill()) {
    }
    const auto available = static_cast<std::size_t>(end_ - cur_);
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(cur_[k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    else fail("Invalid UTF-8 in string");
    if (available < length) fail("Invalid UTF-8 in string");
    for (std::size_t k = 1; k < length; ++k)
        if (!is_continuation(byte(k))) fail("Invalid UTF-8 in string");
    if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0) ||
        (lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) > 0x8F))
        fail("Invalid UTF-8 in string");
    out.append(cur_, length);
    cur_ += length;
}

void JsonReader::read_number_token(NumberToken& token) {
    skip_blanks();
    if (end_ - cur_ < 64) refill();
    for (;;) {
        ScannedNumber n;
        // Never more than the longest token allowed is scanned, so a rescan after a
        // refill costs little.
        const bool capped = static_cast<std::size_t>(end_ - cur_) > kMaxNumberTokenBytes;
        const char* const limit = capped ? cur_ + kMaxNumberTokenBytes + 1 : end_;
        const ScanResult result = scan_number(cur_, limit, at_eof_ && !capped, n);
        if (result == ScanResult::need_more) {
            if (capped) fail("Number too long");
            if (!refill()) at_eof_ = true;
            continue;
        }
        if (result == ScanResult::bad) fail("Invalid number");
        token = NumberToken{};
        if (n.is_integer && !n.truncated && n.significant_digits <= 18) {
            token.is_integer = true;
            const auto magnitude = static_cast<std::int64_t>(n.mantissa);
            token.integer = n.negative ? -magnitude : magnitude;
        } else if (n.is_integer) {
            std::int64_t value = 0;
            std::uint64_t unsigned_value = 0;
            if (auto r = std::from_chars(cur_, n.end, value); r.ec == std::errc() && r.ptr == n.end) {
                token.is_integer = true;
                token.integer = value;
            } else if (auto u = std::from_chars(cur_, n.end, unsigned_value);
                       !n.negative && u.ec == std::errc() && u.ptr == n.end) {
                token.is_unsigned = true;
                token.unsigned_integer = unsigned_value;
            } else {
                token.real = token_real(cur_, n);  // too long for 64 bits
            }
        } else {
            token.real = token_real(cur_, n);
        }
        cur_ = n.end;
        return;
    }
}

nlohmann::ordered_json JsonReader::read_number() {
    if (peek_kind() != JsonKind::number) fail("Expecting number");
    NumberToken token;
    read_number_token(token);
    if (token.is_integer) return nlohmann::ordered_json(token.integer);
    if (token.is_unsigned) return nlohmann::ordered_json(token.unsigned_integer);
    return nlohmann::ordered_json(token.real);
}

double JsonReader::read_real() {
    if (peek_kind() != JsonKind::number) fail("Expecting number");
    NumberToken token;
    read_number_token(token);
    if (token.is_integer) return static_cast<double>(token.integer);
    if (token.is_unsigned) return static_cast<double>(token.unsigned_integer);
    return token.real;
}

bool JsonReader::read_bool() {
    const int c = peek_char();
    if (c == 't') {
        expect_word("true");
        return true;
    }
    if (c == 'f') {
        expect_word("false");
        return false;
    }
    fail("Expecting true or false");
}

void JsonReader::read_null() {
    if (peek_char() != 'n') fail("Expecting null");
    expect_word("null");
}

nlohmann::ordered_json JsonReader::read_value() {
    switch (peek_kind()) {
        case JsonKind::object: {
            begin_object();
            // Linear in the number of members, whatever that is.
            JsonObjectBuilder object;
            std::string key;
            while (next_member(key)) object.set(key, read_value());
            return object.take();
        }
        case JsonKind::array: {
            begin_array();
            nlohmann::ordered_json array = nlohmann::ordered_json::array();
            while (next_element()) array.push_back(read_value());
            return array;
        }
        case JsonKind::string: return nlohmann::ordered_json(read_string());
        case JsonKind::number: return read_number();
        case JsonKind::boolean: return nlohmann::ordered_json(read_bool());
        case JsonKind::null: read_null(); return nlohmann::ordered_json();
    }
    fail("Expecting value");
}

void JsonReader::skip_value() {
    switch (peek_kind()) {
        case JsonKind::object:
            begin_object();
            while (next_member(scratch_)) skip_value();
            return;
        case JsonKind::array:
            begin_array();
            while (next_element()) skip_value();
            return;
        case JsonKind::string:
            read_string(scratch_);
            return;
        case JsonKind::number: {
            NumberToken token;
            read_number_token(token);
            return;
        }
        case JsonKind::boolean: read_bool(); return;
        case JsonKind::null: read_null(); return;
    }
}

namespace {

// Eight text bytes as one little-endian word: the first byte is the lowest.
std::uint64_t load_word(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// The value of the first `count` (1 to 8) digit bytes of the word.
std::uint64_t digits_value(std::uint64_t word, int count) {
    // Move the digits to the top; the bytes shifted in are leading zeros.
    std::uint64_t v = (word & 0x0F0F0F0F0F0F0F0Fu) << (8 * (8 - count));
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFu;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFu;
    return (v * 10000 + (v >> 32)) & 0xFFFFFFFFu;
}

constexpr std::uint64_t kIntegerPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// 10^-k as doubles. For a mantissa below 2^24 and k <= 6, m * 10^-k rounded to
// float equals m / 10^k rounded to double and then to float: the product's error
// (about 2^-52 relative) is far below the distance of any such decimal from a
// float rounding midpoint (at least 2^-25 / 10^6 relative). A test checks every
// mantissa.
constexpr double kInversePowersOfTen[] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6};

// The float of mantissa / 10^fraction_digits, by way of the correctly rounded
// double; false when the mantissa is too long for an exact quotient.
bool short_decimal_float(std::uint64_t mantissa, std::ptrdiff_t fraction_digits, bool negative, float& value) {
    double magnitude;
    if (mantissa < (std::uint64_t{1} << 24) && fraction_digits <= 6) {
        magnitude = static_cast<double>(mantissa) * kInversePowersOfTen[fraction_digits];
    } else if (mantissa <= (std::uint64_t{1} << 53)) {
        magnitude = static_cast<double>(mantissa) / kPowersOfTen[fraction_digits];
    } else {
        return false;
    }
    value = static_cast<float>(negative ? -magnitude : magnitude);
    return true;
}

// Where the 64 bytes from a position hold separators of a level list (',' and
// ']') and bytes other than digits; bit i stands for byte i.
struct ByteClasses {
    std::uint64_t separators = 0;
    std::uint64_t non_digits = 0;
};

constexpr std::ptrdiff_t kRunBytes = 64;
// A run reads whole words up to 16 bytes past its last byte.
constexpr std::ptrdiff_t kRunView = kRunBytes + 16;

ByteClasses classify_run(const char* p) {
    ByteClasses classes;
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i close = _mm_set1_epi8(']');
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i nine = _mm_set1_epi8(9);
    for (int i = 0; i < kRunBytes / 16; ++i) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const __m128i separator = _mm_or_si128(_mm_cmpeq_epi8(bytes, comma), _mm_cmpeq_epi8(bytes, close));
        const __m128i digit_value = _mm_sub_epi8(bytes, zero);
        const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(digit_value, nine), digit_value);
        classes.separators |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(separator))} << (16 * i);
        classes.non_digits |= std::uint64_t{static_cast<std::uint16_t>(~_mm_movemask_epi8(digit))} << (16 * i);
    }
#else
    for (int i = 0; i < kRunBytes; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        if (p[i] == ',' || p[i] == ']') classes.separators |= bit;
        if (!is_digit(p[i])) classes.non_digits |= bit;
    }
#endif
    return classes;
}

// The level token in bytes [s, t) of a run: the short plain decimal form
// ("-87.3", "12") and nothing else, read as scan_plain_decimal reads it.
bool short_decimal_token(const char* run, const ByteClasses& classes, int s, int t, float& value) {
    const bool negative = s < t && run[s] == '-';
    const int digits_start = s + (negative ? 1 : 0);
    if (digits_start >= t) return false;
    const std::uint64_t inside = ((std::uint64_t{1} << t) - 1) & ~((std::uint64_t{1} << digits_start) - 1);
    const std::uint64_t others = classes.non_digits & inside;
    int integer_digits = t - digits_start;
    int fraction_digits = 0;
    int point = t;
    if (others != 0) {
        point = std::countr_zero(others);
        if ((others & (others - 1)) != 0 || run[point] != '.') return false;
        integer_digits = point - digits_start;
        fraction_digits = t - point - 1;
        if (integer_digits == 0 || fraction_digits == 0) return false;
    }
    if (integer_digits > 7 || fraction_digits > 7 || (integer_digits > 1 && run[digits_start] == '0')) return false;
    const std::uint64_t word = load_word(run + digits_start);
    std::uint64_t mantissa;
    if (fraction_digits == 0) {
        mantissa = digits_value(word, integer_digits);
    } else if (t - digits_start <= 8) {
        // Both parts in one word: close the gap of the point and convert once.
        const std::uint64_t integer_bytes = (std::uint64_t{1} << (8 * integer_digits)) - 1;
        mantissa = digits_value((word & integer_bytes) | ((word >> 8) & ~integer_bytes), integer_digits + fraction_digits);
    } else {
        mantissa = digits_value(word, integer_digits) * kIntegerPowersOfTen[fraction_digits] +
                   digits_value(load_word(run + point + 1), fraction_digits);
    }
    return short_decimal_float(mantissa, fraction_digits, negative, value);
}

// Takes the elements of a level list that lie wholly in the 64 bytes from `p`
// (where the previous element ended, or just after '[' for the first), written
// as the files write them: ", " or "," before each element but the first, each
// a short plain decimal directly followed by ',' or ']'. The separators are found
// for the whole run at once, so each number is read independently of the one
// before. Answers the end of the last element taken (p when none) or, with
// `closed` set, the position after the closing bracket. kRunView bytes must be
// in view from `p`.
const char* take_level_run(const char* p, bool first, std::vector<float>& out, bool& closed) {
    int s = 0;
    if (!first) {
        if (p[0] != ',') return p;
        s = 1;
    }
    if (p[s] == ' ') ++s;
    const ByteClasses classes = classify_run(p);
    std::uint64_t separators = classes.separators & (~std::uint64_t{0} << s);
    const char* taken = p;
    while (separators != 0) {
        const int t = std::countr_zero(separators);
        float value;
        if (!short_decimal_token(p, classes, s, t, value)) break;
        out.push_back(value);
        taken = p + t;
        if (p[t] == ']') {
            closed = true;
            return taken + 1;
        }
        s = t + 1;
        if (p[s] == ' ') ++s;
        if (s >= kRunBytes) break;
        separators &= separators - 1;
    }
    return taken;
}

}  // namespace

// The plain decimal form that level lists use ("-87.3", "12", "0.125"): parsed in
// place when it is complete in the buffer, to the float nearest to the double the
// text gives. Answers the end of the token, or null when the general path must take it.
const char* JsonReader::scan_plain_decimal(const char* p, const char* e, float& value) const {
    const bool negative = p != e && *p == '-';
    if (negative) ++p;
    const char* const integer_start = p;
    std::uint64_t mantissa = 0;
    // At most one digit more than the fast path takes: a longer run goes the general way.
    while (p != e && is_digit(*p) && p - integer_start <= 15) mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
    const auto integer_digits = p - integer_start;
    if (integer_digits == 0 || integer_digits > 15 || (integer_digits > 1 && *integer_start == '0')) return nullptr;
    std::ptrdiff_t fraction_digits = 0;
    if (p != e && *p == '.') {
        const char* const fraction_start = ++p;
        while (p != e && is_digit(*p) && p - fraction_start <= 17) mantissa = mantissa * 10 + static_cast<unsigned>(*p++ - '0');
        fraction_digits = p - fraction_start;
        if (fraction_digits == 0 || integer_digits + fraction_digits > 17) return nullptr;
    }
    if (p == e ? !at_eof_ : (*p == 'e' || *p == 'E')) return nullptr;
    return short_decimal_float(mantissa, fraction_digits, negative, value) ? p : nullptr;
}

bool JsonReader::read_float_array(std::vector<float>& out) {
    begin_array();
    bool all_numbers = true;
    bool first = true;
    NumberToken token;
    for (;;) {
        if (end_ - cur_ < 2 * kRunView) refill();
        // Fastest path: a run of elements in the files' own form.
        if (end_ - cur_ >= kRunView) {
            bool closed = false;
            const char* const after = take_level_run(cur_, first, out, closed);
            if (closed) {
                cur_ = after;
                first_in_level_.pop_back();
                return all_numbers;
            }
            if (after != cur_) {
                cur_ = after;
                first = false;
                continue;
            }
        }
        // Fast path: separator and a plain decimal, all within the buffer.
        const char* p = cur_;
        const char* const e = end_;
        while (p != e && is_blank(*p)) ++p;
        if (p != e && *p == ']') {
            cur_ = p + 1;
            first_in_level_.pop_back();
            return all_numbers;
        }
        bool separated = first;
        if (!first && p != e && *p == ',') {
            ++p;
            while (p != e && is_blank(*p)) ++p;
            separated = true;
        }
        float value;
        const char* const token_end = separated && p != e ? scan_plain_decimal(p, e, value) : nullptr;
        if (token_end != nullptr) {
            out.push_back(value);
            cur_ = token_end;
            first = false;
            continue;
        }
        // General path for everything else, errors included.
        first_in_level_.back() = first;
        if (!next_element()) return all_numbers;
        first = false;
        const int c = peek_char();
        if (c == '-' || (c >= '0' && c <= '9') || c == 'N' || c == 'I') {
            read_number_token(token);
            double number = token.real;
            if (token.is_integer) number = static_cast<double>(token.integer);
            else if (token.is_unsigned) number = static_cast<double>(token.unsigned_integer);
            out.push_back(nearest_float(number));
        } else {
            all_numbers = false;
            skip_value();
        }
    }
}

void JsonReader::finish() {
    skip_blanks();
    if (cur_ != end_) fail("Extra data");
}

nlohmann::ordered_json parse_json_text(std::string_view text, JsonReadOptions options) {
    JsonReader reader(text, options);
    nlohmann::ordered_json value = reader.read_value();
    reader.finish();
    return value;
}

}  // namespace brellix
