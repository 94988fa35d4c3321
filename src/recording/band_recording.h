#pragma once
// Recordings of a synthetic band for the demo import, the tests and the
// benchmarks: carriers at known frequencies and amplitudes plus noise, written as
// 16-bit I/Q WAV files with an SDR Console chunk that gives centre frequency and
// start time. Samples are made block by block, so recordings of gigabytes cost
// little memory.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/utc_time.h"

namespace brellix {

// A sideband component of a carrier: `offset_hz` from it (negative: below),
// `relative_amplitude` × the carrier's amplitude, `phase` radians against the
// carrier's phase. The carrier's own level is left as it is.
struct BandSideband {
    double offset_hz = 0.0;
    double relative_amplitude = 0.0;
    double phase = 0.0;
};

struct BandCarrier {
    BandCarrier() = default;
    BandCarrier(double frequency, double amplitude_fs, double phase_radians = 0.0,
                std::vector<BandSideband> components = {})
        : frequency_hz(frequency), amplitude(amplitude_fs), phase(phase_radians), sidebands(std::move(components)) {}

    double frequency_hz = 0.0;  // nominal frequency of the carrier
    double amplitude = 0.0;     // full scale 1.0
    double phase = 0.0;         // radians at frame 0 of the signal
    std::vector<BandSideband> sidebands;  // none: an unmodulated carrier
};

// Amplitude modulation by a steady tone, 1 + depth·cos(2π·tone·t + phase): the two
// sidebands ±tone_hz at depth/2.
std::vector<BandSideband> am_tone(double tone_hz, double depth, double phase = 0.0);

struct BandRecording {
    std::int64_t sampling_rate_hz = 0;
    std::int64_t center_frequency_hz = 0;
    UtcTime start{};  // whole seconds (the chunk keeps no fraction)
    std::int64_t frames = 0;
    std::vector<BandCarrier> carriers;
    // The recorder's clock error: a carrier of nominal frequency f appears at
    // f · (1 + clock_error).
    double clock_error = 0.0;
    double noise_rms = 0.0;  // per component, full scale 1.0
    // Frame number of the first frame within a longer signal, so that recordings
    // that follow each other continue the carriers' phases.
    std::int64_t first_frame = 0;
};

// Writes the recording (replacing a file of that name); returns the offset of the
// first sample byte. Throws std::runtime_error when the file cannot be written.
std::int64_t write_band_recording(const std::filesystem::path& path, const BandRecording& spec);

// One recording cut from a longer signal: `seconds` s from `start_second` s after
// the signal's start.
struct BandRecordingPart {
    std::string file_name;
    std::int64_t start_second = 0;
    std::int64_t seconds = 0;
};

// Writes the parts of one signal into `folder`: `signal` gives everything but each
// part's start, length and first frame (its `start` is the signal's), so parts
// that follow each other continue the carriers' phases across their gaps.
void write_band_recording_parts(const std::filesystem::path& folder, BandRecording signal,
                                std::span<const BandRecordingPart> parts);

// The level the analysis gives for a carrier of this amplitude exactly on an FFT bin
// of a Blackman window of fft_frames points: 20·log10(amplitude · Σw · 2 / N).
double band_carrier_level_db(double amplitude, std::int64_t fft_frames);

// The demo recording set: two parts of 90 s of 16-bit I/Q at 192 kHz around 1 MHz,
// one after the other from 2024-01-15 22:00:00 UTC, with medium-wave carriers at
// known levels (four on the 10 kHz raster, two only on the 9 kHz raster). Each
// carrier is modulated by a steady tone of its own (30 to 80 %), so that a click
// on it plays something recognisable; one has different tones in its two
// sidebands. The tones lie far outside the bins that measure a carrier's level.
inline constexpr std::int64_t kDemoSamplingRateHz = 192000;
inline constexpr std::int64_t kDemoCenterFrequencyHz = 1000000;
std::vector<BandCarrier> demo_carriers();
// Writes demo_band_1.wav and demo_band_2.wav into `folder` (which must exist).
void write_demo_recordings(const std::filesystem::path& folder);

}  // namespace brellix
