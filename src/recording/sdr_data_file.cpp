/*
 * Chooses the sample reader for a recording by its format text and implements the one that works
 * through the native library. A parsed header becomes a layout, the layout becomes sizes per
 * frame, and a seek turns a frame number into the byte position where the next read starts. The
 * first seek also opens the file, so it must come before a read; a successful read moves the
 * position on by the frames delivered. The reader's own exceptions carry the path, the position
 * and the file size.
 */
#include "recording/sdr_data_file.h"

#include <limits>
#include <string>
#include <stdexcept>
#include <span>
#include <utility>
#include <vector>

#include "recording/binary_file.h"
#include "recording/quarvel_lib.h"
#include "recording/sdr_wav_header.h"
#include "recording/winradio_data_file.h"

namespace brellix {

namespace {

// Value type codes of the native readers, by libsndfile's subtype name.
int value_type_of(const std::string& subtype) {
    if (subtype == "PCM_U8") return 1;
    if (subtype == "FLOAT") return 2;
    if (subtype == "DOUBLE") return 3;
    // Signed PCM of every width ends up here; the value size handed to the native open beside this
    // code tells the widths apart.
    return 0;
}

// Copies the first `columns` values of every row of `row_length` values.
void copy_leading_columns(std::span<const float> rows, std::size_t row_length, std::size_t columns,
                          std::span<float> destination) {
    // Needs a row length above 0. With rows of 4 and 2 columns, a b c d e f g h becomes a b e f.
    const std::size_t row_count = rows.size() / row_length;
    for (std::size_t row = 0; row < row_count; ++row)
        for (std::size_t column = 0; column < columns; ++column)
            destination[row * columns + column] = rows[row * row_length + column];
}

}  // namespace

std::unique_ptr<SampleReader> get_data_file(const std::string& file_path, const std::string& file_format,
                                            std::optional<std::int64_t> prefetch_sample_count) {
    // An absent prefetch count becomes 0, which means synchronous reading. The WiNRADIO block
    // reader takes no prefetch count.
    if (!file_format.starts_with("WiNRADIO-RXW-"))
        return std::make_unique<BRLXDataFile>(file_path, prefetch_sample_count.value_or(0));
    try {
        return std::make_unique<WinradioDataFile>(file_format, file_path);
    } catch (const RecordingDataError& failure) {
        // The path is added while the exception type stays the same; exceptions of other types
        // pass through untouched.
        throw RecordingDataError(naming_recording(failure.what(), file_path));
    }
}

SampleLayout sample_layout(const SdrWavHeader& header) {
    if (!header.frames || !header.data_start_pos || !header.subtype || !header.bytes_per_datavalue)
        throw SdrWavHeaderError("the recording does not tell where its samples are");
    // A one-channel WAV file has half an I/Q channel: nothing to read as I/Q frames.
    if (header.num_iq_channels < 1) throw SdrWavHeaderError("the recording holds no I/Q channel");
    // The values are matched to the struct by position. Several share a type, so a swapped pair
    // would still compile.
    return SampleLayout{*header.frames,           *header.data_start_pos, *header.bytes_per_datavalue,
                        header.num_iq_channels,   header.file_size_bytes, *header.subtype};
}

namespace {

// The messages of sample_layout name no file, so the path is added here. A message from the header
// constructor has it already and is not extended a second time.
SampleLayout layout_of(const std::string& file_path) {
    try {
        return sample_layout(SdrWavHeader(file_path));
    } catch (const SdrWavHeaderError& failure) {
        throw SdrWavHeaderError(naming_recording(failure.what(), file_path));
    }
}

}  // namespace

// The header is parsed before the other constructor starts, so a bad recording throws before a
// member is set.
BRLXDataFile::BRLXDataFile(const std::string& file_path, std::int64_t prefetch_frame_count)
    : BRLXDataFile(file_path, prefetch_frame_count, layout_of(file_path)) {}

// Nothing is opened here. The frame size is multiplied in 64 bits: 2-byte values in one I/Q
// channel give 2 values and 4 bytes per frame.
BRLXDataFile::BRLXDataFile(const std::string& file_path, std::int64_t prefetch_frame_count,
                             const SampleLayout& layout)
    : frames_(layout.frames),
      data_start_pos_(layout.data_start_pos),
      bytes_per_datavalue_(layout.bytes_per_datavalue),
      num_iq_channels_(layout.num_iq_channels),
      num_datavalues_per_frame_(2 * layout.num_iq_channels),
      bytes_per_frame_(static_cast<std::int64_t>(layout.bytes_per_datavalue) * 2 * layout.num_iq_channels),
      prefetch_frame_count_(prefetch_frame_count),
      file_size_(layout.file_size),
      file_path_(file_path),
      value_type_(value_type_of(layout.subtype)) {
    // Keeps the frame size above 0, since seek and check_read divide by it. The limit of 255
    // exists because the value size goes to the native open as one byte.
    if (layout.num_iq_channels < 1 || layout.bytes_per_datavalue < 1 || layout.bytes_per_datavalue > 255 ||
        layout.data_start_pos < 0)
        throw std::invalid_argument("sample layout without whole frames");
}

BRLXDataFile::~BRLXDataFile() { close(); }

void BRLXDataFile::seek(std::int64_t frame_pos) {
    // Positions outside the file, a negative one included, are refused alike.
    const std::int64_t largest = (std::numeric_limits<std::int64_t>::max() - data_start_pos_) / bytes_per_frame_;
    // A frame number whose byte position would not fit in 64 bits is stored as the largest value,
    // which where() prints as "beyond any file".
    file_pos_ = frame_pos > largest ? std::numeric_limits<std::int64_t>::max()
                                    : data_start_pos_ + frame_pos * bytes_per_frame_;
    // The position is set before this test so that the message can show it. The file size itself
    // is already outside: with samples from byte 44, 4-byte frames and 444 bytes in total, frame
    // 99 is accepted and frame 100 refused.
    if (frame_pos < 0 || file_pos_ >= file_size_)
        throw BRLXSeekBeyondFileEndException(where("seek to frame " + std::to_string(frame_pos) + " outside the samples"));
    if (file_is_open()) return;  // every native read names its own position

    const auto value_size = static_cast<std::uint8_t>(bytes_per_datavalue_);
    const auto value_type = static_cast<std::uint8_t>(value_type_);
    if (prefetching()) {
        // The native prefetch amount counts values, not frames: 1000 frames of one I/Q channel are
        // 2000 values.
        async_file_ = quarvel_lib::asyncio_file_open(
            file_path_, static_cast<std::uint64_t>(file_pos_), value_size, value_type,
            static_cast<std::uint64_t>(prefetch_frame_count_) * static_cast<std::uint64_t>(num_datavalues_per_frame_));
    } else {
        sync_file_ = quarvel_lib::io_file_open(file_path_, value_size, value_type);
    }
    if (!file_is_open()) throw BRLXFileOpenFailedException(where("cannot open the recording"));
}

// The order of the tests decides which exception a caller sees: not open first, then a negative
// count, then the end of the file.
void BRLXDataFile::check_read(std::int64_t frame_count) const {
    if (!file_is_open()) throw BRLXFileNotOpenException(where("read before the recording was opened"));
    if (frame_count < 0) throw std::invalid_argument("negative frame count");
    const std::int64_t remaining_bytes = file_size_ - file_pos_;
    // Dividing the remaining bytes avoids the overflow that multiplying a huge frame count could
    // cause. With 10 bytes left and 4-byte frames, 2 frames are allowed; 0 frames are allowed even
    // at the very end.
    if (remaining_bytes < 0 || frame_count > remaining_bytes / bytes_per_frame_)
        throw BRLXReadBeyondFileEndException(where("read of " + std::to_string(frame_count) + " frames beyond the end"));
}

SampleBlock BRLXDataFile::read(std::int64_t frame_count, bool read_dual_channel) {
    check_read(frame_count);  // before anything is allocated for the frames
    SampleBlock block;
    block.columns = read_columns(read_dual_channel);
    block.values.resize(static_cast<std::size_t>(frame_count) * block.columns);
    read_into(block.values, frame_count, read_dual_channel);
    return block;
}

std::size_t BRLXDataFile::read_into(std::span<float> destination, std::int64_t frame_count, bool read_dual_channel) {
    check_read(frame_count);
    const std::size_t columns = read_columns(read_dual_channel);
    const auto rows = static_cast<std::size_t>(frame_count);
    // Compared by division for the same reason: rows times columns is computed only once it is
    // known to fit the buffer.
    if (destination.size() / columns < rows) throw std::invalid_argument("sample buffer too small");

    const auto position = static_cast<std::uint64_t>(file_pos_);
    const auto row_length = static_cast<std::size_t>(num_datavalues_per_frame_);
    try {
        // Whole frames land in the caller's buffer when it wants every column;
        // otherwise in the reader's own buffer, which only grows.
        std::span<float> frames = destination.first(rows * columns);
        // Happens when a two-channel recording is read for its first channel alone: 4 values are
        // stored per frame and 2 are wanted.
        if (columns != row_length) {
            if (frame_buffer_.size() < rows * row_length) frame_buffer_.resize(rows * row_length);
            frames = std::span<float>(frame_buffer_).first(rows * row_length);
        }
        if (prefetching())
            quarvel_lib::asyncio_file_read_into(async_file_, position, frames);
        else
            quarvel_lib::io_file_read_into(sync_file_, position, frames);
        if (columns != row_length) copy_leading_columns(frames, row_length, columns, destination);
    } catch (const std::exception& failure) {
        // Whatever standard exception arises above, a failed growth of the frame buffer included,
        // reaches the caller as a failed read.
        throw BRLXFileReadFailedException(where(std::string("read of ") + std::to_string(frame_count) +
                                                " frames failed (" + failure.what() + ")"));
    }
    // Moved only after the copy has succeeded, so a failed read can be repeated from the same
    // frame.
    file_pos_ += frame_count * bytes_per_frame_;
    return rows;
}

std::string BRLXDataFile::where(std::string_view what) const {
    return std::string(what) + " in " + file_path_ + " at byte " +
           (file_pos_ == std::numeric_limits<std::int64_t>::max() ? std::string("beyond any file")
                                                                  : std::to_string(file_pos_)) +
           " of " + std::to_string(file_size_);
}

// Clearing the handles lets the destructor call this again after an explicit close, and makes the
// next seek open the file anew.
void BRLXDataFile::close() {
    if (async_file_ != nullptr) quarvel_lib::asyncio_file_close(async_file_);
    if (sync_file_ != nullptr) quarvel_lib::io_file_close(sync_file_);
    async_file_ = nullptr;
    sync_file_ = nullptr;
}

}  // namespace brellix
