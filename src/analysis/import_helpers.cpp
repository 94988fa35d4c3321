/*
 * Loads the samples of a measurement and converts amplitudes to dB. Each loading route first sets
 * up the reader state, then gets a positioned reader for one chunk after another, so neighbouring
 * chunks of one recording share the open file. The reader, its path and the sample buffer live in
 * the caller's SampleLoaderState and change during a read without a lock, so two threads must not
 * load through the same state.
 */
#include "analysis/import_helpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "recording/sdr_data_file.h"

namespace brellix {

namespace {

constexpr float _smallest_normal32 = std::numeric_limits<float>::min();

// Appends the first I/Q pair of every row of a block.
void append_samples(ComplexSamples& samples, SampleBlock&& block) {
    if (block.columns == 2) {
        // The first block's buffer is taken over without copying; later blocks are appended behind
        // it.
        if (samples.iq.empty())
            samples.iq = std::move(block.values);
        else
            samples.iq.insert(samples.iq.end(), block.values.begin(), block.values.end());
        return;
    }
    // A row of one column holds no I/Q pair, so such a block adds nothing.
    if (block.columns < 2) return;
    const std::size_t rows = block.rows();
    samples.iq.reserve(samples.iq.size() + 2 * rows);
    for (std::size_t row = 0; row < rows; ++row) {
        samples.iq.push_back(block.at(row, 0));
        samples.iq.push_back(block.at(row, 1));
    }
}

// The reader of a chunk's recording: the open one, or a new one when the chunk
// names another recording. A reader lost to a failed open is made again rather
// than used empty.
SampleReader& reader_for(SampleLoaderState& work_data, const Chunk& chunk) {
    if (chunk.path != *work_data.current_filepath || !work_data.file) {
        // Stored before the open: if that throws, the path already matches on the next call, and
        // the missing reader is what forces another open.
        work_data.current_filepath = chunk.path;
        if (work_data.file) {
            work_data.file->close();
            work_data.file.reset();
        }
        work_data.file = get_data_file(chunk.path, work_data.file_format);
    }
    // Needed even when the recording was already open, since a chunk may start anywhere in it.
    work_data.file->seek(chunk.frame_pos);
    return *work_data.file;
}

// The first load sets up the reader state.
void prepare_loader(SampleLoaderState& work_data) {
    // reader_for() dereferences the path, so it must hold a value before the first chunk.
    if (!work_data.current_filepath) {
        work_data.current_filepath = std::string();
        work_data.file.reset();
    }
}

}  // namespace

ComplexSamples load_data(SampleLoaderState& work_data, const Measurement& measurement) {
    prepare_loader(work_data);
    ComplexSamples samples;
    for (const Chunk& chunk : measurement) append_samples(samples, reader_for(work_data, chunk).read(chunk.frame_count));
    return samples;
}

std::size_t measurement_frames(const Measurement& measurement) {
    std::size_t frames = 0;
    for (const Chunk& chunk : measurement) frames += static_cast<std::size_t>(std::max<std::int64_t>(chunk.frame_count, 0));
    return frames;
}

std::size_t load_samples_into(SampleLoaderState& work_data, const Measurement& measurement,
                              std::span<float> destination) {
    prepare_loader(work_data);
    std::size_t written = 0;  // floats
    for (const Chunk& chunk : measurement) {
        SampleReader& reader = reader_for(work_data, chunk);
        if (reader.read_columns(false) == 2) {
            // read_into() counts frames while `written` counts floats, hence the factor 2.
            written += 2 * reader.read_into(destination.subspan(written), chunk.frame_count);
            continue;
        }
        // Rows of both channels: the first pair of each.
        ComplexSamples part;
        append_samples(part, reader.read(chunk.frame_count));
        if (destination.size() - written < part.iq.size()) throw std::invalid_argument("sample buffer too small");
        std::copy(part.iq.begin(), part.iq.end(), destination.begin() + static_cast<std::ptrdiff_t>(written));
        written += part.iq.size();
    }
    return written / 2;
}

std::span<const std::complex<float>> load_samples(SampleLoaderState& work_data, const Measurement& measurement) {
    std::vector<float>& buffer = work_data.sample_buffer;
    const std::size_t frames = measurement_frames(measurement);
    // The buffer grows but never shrinks, so the returned span is cut to the samples read and
    // leaves out older values behind them.
    if (buffer.size() < 2 * frames) buffer.resize(2 * frames);
    const std::size_t samples = load_samples_into(work_data, measurement, buffer);
    return {reinterpret_cast<const std::complex<float>*>(buffer.data()), samples};
}

std::vector<double> numpy_array_to_dbm(const std::vector<double>& values) {
    std::vector<double> levels(values.size());
    const double floor = _smallest_normal32;
    // Zero and negative amplitudes become the floor before the logarithm; a NaN stays NaN.
    for (std::size_t i = 0; i < values.size(); ++i) levels[i] = 20.0 * std::log10(std::max(values[i], floor));
    return levels;
}

double value_to_dbm(double value) {
    // A NaN fails this test and gets the floor level, unlike in the array version.
    if (value > 0) return 20.0 * std::log10(value);
    return 20.0 * std::log10(static_cast<double>(_smallest_normal32));
}

double get_smallest_normal32() { return _smallest_normal32; }

}  // namespace brellix
