#include "radio/recorder.h"

#include <stdexcept>
#include <vector>

#include <sndfile.h>

#include "platform/atomic_file.h"

namespace brellix {
namespace {

// A WAV file written to the temporary file of `writer` (which keeps its descriptor).
SNDFILE* open_wav(AtomicFileWriter& writer, int sample_rate, int channels, int subformat) {
    SF_INFO info{};
    info.samplerate = sample_rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | subformat;
    return sf_open_fd(writer.fd(), SFM_WRITE, &info, SF_FALSE);
}

// "name.wav", then "name-2.wav", "name-3.wav", ...
std::filesystem::path numbered_path(const std::filesystem::path& path, int number) {
    if (number == 1) return path;
    return path.parent_path() / (path.stem().string() + "-" + std::to_string(number) + path.extension().string());
}

constexpr int kMostNumberedNames = 10000;

// Factor of sample k of n on a ramp from `from` to `to`, both ends included.
double ramp_factor(std::size_t k, std::size_t n, double from, double to) {
    if (n < 2) return from;
    return k + 1 == n ? to : from + (to - from) * static_cast<double>(k) / static_cast<double>(n - 1);
}

}  // namespace

Recorder::Recorder() = default;

Recorder::~Recorder() {
    try {
        close();
    } catch (const std::exception&) {
        // Nothing to tell at this point; the temporary file is gone.
    }
}

bool Recorder::start(const std::string& path, int sample_rate, int channels) {
    close();
    try {
        writer_ = std::make_unique<AtomicFileWriter>(path);
    } catch (const std::exception&) {
        return false;  // no folder, no write access
    }
    file_ = open_wav(*writer_, sample_rate, channels, SF_FORMAT_PCM_24);
    if (!file_) {
        writer_.reset();  // removes the temporary file
        return false;
    }
    wanted_path_ = path;
    channels_ = channels;
    open_flag_ = true;
    close_flag_ = false;
    return true;
}

bool Recorder::stop(bool force) {
    if (!file_) return false;
    open_flag_ = false;
    if (force) {
        close();
        close_flag_ = false;
        return true;
    }
    close_flag_ = true;
    return false;
}

bool Recorder::write(std::span<const double> left, std::optional<std::span<const double>> right) {
    if (!file_) return false;
    const std::size_t n = left.size();
    double from = 1.0, to = 1.0;
    bool closing = false;
    if (open_flag_) {
        open_flag_ = false;
        from = 0.0;
    } else if (close_flag_) {
        close_flag_ = false;
        to = 0.0;
        closing = true;
    }
    std::vector<double>& frames = frames_;  // kept from block to block
    frames.resize(n * static_cast<std::size_t>(channels_));
    for (std::size_t k = 0; k < n; ++k) {
        const double factor = ramp_factor(k, n, from, to);
        if (channels_ == 2) {
            frames[2 * k] = left[k] * factor;
            frames[2 * k + 1] = (right ? (*right)[k] : left[k]) * factor;
        } else {
            frames[k] = left[k] * factor;
        }
    }
    if (sf_writef_double(file_, frames.data(), static_cast<sf_count_t>(n)) != static_cast<sf_count_t>(n))
        throw std::runtime_error(std::string("writing the recording failed: ") + sf_strerror(file_));
    if (closing) close();
    return closing;
}

void Recorder::close() {
    if (!file_) return;
    const int result = sf_close(file_);
    file_ = nullptr;
    // Destroyed without a commit, the writer removes its temporary file.
    const std::unique_ptr<AtomicFileWriter> writer = std::move(writer_);
    if (result != 0) throw std::runtime_error(std::string("closing the recording failed: ") + sf_error_number(result));
    try {
        for (int number = 1; number <= kMostNumberedNames; ++number) {
            const std::filesystem::path candidate = numbered_path(wanted_path_, number);
            if (writer->commit_as_new(candidate)) {
                clip_path_ = candidate.string();
                return;
            }
        }
    } catch (const std::exception& failure) {
        throw std::runtime_error(std::string("closing the recording failed: ") + failure.what());
    }
    throw std::runtime_error("closing the recording failed: no free name beside " + wanted_path_.string());
}

void write_dump_file(const std::filesystem::path& path, std::span<const double> data, int sample_rate) {
    try {
        AtomicFileWriter writer(path);
        SNDFILE* file = open_wav(writer, sample_rate, 1, SF_FORMAT_DOUBLE);
        if (!file) throw std::runtime_error(sf_strerror(nullptr));
        const auto written = sf_writef_double(file, data.data(), static_cast<sf_count_t>(data.size()));
        const int closed = sf_close(file);
        if (written != static_cast<sf_count_t>(data.size()) || closed != 0) throw std::runtime_error("write failed");
        writer.commit();
    } catch (const std::exception& failure) {
        throw std::runtime_error("cannot write " + path.string() + ": " + failure.what());
    }
}

}  // namespace brellix
