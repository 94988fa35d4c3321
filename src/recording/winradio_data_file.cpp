/*
 * Presents a recording stored as separate blocks as one run of I/Q frames. The constructor builds
 * the block list from the table in the file; seek and the reads then share a position made of the
 * current block, the frames left in it and a byte offset. A read checks that enough frames exist,
 * plans one byte range per block, reads the raw values, moves the position and scales the values
 * in place. Call seek before the first read, because loading leaves block 0 with no frames
 * remaining.
 */
#include "recording/winradio_data_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "recording/binary_file.h"
#include "recording/winradio_rxw.h"

namespace brellix {

namespace {

// Signed overflow is undefined, so sums are tested beforehand by subtracting from this limit.
constexpr std::int64_t kLargestOffset = std::numeric_limits<std::int64_t>::max();

}  // namespace

WinradioDataFile::WinradioDataFile(const std::string& file_format, const std::string& file_path)
    : file_path_(file_path) {
    // The suffix size must be set before load_block_list, which uses it to step between blocks.
    // Any other format name leaves it at 0.
    if (file_format == "WiNRADIO-RXW-G33")
        block_suffix_size_ = static_cast<std::int64_t>(kRxwBlockSuffixSizeG33);
    else if (file_format == "WiNRADIO-RXW-G39")
        block_suffix_size_ = static_cast<std::int64_t>(kRxwBlockSuffixSizeG39);
    file_ = std::make_unique<BinaryFile>(file_path);
    load_block_list();
}

// Defined here because the header only forward-declares BinaryFile, and unique_ptr needs the
// complete type to delete it.
WinradioDataFile::~WinradioDataFile() = default;

void WinradioDataFile::load_block_list() {
    BinaryFile& file = open_file();
    const RxwFileHeader header = read_rxw_file_header(file);
    // The file stores the index of the last block, hence the added one; widening first keeps index
    // 0xFFFFFFFF from wrapping to a count of 0. The list thus holds at least one block, which seek
    // relies on.
    const std::uint64_t block_count = std::uint64_t{read_rxw_end_block(file, header.offset_filesuffix)} + 1;
    const std::vector<RxwTableEntry> table = read_rxw_block_table(file, header.offset_filesuffix, block_count);

    block_list_.clear();
    block_list_.reserve(table.size());
    frames_ = 0;
    std::int64_t offset = file_header_size + block_prefix_size;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::int64_t block_frames = table[i].block_frames;
        if (offset > kLargestOffset - block_frames * frame_size || frames_ > kLargestOffset - block_frames)
            throw RecordingDataError("block table out of range");
        block_list_.push_back(Block{offset, frames_, block_frames});
        frames_ += block_frames;
        if (i + 1 == table.size()) break;
        // Between the data of two blocks lie the suffix of the first and the prefix of the second.
        // A G33 block with 800 data bytes gives 800 + 104 + 32 = 936, so the data offsets run
        // 4128, 5064.
        const std::int64_t step = std::int64_t{table[i].block_bytes} + block_suffix_size_ + block_prefix_size;
        if (offset > kLargestOffset - step) throw RecordingDataError("block offset out of range");
        offset += step;
    }
    current_block_index_ = 0;
    current_block_remaining_frames_ = 0;
    file_position_ = static_cast<std::int64_t>(file.tell());
}

BinaryFile& WinradioDataFile::open_file() {
    if (!file_) throw std::logic_error("block file reader used after close");
    return *file_;
}

std::string WinradioDataFile::where(const std::string& what, std::int64_t frame) const {
    return what + " in " + file_path_ + " at frame " + std::to_string(frame);
}

void WinradioDataFile::seek(std::int64_t frame_pos) {
    open_file();
    // The search starts at the current block, so sequential use moves a block or so.
    // It works on a copy: a refused position leaves the reader where it was.
    std::size_t index = current_block_index_;
    // The end counts as inside the block, so seeking to frames() is allowed. With blocks of 100
    // frames, position 100 stays in block 0 with 0 left when coming from there, but is the start
    // of block 1 when coming from block 2; both read the same frame next.
    const auto end_of = [&](std::size_t i) { return block_list_[i].frame_pos + block_list_[i].num_frames; };
    if (!(block_list_[index].frame_pos <= frame_pos && frame_pos <= end_of(index))) {
        while (frame_pos > end_of(index)) {
            if (index + 1 >= block_list_.size()) throw std::out_of_range(where("position after the recording", frame_pos));
            ++index;
        }
        while (frame_pos < block_list_[index].frame_pos) {
            if (index == 0) throw std::out_of_range(where("position before the recording", frame_pos));
            --index;
        }
    }
    const Block& block = block_list_[index];
    const std::int64_t frame_offset = frame_pos - block.frame_pos;
    current_block_index_ = index;
    file_position_ = block.offset + frame_offset * frame_size;
    current_block_remaining_frames_ = block.num_frames - frame_offset;
}

void WinradioDataFile::check_available(std::int64_t frame_count) const {
    if (!file_) throw std::logic_error("block file reader used after close");
    if (frame_count < 0) throw std::out_of_range("negative frame count");
    std::int64_t available = current_block_remaining_frames_;
    for (std::size_t i = current_block_index_ + 1; i < block_list_.size() && available < frame_count; ++i)
        available += block_list_[i].num_frames;
    // The reported frame is the current position: a block starting at 100 with 100 frames and 30
    // left gives 170.
    if (available < frame_count)
        throw std::out_of_range(where("read of " + std::to_string(frame_count) + " frames past the end of the recording",
                                      block_list_[current_block_index_].frame_pos + block_list_[current_block_index_].num_frames -
                                          current_block_remaining_frames_));
}

// Needs a count that check_available has accepted, as the loop over later blocks has no bound of
// its own. With 30 frames left and blocks of 100, a request for 250 gives ranges of 30, 100, 100
// and 20.
std::vector<WinradioDataFile::Range> WinradioDataFile::ranges_of(std::int64_t frame_count) const {
    std::vector<Range> ranges;
    if (current_block_remaining_frames_ > frame_count) {
        ranges.push_back({file_position_, frame_count});
        return ranges;
    }
    // Kept even when no frames remain, so that the number of ranges less one is the number of
    // blocks move_past must advance.
    ranges.push_back({file_position_, current_block_remaining_frames_});
    std::int64_t wanted = frame_count - current_block_remaining_frames_;
    for (std::size_t i = current_block_index_ + 1; wanted > 0; ++i) {
        const std::int64_t take = std::min(wanted, block_list_[i].num_frames);
        ranges.push_back({block_list_[i].offset, take});
        wanted -= take;
    }
    return ranges;
}

void WinradioDataFile::move_past(const std::vector<Range>& ranges) {
    const Range& last = ranges.back();
    if (ranges.size() == 1) {
        current_block_remaining_frames_ -= last.frames;
    } else {
        current_block_index_ += ranges.size() - 1;
        current_block_remaining_frames_ = block_list_[current_block_index_].num_frames - last.frames;
    }
    file_position_ = last.offset + last.frames * frame_size;
}

std::size_t WinradioDataFile::read_raw_into(std::span<std::byte> bytes, const std::vector<Range>& ranges) {
    BinaryFile& file = open_file();
    const auto file_size = static_cast<std::int64_t>(file.size());
    std::size_t filled = 0;
    // The complete 32-bit values of each range after those of the ranges before:
    // a block the file cuts short gives what it has.
    for (const Range& range : ranges) {
        const std::size_t wanted =
            std::min(static_cast<std::size_t>(range.bytes_in(file_size)), bytes.size() - filled);
        file.seek(static_cast<std::uint64_t>(range.offset));
        const std::size_t got = file.read_into(bytes.subspan(filled, wanted));
        // Drops the bytes of a split value so that the next range starts on a value boundary: 13
        // bytes read count as 12.
        filled += got - got % 4;
    }
    // The position advances by the planned frames even when the file gave fewer bytes, and before
    // the odd-count test below can throw.
    move_past(ranges);
    const std::size_t values = filled / 4;
    if (values % 2 != 0) throw RecordingDataError("file ends between an I and its Q");
    return values;
}

namespace {

// The little-endian 32-bit values that fill the first `count` floats' bytes,
// each turned in place into its float at full scale 1.0.
void scale_in_place(std::span<float> values, std::size_t count) {
    auto* bytes = reinterpret_cast<unsigned char*>(values.data());
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t raw;
        // Each value is copied out before its own four bytes are overwritten, so no second buffer
        // is needed. 0x40000000 becomes 0.5 and 0x80000000 becomes -1.0.
        std::memcpy(&raw, bytes + 4 * i, 4);
        if constexpr (std::endian::native == std::endian::big) raw = __builtin_bswap32(raw);
        values[i] = static_cast<float>(static_cast<std::int32_t>(raw)) / 2147483648.0f;
    }
}

}  // namespace

SampleBlock WinradioDataFile::read(std::int64_t frame_count, bool) {
    check_available(frame_count);
    const std::vector<Range> ranges = ranges_of(frame_count);
    // No more room than the file can fill: a damaged block table may promise far
    // more frames than the file holds.
    const auto file_size = static_cast<std::int64_t>(open_file().size());
    std::int64_t fillable_bytes = 0;
    for (const Range& range : ranges) fillable_bytes += range.bytes_in(file_size);
    SampleBlock result;
    result.columns = 2;
    result.values.resize(static_cast<std::size_t>(fillable_bytes / 4));
    const std::size_t values = read_raw_into(std::as_writable_bytes(std::span<float>(result.values)), ranges);
    scale_in_place(result.values, values);
    result.values.resize(values);
    return result;
}

std::size_t WinradioDataFile::read_into(std::span<float> destination, std::int64_t frame_count, bool) {
    check_available(frame_count);
    // Halving the size avoids doubling the count, which could overflow; a buffer of 7 floats takes
    // 3 frames. Negative counts were refused above, so the cast keeps the value.
    if (destination.size() / 2 < static_cast<std::uint64_t>(frame_count))
        throw std::invalid_argument("sample buffer too small");
    const std::size_t values =
        read_raw_into(std::as_writable_bytes(destination.first(static_cast<std::size_t>(frame_count) * 2)),
                      ranges_of(frame_count));
    scale_in_place(destination, values);
    return values / 2;
}

// Closing twice is harmless: the destructor of an owner may close again.
void WinradioDataFile::close() { file_.reset(); }

}  // namespace brellix
