#pragma once
// Sample readers of recordings: the factory, the reader exceptions and the reader
// of every format read through the native library.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "recording/sample_reader.h"

struct SyncFileHandle;
struct AsyncFileHandle;

namespace brellix {

class SdrWavHeader;

// Failures of the sample readers: the type says what failed, the text of the
// readers' own failures names the recording and the byte position, so a crash
// report tells the user which file.
class BRLXReaderException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class BRLXFileOpenFailedException : public BRLXReaderException {
public:
    BRLXFileOpenFailedException() : BRLXReaderException("cannot open the recording") {}
    using BRLXReaderException::BRLXReaderException;
};
class BRLXSeekBeyondFileEndException : public BRLXReaderException {
public:
    BRLXSeekBeyondFileEndException() : BRLXReaderException("seek outside the samples") {}
    using BRLXReaderException::BRLXReaderException;
};
class BRLXReadBeyondFileEndException : public BRLXReaderException {
public:
    BRLXReadBeyondFileEndException() : BRLXReaderException("read beyond the end") {}
    using BRLXReaderException::BRLXReaderException;
};
class BRLXFileNotOpenException : public BRLXReaderException {
public:
    BRLXFileNotOpenException() : BRLXReaderException("read before the recording was opened") {}
    using BRLXReaderException::BRLXReaderException;
};
class BRLXFileReadFailedException : public BRLXReaderException {
public:
    BRLXFileReadFailedException() : BRLXReaderException("read failed") {}
    using BRLXReaderException::BRLXReaderException;
};

// A reader for the recording at `file_path` whose format text is `file_format`
// (SdrWavHeader::format); a prefetch count above 0 (frames) selects the
// prefetching reader where the format has one.
std::unique_ptr<SampleReader> get_data_file(const std::string& file_path,
                                            const std::string& file_format,
                                            std::optional<std::int64_t> prefetch_sample_count = std::nullopt);

// Where and how a recording stores its frames, as its header tells.
struct SampleLayout {
    std::int64_t frames = 0;
    std::int64_t data_start_pos = 0;
    int bytes_per_datavalue = 0;
    int num_iq_channels = 1;
    std::int64_t file_size = 0;  // the whole file, trailing bytes included
    std::string subtype;         // libsndfile's name of the value encoding
};

// The layout of a parsed header; throws SdrWavHeaderError when the header lacks
// any part of it or names no I/Q channel.
SampleLayout sample_layout(const SdrWavHeader& header);

// Reads frames through the native readers: synchronous, or prefetching when the
// prefetch count is above 0. Opens the file at the first seek.
class BRLXDataFile : public SampleReader {
public:
    // Reads the recording header (its errors pass through unchanged).
    BRLXDataFile(const std::string& file_path, std::int64_t prefetch_frame_count);
    BRLXDataFile(const std::string& file_path, std::int64_t prefetch_frame_count, const SampleLayout& layout);
    ~BRLXDataFile() override;
    BRLXDataFile(const BRLXDataFile&) = delete;
    BRLXDataFile& operator=(const BRLXDataFile&) = delete;

    std::int64_t frames() const override { return frames_; }
    // Throws BRLXSeekBeyondFileEndException (the position is kept all the same) or
    // BRLXFileOpenFailedException.
    void seek(std::int64_t frame_pos) override;
    // Throws BRLXFileNotOpenException, BRLXReadBeyondFileEndException or
    // BRLXFileReadFailedException; the position then stays where it was.
    SampleBlock read(std::int64_t frame_count, bool read_dual_channel = false) override;
    std::size_t read_into(std::span<float> destination, std::int64_t frame_count,
                          bool read_dual_channel = false) override;
    std::size_t read_columns(bool read_dual_channel) const override {
        return num_iq_channels_ >= 2 && read_dual_channel ? 4 : 2;
    }
    void close() override;

    std::int64_t data_start_pos() const { return data_start_pos_; }
    int bytes_per_datavalue() const { return bytes_per_datavalue_; }
    int num_iq_channels() const { return num_iq_channels_; }
    int num_datavalues_per_frame() const { return num_datavalues_per_frame_; }
    std::int64_t bytes_per_frame() const { return bytes_per_frame_; }
    std::int64_t prefetch_frame_count() const { return prefetch_frame_count_; }
    std::int64_t file_pos() const { return file_pos_; }  // byte position of the next read
    std::int64_t file_size() const { return file_size_; }
    const std::string& file_path() const { return file_path_; }
    int value_type() const { return value_type_; }
    bool file_is_open() const { return sync_file_ != nullptr || async_file_ != nullptr; }

private:
    bool prefetching() const { return prefetch_frame_count_ > 0; }
    // Throws what a read of `frame_count` frames from here would throw first.
    void check_read(std::int64_t frame_count) const;
    // "<what> in <file> at byte <position> of <size>".
    std::string where(std::string_view what) const;

    std::int64_t frames_;
    std::int64_t data_start_pos_;
    int bytes_per_datavalue_;
    int num_iq_channels_;
    int num_datavalues_per_frame_;
    std::int64_t bytes_per_frame_;
    std::int64_t prefetch_frame_count_;
    std::int64_t file_pos_ = 0;
    std::int64_t file_size_;
    std::string file_path_;
    int value_type_;
    SyncFileHandle* sync_file_ = nullptr;
    AsyncFileHandle* async_file_ = nullptr;
    // Whole frames of a recording with more channels than are read, kept between reads.
    std::vector<float> frame_buffer_;
};

}  // namespace brellix
