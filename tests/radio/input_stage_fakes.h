/*
 * Lets the input stage run without files: a store maps paths to sample vectors, and the services
 * it hands out open a reader on the stored recording. Each reader keeps its own position and
 * shares the constant samples, so several can read one recording independently.
 */
#pragma once
// In-memory recordings for the input stage: readers that keep the real readers'
// refusals (a seek at or beyond the end, a read past it) and the stage's services
// around them.

#include <complex>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "radio/radio_input_stage.h"
#include "recording/sdr_data_file.h"

namespace brellix::test {

// Values lie interleaved, row after row. The division drops an incomplete last row: 10 floats in 4
// columns count as 2 frames.
struct FakeRecording {
    std::vector<float> values;  // rows of 2 or 4 floats
    std::size_t columns = 2;
    std::int64_t frames() const { return static_cast<std::int64_t>(values.size() / columns); }
};

class FakeReader : public SampleReader {
public:
    explicit FakeReader(std::shared_ptr<const FakeRecording> recording) : recording_(std::move(recording)) {}
    std::int64_t frames() const override { return recording_->frames(); }
    void seek(std::int64_t frame_pos) override {
        // A position equal to frames() is refused too, and the old position stays.
        if (frame_pos >= recording_->frames()) throw BRLXSeekBeyondFileEndException();
        position_ = frame_pos;
    }
    SampleBlock read(std::int64_t frame_count, bool read_dual_channel) override {
        // Reading up to exactly the last frame is allowed. The check comes before the copy, so a
        // refused read returns no part of the block and leaves the position as it was.
        if (position_ + frame_count > recording_->frames()) throw BRLXReadBeyondFileEndException();
        const std::size_t columns = recording_->columns;
        SampleBlock block;
        // Without dual-channel reading only the first two columns of each row are copied; the row
        // stride stays that of the recording.
        block.columns = read_dual_channel ? columns : 2;
        for (std::int64_t row = position_; row < position_ + frame_count; ++row)
            for (std::size_t c = 0; c < block.columns; ++c)
                block.values.push_back(recording_->values[static_cast<std::size_t>(row) * columns + c]);
        position_ += frame_count;
        return block;
    }
    std::size_t read_columns(bool read_dual_channel) const override {
        return read_dual_channel ? recording_->columns : 2;
    }
    void close() override { closed_ = true; }

private:
    std::shared_ptr<const FakeRecording> recording_;
    std::int64_t position_ = 0;
    bool closed_ = false;
};

// Recordings by path; counts the readers opened.
struct FakeRecordingStore {
    std::map<std::string, std::shared_ptr<const FakeRecording>> recordings;
    int readers_opened = 0;

    void add(const std::string& path, FakeRecording recording) {
        recordings[path] = std::make_shared<const FakeRecording>(std::move(recording));
    }

    // The lambdas hold a pointer to this store, so it must stay in place and outlive the services.
    InputStageServices services() {
        InputStageServices services;
        services.open_reader = [this](const std::string& path, const std::string&, std::int64_t) {
            ++readers_opened;
            // An unknown path makes at() throw std::out_of_range, after the open has been counted.
            return std::unique_ptr<SampleReader>(std::make_unique<FakeReader>(recordings.at(path)));
        };
        services.file_exists = [this](const std::string& path) { return recordings.count(path) > 0; };
        // Returns at once, so waits in the stage cost the test no time.
        services.sleep = [](std::chrono::milliseconds) {};
        return services;
    }
};

// One-channel frames x[k].
inline FakeRecording single_channel(const std::vector<std::complex<float>>& samples) {
    // Keeps the default of 2 columns, which the real and imaginary parts pushed below must match.
    FakeRecording recording;
    for (const auto& s : samples) {
        recording.values.push_back(s.real());
        recording.values.push_back(s.imag());
    }
    return recording;
}

}  // namespace brellix::test
