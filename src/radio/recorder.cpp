#include "radio/recorder.h"

#include <stdexcept>
#include <vector>

#include <sndfile.h>

namespace brellix {
namespace {

SNDFILE* open_wav(const std::string& path, int sample_rate, int channels, int subformat) {
    SF_INFO info{};
    info.samplerate = sample_rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | subformat;
    return sf_open(path.c_str(), SFM_WRITE, &info);
}

// Factor of sample k of n on a ramp from `from` to `to`, both ends included.
double ramp_factor(std::size_t k, std::size_t n, double from, double to) {
    if (n < 2) return from;
    return k + 1 == n ? to : from + (to - from) * static_cast<double>(k) / static_cast<double>(n - 1);
}

}  // namespace

Recorder::Recorder() = default;
Recorder::~Recorder() { close(); }

bool Recorder::start(const std::string& path, int sample_rate, int channels) {
    close();
    file_ = open_wav(path, sample_rate, channels, SF_FORMAT_PCM_24);
    if (!file_) return false;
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
    if (result != 0) throw std::runtime_error(std::string("closing the recording failed: ") + sf_error_number(result));
}

void write_dump_file(const std::filesystem::path& path, std::span<const double> data, int sample_rate) {
    SNDFILE* file = open_wav(path.string(), sample_rate, 1, SF_FORMAT_DOUBLE);
    if (!file) throw std::runtime_error("cannot write " + path.string() + ": " + sf_strerror(nullptr));
    const auto written = sf_writef_double(file, data.data(), static_cast<sf_count_t>(data.size()));
    sf_close(file);
    if (written != static_cast<sf_count_t>(data.size())) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace brellix
