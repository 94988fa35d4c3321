#include "recording/winradio_data_file.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "recording/binary_file.h"
#include "recording/winradio_rxw.h"

namespace brellix {

namespace {

constexpr std::int64_t kLargestOffset = std::numeric_limits<std::int64_t>::max();

}  // namespace

WinradioDataFile::WinradioDataFile(const std::string& file_format, const std::string& file_path)
    : file_path_(file_path) {
    if (file_format == "WiNRADIO-RXW-G33")
        block_suffix_size_ = static_cast<std::int64_t>(kRxwBlockSuffixSizeG33);
    else if (file_format == "WiNRADIO-RXW-G39")
        block_suffix_size_ = static_cast<std::int64_t>(kRxwBlockSuffixSizeG39);
    file_ = std::make_unique<BinaryFile>(file_path);
    load_block_list();
}

WinradioDataFile::~WinradioDataFile() = default;

void WinradioDataFile::load_block_list() {
    BinaryFile& file = open_file();
    const RxwFileHeader header = read_rxw_file_header(file);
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

void WinradioDataFile::read_values(std::int64_t offset, std::int64_t frame_count, std::vector<std::int32_t>& values) {
    BinaryFile& file = open_file();
    file.seek(static_cast<std::uint64_t>(offset));
    const std::string bytes = file.read(static_cast<std::uint64_t>(frame_count * frame_size));
    const std::size_t complete = bytes.size() / 4;
    values.reserve(values.size() + complete);
    for (std::size_t i = 0; i < complete; ++i)
        values.push_back(static_cast<std::int32_t>(le_u32(bytes, 4 * i)));
}

void WinradioDataFile::read_raw(std::int64_t frame_count) {
    open_file();
    if (frame_count < 0) throw std::out_of_range("negative frame count");

    // The frames must be there before anything moves: a refused read changes nothing.
    std::int64_t available = current_block_remaining_frames_;
    for (std::size_t i = current_block_index_ + 1; i < block_list_.size() && available < frame_count; ++i)
        available += block_list_[i].num_frames;
    if (available < frame_count)
        throw std::out_of_range(where("read of " + std::to_string(frame_count) + " frames past the end of the recording",
                                      block_list_[current_block_index_].frame_pos + block_list_[current_block_index_].num_frames -
                                          current_block_remaining_frames_));

    std::vector<std::int32_t>& values = raw_values_;
    values.clear();
    if (current_block_remaining_frames_ > frame_count) {
        read_values(file_position_, frame_count, values);
        file_position_ += frame_count * frame_size;
        current_block_remaining_frames_ -= frame_count;
    } else {
        std::int64_t wanted = frame_count;
        read_values(file_position_, current_block_remaining_frames_, values);
        file_position_ += current_block_remaining_frames_ * frame_size;
        wanted -= current_block_remaining_frames_;
        current_block_remaining_frames_ = 0;
        while (wanted > 0) {
            ++current_block_index_;
            const Block& block = block_list_[current_block_index_];
            const std::int64_t take = std::min(wanted, block.num_frames);
            read_values(block.offset, take, values);
            file_position_ = block.offset + take * frame_size;
            current_block_remaining_frames_ = block.num_frames - take;
            wanted -= take;
        }
    }
    if (values.size() % 2 != 0) throw RecordingDataError("file ends between an I and its Q");
}

namespace {

void scale_to_full_scale(std::span<const std::int32_t> values, std::span<float> destination) {
    for (std::size_t i = 0; i < values.size(); ++i) destination[i] = static_cast<float>(values[i]) / 2147483648.0f;
}

}  // namespace

SampleBlock WinradioDataFile::read(std::int64_t frame_count, bool) {
    read_raw(frame_count);
    SampleBlock result;
    result.columns = 2;
    result.values.resize(raw_values_.size());
    scale_to_full_scale(raw_values_, result.values);
    return result;
}

std::size_t WinradioDataFile::read_into(std::span<float> destination, std::int64_t frame_count, bool) {
    if (frame_count >= 0 && destination.size() / 2 < static_cast<std::uint64_t>(frame_count))
        throw std::invalid_argument("sample buffer too small");
    read_raw(frame_count);
    scale_to_full_scale(raw_values_, destination);
    return raw_values_.size() / 2;
}


// Closing twice is harmless: the destructor of an owner may close again.
void WinradioDataFile::close() { file_.reset(); }

}  // namespace brellix
