/*
 * Decodes fixed byte positions of RXW headers, prefixes, suffixes and the block table into plain
 * structs, and converts rate codes and file times. Nothing is kept between calls except the read
 * position of the BinaryFile passed in. The file header gives offset_filesuffix, which the
 * end-block and table readers need; the end-block index plus one is the table's entry count. The
 * prefix and suffix readers do not seek, so the caller must place the file first.
 */
#include "recording/winradio_rxw.h"

#include <limits>

#include "recording/header_fields.h"

namespace brellix {

namespace {

// FILETIME of 1970-01-01 00:00:00 UTC.
constexpr std::uint64_t kFiletimeOfUnixEpoch = 116444736000000000;

}  // namespace

std::optional<std::int64_t> rxw_sampling_rate_g33(std::uint16_t code) {
    for (const auto& [rate, rate_code] : _sampling_rate_codes_g33)
        if (rate_code == code) return rate;
    return std::nullopt;
}

UtcTime _filetime_to_datetime(std::uint64_t filetime) {
    std::int64_t micro;
    if (filetime >= kFiletimeOfUnixEpoch) {
        const std::uint64_t after = (filetime - kFiletimeOfUnixEpoch) / 10;
        if (after > static_cast<std::uint64_t>(kLatestMicroseconds)) throw RecordingDataError("time out of range");
        micro = static_cast<std::int64_t>(after);
    } else {
        // Floor division: a remainder of 100-ns units moves toward the earlier instant.
        const std::uint64_t before = kFiletimeOfUnixEpoch - filetime;
        // Adding 9 before dividing rounds the distance up: 15 units before 1970 are 1.5
        // microseconds and become -2, while 15 units after it become 1.
        micro = -static_cast<std::int64_t>((before + 9) / 10);
    }
    return utc_from_microseconds(micro);
}

RxwFileHeader read_rxw_file_header(BinaryFile& file) {
    file.seek(0);
    const std::string header = file.read(kRxwFileHeaderSize);
    RxwFileHeader fields;
    // Tested first because substr would quietly give a shorter id.
    if (header.size() < 4) throw RecordingDataError("file ends inside the header");
    fields.rdx_id = header.substr(0, 4);
    fields.winradio_id = le_u32(header, 4);
    fields.offset_filesuffix = le_u64(header, 64);
    return fields;
}

bool is_rxw_file_header(const RxwFileHeader& header) {
    // The explicit length keeps the zero byte; built from the bare literal, the string would have
    // three characters and never equal a four-byte id.
    return header.rdx_id == std::string("RDX\0", 4) && header.winradio_id == kWinradioId;
}

std::uint32_t read_rxw_end_block(BinaryFile& file, std::uint64_t offset_filesuffix) {
    file.seek(offset_filesuffix);
    return le_u32(file.read(kRxwFileSuffixSize), 56);
}

RxwBlockPrefix read_rxw_block_prefix(BinaryFile& file) {
    const std::string prefix = file.read(kRxwBlockPrefixSize);
    RxwBlockPrefix fields;
    fields.block_sampling_rate_code = le_u16(prefix, 8);
    fields.block_num_samples = le_u32(prefix, 20);
    fields.block_num_bytes = le_u32(prefix, 24);
    return fields;
}

RxwBlockSuffix read_rxw_block_suffix(BinaryFile& file, std::uint64_t suffix_size) {
    const std::string suffix = file.read(suffix_size);
    RxwBlockSuffix fields;
    // Both fields lie within the first 36 bytes, so suffix_size only decides how much is read, not
    // where they are found.
    fields.filetime = le_u64(suffix, 12);
    fields.center_frequency_hz = le_u32(suffix, 32);
    return fields;
}

std::vector<RxwTableEntry> read_rxw_block_table(BinaryFile& file, std::uint64_t offset_filesuffix,
                                                std::uint64_t block_count) {
    const std::uint64_t file_size = file.size();
    // The first test keeps the unsigned subtraction in the second from wrapping.
    if (offset_filesuffix > file_size || file_size - offset_filesuffix < kRxwFileSuffixSize)
        throw RecordingDataError("file ends inside the file suffix");
    const std::uint64_t table_start = offset_filesuffix + kRxwFileSuffixSize;
    // Checked before anything is allocated: the count comes from the file.
    if (block_count > (file_size - table_start) / kRxwTableEntrySize)
        throw RecordingDataError("file ends inside the block table");
    file.seek(table_start);
    const std::string table = file.read_exact(block_count * kRxwTableEntrySize);
    std::vector<RxwTableEntry> entries(static_cast<std::size_t>(block_count));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].block_frames = le_u32(table, i * kRxwTableEntrySize);
        entries[i].block_bytes = le_u32(table, i * kRxwTableEntrySize + 4);
    }
    return entries;
}

std::int64_t _winradio_get_num_frames(BinaryFile& file, std::uint64_t block_count,
                                      std::uint64_t block_suffix_length) {
    file.seek(kRxwFileHeaderSize);
    std::int64_t total = 0;
    for (std::uint64_t block = 0; block < block_count; ++block) {
        const RxwBlockPrefix prefix = read_rxw_block_prefix(file);
        if (total > std::numeric_limits<std::int64_t>::max() - prefix.block_num_samples)
            throw RecordingDataError("frame count out of range");
        total += prefix.block_num_samples;
        // The prefix read has already moved 32 bytes, so this lands on the next prefix: 4096 + 32
        // + 800 + 104 = 5032 for 800 data bytes and a 104-byte suffix. A suffix length of the
        // wrong format would misplace every later prefix.
        file.skip(std::uint64_t{prefix.block_num_bytes} + block_suffix_length);
    }
    return total;
}

}  // namespace brellix
