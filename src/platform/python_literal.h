#pragma once
// Python literal text, as the preferences file holds it: read without evaluating
// anything, and written so that the reader (and Python) reads it back unchanged.
//
// Values are held as nlohmann::ordered_json: texts, integers (kept apart from
// reals), reals, True/False, None, lists and dictionaries in insertion order.
// Tuples are read as lists; sets, bytes, complex numbers and calls are refused.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace brellix {

class PythonLiteralError : public std::runtime_error {
public:
    PythonLiteralError(const std::string& message, std::size_t offset)
        : std::runtime_error(message + " at offset " + std::to_string(offset)), offset_(offset) {}
    std::size_t offset() const { return offset_; }

private:
    std::size_t offset_;
};

// Reads one literal starting at `position` (blanks, comments and, inside
// brackets, line breaks before it are skipped) and moves `position` past it.
// Throws PythonLiteralError on anything that is not a literal.
nlohmann::ordered_json parse_python_literal(std::string_view text, std::size_t& position);

// Reads a text that holds exactly one literal and nothing else but blanks.
nlohmann::ordered_json parse_python_literal(std::string_view text);

// Python-repr style text of a value: texts in single quotes with quotes,
// backslashes and control characters escaped ('it\'s'), reals in shortest form
// with ".0" (0.5, 100.0, 1e-05), True/False/None, [lists] and {'key': value}.
// Infinities are written as 1e999 and -1e999, which read back as infinities;
// NaN, which has no literal, as None.
std::string python_literal_text(const nlohmann::ordered_json& value);

}  // namespace brellix
