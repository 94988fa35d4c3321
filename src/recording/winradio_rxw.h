#pragma once
// Layout of WiNRADIO RXW block files, shared by the header parser and the block
// reader: a 4096-byte file header, blocks of (32-byte prefix, data, suffix), then
// an 88-byte file suffix followed by a table of the blocks.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/utc_time.h"
#include "recording/binary_file.h"

namespace brellix {

inline constexpr std::uint64_t kRxwFileHeaderSize = 4096;
inline constexpr std::uint64_t kRxwBlockPrefixSize = 32;
inline constexpr std::uint64_t kRxwBlockSuffixSizeG33 = 104;
inline constexpr std::uint64_t kRxwBlockSuffixSizeG39 = 108;
inline constexpr std::uint64_t kRxwFileSuffixSize = 88;
inline constexpr std::uint64_t kRxwTableEntrySize = 8;
inline constexpr std::uint32_t kWinradioId = 0x8D8518EA;

// Sample rate (Hz) and its code in the block prefixes of G33 recordings.
inline constexpr std::array<std::pair<std::int64_t, std::uint16_t>, 24> _sampling_rate_codes_g33{{
    {20000, 6},     {24000, 7},     {32000, 9},     {40000, 12},    {50000, 15},    {64000, 19},
    {80000, 24},    {100000, 30},   {125000, 39},   {160000, 48},   {200000, 61},   {250000, 76},
    {320000, 97},   {400000, 122},  {500000, 152},  {640000, 195},  {800000, 244},  {1000000, 305},
    {1250000, 406}, {1600000, 488}, {2000000, 610}, {2500000, 813}, {3200000, 976}, {4000000, 1220},
}};

// The rate of a G33 rate code; empty for a code outside the table.
std::optional<std::int64_t> rxw_sampling_rate_g33(std::uint16_t code);

// A Windows FILETIME (100 ns since 1601-01-01 UTC) to the microsecond, rounded
// toward the earlier instant. RecordingDataError beyond the year 9999.
UtcTime _filetime_to_datetime(std::uint64_t filetime);

struct RxwFileHeader {
    std::string rdx_id;  // four bytes
    std::uint32_t winradio_id = 0;
    std::uint64_t offset_filesuffix = 0;
};
// Reads the fields of the file header at offset 0 (RecordingDataError when the file
// ends first; the identification is not tested here).
RxwFileHeader read_rxw_file_header(BinaryFile& file);
// True when the header carries the identification of the format.
bool is_rxw_file_header(const RxwFileHeader& header);

// Index of the last block, from the file suffix.
std::uint32_t read_rxw_end_block(BinaryFile& file, std::uint64_t offset_filesuffix);

struct RxwBlockPrefix {
    std::uint16_t block_sampling_rate_code = 0;
    std::uint32_t block_num_samples = 0;
    std::uint32_t block_num_bytes = 0;
};
// The 32-byte prefix at the read position; the position moves past it.
RxwBlockPrefix read_rxw_block_prefix(BinaryFile& file);

struct RxwBlockSuffix {
    std::uint64_t filetime = 0;
    std::uint32_t center_frequency_hz = 0;
};
// The suffix at the read position (its fields only need to be there).
RxwBlockSuffix read_rxw_block_suffix(BinaryFile& file, std::uint64_t suffix_size);

struct RxwTableEntry {
    std::uint32_t block_frames = 0;
    std::uint32_t block_bytes = 0;
};
// The block table after the file suffix; RecordingDataError when the file ends first.
std::vector<RxwTableEntry> read_rxw_block_table(BinaryFile& file, std::uint64_t offset_filesuffix,
                                                std::uint64_t block_count);

// Sum of the frame counts in the prefixes of the first `block_count` blocks, which
// are visited one by one from the end of the file header.
std::int64_t _winradio_get_num_frames(BinaryFile& file, std::uint64_t block_count,
                                      std::uint64_t block_suffix_length);

}  // namespace brellix
