/*
 * Reads bytes from a regular file at a position the object keeps itself, and decodes integers,
 * doubles and text from byte strings. The reading methods all go through read_into, which advances
 * the position; skip and seek move it without touching the file. The field decoders share one
 * bounds check and work on bytes already read, so a parser typically reads a header and then picks
 * fields out of it. Malformed data raises RecordingDataError, while system calls that fail raise
 * std::system_error.
 */
#include "recording/binary_file.h"

#include <bit>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

#include "platform/regular_file.h"

namespace brellix {

namespace {

// skip and seek keep position_ at or below this, so the conversion to off_t for pread cannot
// overflow.
constexpr std::uint64_t kLargestPosition = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());

// Compares by subtraction, because offset + width could wrap round. With 12 bytes, offset 10 and
// width 4, only 2 bytes remain and it throws.
void require(std::string_view bytes, std::size_t offset, std::size_t width) {
    if (offset > bytes.size() || bytes.size() - offset < width)
        throw RecordingDataError("field beyond the end of the data");
}

// The bytes 10 27 00 00 give 0x2710, which is 10000. Going through unsigned char matters: a char
// of 0x80 or more may be negative and would set all the higher bits.
std::uint64_t le_unsigned(std::string_view bytes, std::size_t offset, std::size_t width) {
    require(bytes, offset, width);
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    return value;
}

}  // namespace

BinaryFile::BinaryFile(const std::string& path) {
    int reason = 0;
    fd_ = open_regular_file(path, reason);
    if (fd_ < 0) {
        // Something that exists but is no regular file counts as bad recording data; other
        // failures to open keep their system error code for the caller.
        if (reason == kNotARegularFile) throw RecordingDataError(path + ": " + open_failure_text(reason));
        throw std::system_error(reason, std::generic_category(), path);
    }
}

BinaryFile::~BinaryFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::string BinaryFile::read(std::uint64_t count) {
    std::string bytes;
    if (position_ >= kLargestPosition) return bytes;
    // Never allocate more than the file can give: a declared size is not trusted.
    const std::uint64_t file_size = size();
    // Must precede the subtraction below, which would wrap for a position beyond the end, where
    // skip and seek may well have put it.
    if (position_ >= file_size) return bytes;
    if (count > file_size - position_) count = file_size - position_;
    bytes.resize(static_cast<std::size_t>(count));
    // The file can shrink between the size query and the read, so the string is cut to what really
    // arrived. Otherwise it would end in zero bytes that are not in the file.
    bytes.resize(read_into(std::as_writable_bytes(std::span<char>(bytes))));
    return bytes;
}

// pread may deliver less than asked, so it is repeated until the buffer is full or the file ends.
// It takes an explicit offset and leaves the descriptor's own untouched. If it throws, position_
// has not moved, though the buffer may be partly filled.
std::size_t BinaryFile::read_into(std::span<std::byte> destination) {
    if (position_ >= kLargestPosition) return 0;
    std::size_t done = 0;
    while (done < destination.size()) {
        const ssize_t got = ::pread(fd_, destination.data() + done, destination.size() - done,
                                    static_cast<off_t>(position_ + done));
        if (got < 0) {
            // A signal interrupted the call before it read anything; trying again loses nothing.
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "read");
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    position_ += done;
    return done;
}

// On a short read the position has already moved past the bytes that were there when this throws.
std::string BinaryFile::read_exact(std::uint64_t count) {
    std::string bytes = read(count);
    if (bytes.size() != count) throw RecordingDataError("file ends inside a field");
    return bytes;
}

void BinaryFile::skip(std::uint64_t count) {
    // Subtracting from the limit avoids the wrap that position_ + count could suffer with a huge
    // declared size.
    if (count > kLargestPosition - position_) throw RecordingDataError("position beyond any file");
    position_ += count;
}

void BinaryFile::seek(std::uint64_t position) {
    if (position > kLargestPosition) throw RecordingDataError("position beyond any file");
    position_ = position;
}

std::uint64_t BinaryFile::size() const {
    struct stat status {};
    if (::fstat(fd_, &status) != 0) throw std::system_error(errno, std::generic_category(), "stat");
    return status.st_size < 0 ? 0 : static_cast<std::uint64_t>(status.st_size);
}

std::uint8_t le_u8(std::string_view bytes, std::size_t offset) {
    return static_cast<std::uint8_t>(le_unsigned(bytes, offset, 1));
}
std::uint16_t le_u16(std::string_view bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(le_unsigned(bytes, offset, 2));
}
std::uint32_t le_u32(std::string_view bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(le_unsigned(bytes, offset, 4));
}
std::uint64_t le_u64(std::string_view bytes, std::size_t offset) { return le_unsigned(bytes, offset, 8); }
// Takes the 8 bytes as the bit pattern of the double, not as a number to convert: 00 00 00 00 00
// 00 F0 3F gives 1.0.
double le_f64(std::string_view bytes, std::size_t offset) {
    return std::bit_cast<double>(le_unsigned(bytes, offset, 8));
}

// Steps from one lead byte to the next. The lead fixes the length and, for some values, a narrower
// range for the second byte; further bytes must lie in 80 to BF. C0 and C1 could only start
// overlong forms and are refused as leads. Empty input is valid.
bool is_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length;
        unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;   // overlong
            if (lead == 0xED) high = 0x9F;  // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;   // overlong
            if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
        } else {
            return false;
        }
        // Checked before any following byte is read, so a sequence cut off at the end is refused
        // without reading past it.
        if (bytes.size() - i < length) return false;
        const unsigned char second = static_cast<unsigned char>(bytes[i + 1]);
        if (second < low || second > high) return false;
        for (std::size_t k = 2; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            if (next < 0x80 || next > 0xBF) return false;
        }
        i += length;
    }
    return true;
}

std::string_view utf8_text(std::string_view bytes) {
    if (!is_valid_utf8(bytes)) throw RecordingDataError("text is not UTF-8");
    return bytes;
}

std::optional<std::string> utf16le_to_utf8(std::string_view bytes) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::string text;
    text.reserve(bytes.size() / 2);
    const auto unit = [&](std::size_t index) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * index])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * index + 1])) << 8;
    };
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t code = unit(i);
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (i + 1 >= units) return std::nullopt;
            const std::uint32_t trail = unit(i + 1);
            if (trail < 0xDC00 || trail > 0xDFFF) return std::nullopt;
            // Each surrogate carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            // The extra step of i then passes over the trail unit.
            code = 0x10000 + ((code - 0xD800) << 10) + (trail - 0xDC00);
            ++i;
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return std::nullopt;
        }
        // The code point's size picks one to four bytes, with 6 bits in each byte after the first:
        // U+20AC becomes E2 82 AC.
        if (code < 0x80) {
            text += static_cast<char>(code);
        } else if (code < 0x800) {
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            text += static_cast<char>(0xE0 | (code >> 12));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (code >> 18));
            text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return text;
}

}  // namespace brellix
