#pragma once
// Reading the header bytes of recordings: a read-only file with its own read
// position, and little-endian fields taken from byte strings with their bounds
// checked, so that no byte sequence can make a parser read outside its data.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace brellix {

// A recording is malformed or ends where a field is due.
class RecordingDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BinaryFile {
public:
    // Throws std::system_error when the file cannot be opened.
    explicit BinaryFile(const std::string& path);
    ~BinaryFile();
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;

    // Up to `count` bytes from the read position (fewer at the end of the file); the
    // position moves past what was read.
    std::string read(std::uint64_t count);
    // Up to destination.size() bytes from the read position into the caller's
    // buffer (fewer at the end of the file); answers how many. The position moves
    // past them.
    std::size_t read_into(std::span<std::byte> destination);
    // Exactly `count` bytes, or RecordingDataError.
    std::string read_exact(std::uint64_t count);
    // Moves the position; beyond the end of the file is allowed (reads there give nothing).
    void skip(std::uint64_t count);
    void seek(std::uint64_t position);
    std::uint64_t tell() const { return position_; }
    // Size of the file now.
    std::uint64_t size() const;

private:
    int fd_ = -1;
    std::uint64_t position_ = 0;
};

// Little-endian unsigned fields at a byte offset; RecordingDataError when the bytes end first.
std::uint8_t le_u8(std::string_view bytes, std::size_t offset);
std::uint16_t le_u16(std::string_view bytes, std::size_t offset);
std::uint32_t le_u32(std::string_view bytes, std::size_t offset);
std::uint64_t le_u64(std::string_view bytes, std::size_t offset);
double le_f64(std::string_view bytes, std::size_t offset);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool is_valid_utf8(std::string_view bytes);
// The bytes as UTF-8 text; RecordingDataError when they are not valid UTF-8.
std::string_view utf8_text(std::string_view bytes);
// UTF-16LE text re-encoded as UTF-8; empty when the bytes are not valid UTF-16LE
// (odd length, unpaired surrogate).
std::optional<std::string> utf16le_to_utf8(std::string_view bytes);

}  // namespace brellix
