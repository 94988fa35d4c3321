#pragma once
// Sample reader of WiNRADIO RXW block files: the blocks of the file read as one
// continuous run of frames, each frame two signed 32-bit values (I, Q).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "recording/sample_reader.h"

namespace brellix {

class BinaryFile;

class WinradioDataFile : public SampleReader {
public:
    // Opens the file and loads its block table. `file_format` ("WiNRADIO-RXW-G33" or
    // "WiNRADIO-RXW-G39") selects the block geometry. Throws std::system_error when
    // the file cannot be opened and RecordingDataError when its table is damaged.
    WinradioDataFile(const std::string& file_format, const std::string& file_path);
    ~WinradioDataFile() override;

    std::int64_t frames() const override { return frames_; }
    // std::out_of_range for a position before 0 or after the last frame.
    void seek(std::int64_t frame_pos) override;
    // The next frames as (I, Q) rows, full scale 1.0; `read_dual_channel` is ignored
    // (one channel). std::out_of_range when the recording ends first; fewer rows when
    // the file itself ends inside a block.
    SampleBlock read(std::int64_t frame_count, bool read_dual_channel = false) override;
    std::size_t read_into(std::span<float> destination, std::int64_t frame_count,
                          bool read_dual_channel = false) override;
    std::size_t read_columns(bool) const override { return 2; }
    void close() override;

    struct Block {
        std::int64_t offset = 0;     // file offset of the block's first data byte
        std::int64_t frame_pos = 0;  // number of its first frame in the recording
        std::int64_t num_frames = 0;
    };
    const std::vector<Block>& block_list() const { return block_list_; }
    std::size_t current_block_index() const { return current_block_index_; }
    std::int64_t current_block_remaining_frames() const { return current_block_remaining_frames_; }

    static constexpr std::int64_t frame_size = 8;
    static constexpr std::int64_t file_header_size = 4096;
    static constexpr std::int64_t block_prefix_size = 32;
    std::int64_t block_suffix_size() const { return block_suffix_size_; }

private:
    void load_block_list();
    BinaryFile& open_file();
    // Throws what a read of `frame_count` frames from here would throw first; a
    // refused read changes nothing.
    void check_available(std::int64_t frame_count) const;
    // Where the next frames lie in the file: a run of frames in one block each.
    struct Range {
        std::int64_t offset = 0;
        std::int64_t frames = 0;
        // The bytes of the range that a file of `file_size` bytes holds.
        std::int64_t bytes_in(std::int64_t file_size) const {
            return std::min(frames * frame_size, std::max<std::int64_t>(file_size - offset, 0));
        }
    };
    std::vector<Range> ranges_of(std::int64_t frame_count) const;
    void move_past(const std::vector<Range>& ranges);
    // The complete 32-bit values of the ranges, one after the other, as raw bytes
    // into `bytes` (as much as fits); the position moves past the ranges. Answers
    // the number of values.
    std::size_t read_raw_into(std::span<std::byte> bytes, const std::vector<Range>& ranges);
    // "<what> in <file> at frame <n>", for the texts of failures.
    std::string where(const std::string& what, std::int64_t frame) const;

    std::int64_t frames_ = 0;
    std::int64_t block_suffix_size_ = 0;
    std::size_t current_block_index_ = 0;
    std::int64_t current_block_remaining_frames_ = 0;
    std::int64_t file_position_ = 0;
    std::unique_ptr<BinaryFile> file_;
    std::vector<Block> block_list_;
    std::string file_path_;
};

}  // namespace brellix
