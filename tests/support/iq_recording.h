#pragma once
// A generated I/Q recording for the receiver: a WAV file with an SDR Console
// header (centre frequency, start, rate) whose two channels are the real and
// imaginary part of a baseband signal, and the file-list entry that plays it.
// Header-only: users link brellix_recording and brellix_model themselves.

#include <complex>
#include <filesystem>
#include <functional>
#include <string>

#include "model/data_container.h"
#include "recording/sdr_wav_header.h"
#include "support/recording_writers.h"

namespace brellix::test {

// The signal relative to the centre frequency, at t seconds from the start.
using Baseband = std::function<std::complex<double>(double t)>;

inline FileInfo write_iq_recording(const std::filesystem::path& path, std::int64_t rate, std::int64_t frames,
                                   std::int64_t centre_hz, UtcTime start, const Baseband& signal,
                                   std::string subtype = "FLOAT") {
    WavSpec spec;
    spec.sampling_rate_hz = rate;
    spec.subtype = std::move(subtype);
    spec.frames = frames;
    spec.chunks = {vendor_chunk(WavVendor::sdr_console, centre_hz, start, rate)};
    spec.sample = [&signal, rate](std::int64_t frame, int channel) {
        const auto s = signal(static_cast<double>(frame) / static_cast<double>(rate));
        return channel == 0 ? s.real() : s.imag();
    };
    write_wav(path, spec);
    FileInfo info;
    info.path = path.string();
    info.name = path.filename().string();
    info.frames = frames;
    info.date = start;
    info.file_format = SdrWavHeader(path.string()).format.value_or("");
    info.accessible = true;
    return info;
}

}  // namespace brellix::test
