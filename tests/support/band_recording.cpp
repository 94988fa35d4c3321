#include "support/band_recording.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <numbers>
#include <random>
#include <stdexcept>

namespace brellix::test {

namespace {

// Rounding errors of the rotating phasors grow for at most 65536 frames, because each block
// computes them afresh.
constexpr std::int64_t kBlockFrames = 1 << 16;
// Noise repeats after this many frames; plenty for any spectrum the import takes.
constexpr std::size_t kNoiseFrames = std::size_t{1} << 20;

std::vector<std::complex<float>> noise_table(double rms) {
    std::vector<std::complex<float>> table(kNoiseFrames);
    // Without noise the table still has its full length, all zeros, since the sample loop indexes
    // it for every frame.
    if (rms <= 0) return table;
    std::mt19937_64 random(12345);
    std::normal_distribution<float> normal(0.0f, static_cast<float>(rms));
    // Real and imaginary parts each get the full rms. The braces fix the order of the two draws,
    // and the constant seed makes every run draw the same sequence.
    for (auto& value : table) value = {normal(random), normal(random)};
    return table;
}

std::int16_t quantised(double value) {
    // 0.5 becomes 16384, while 1.0 gives 32768 and is limited to 32767. The limit has to come
    // before the cast, as converting an out-of-range double is undefined.
    const double scaled = std::nearbyint(value * 32768.0);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

}  // namespace

WrittenWav write_band_recording(const std::filesystem::path& path, const BandRecording& spec) {
    WavSpec wav;
    wav.sampling_rate_hz = spec.sampling_rate_hz;
    wav.channels = 2;
    wav.subtype = "PCM_16";
    wav.frames = spec.frames;
    wav.sparse_samples = true;
    wav.chunks = {sdr_console_auxi(spec.center_frequency_hz, spec.sampling_rate_hz, spec.start)};
    const WrittenWav written = write_wav(path, wav);

    // Each carrier as a rotating phasor, exact at the start of every block.
    const std::size_t n = spec.carriers.size();
    // Turns per frame relative to the centre: 1.5 MHz with a centre of 1 MHz and a rate of 2 MHz
    // gives 0.25; carriers below the centre turn backwards. The clock error scales the carrier but
    // not the centre, so an error of 1e-6 moves a 1 MHz carrier by 1 Hz.
    std::vector<double> cycles_per_frame(n);
    for (std::size_t c = 0; c < n; ++c)
        cycles_per_frame[c] = (spec.carriers[c].frequency_hz * (1.0 + spec.clock_error) -
                               static_cast<double>(spec.center_frequency_hz)) /
                              static_cast<double>(spec.sampling_rate_hz);
    const std::vector<std::complex<float>> noise = noise_table(spec.noise_rms);

    // Opening for reading as well as writing keeps the existing header; output mode alone would
    // truncate the file.
    std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!out) throw std::runtime_error("cannot open " + path.string());
    out.seekp(written.data_start_pos);
    std::vector<std::int16_t> block;
    std::vector<double> re(n), im(n), step_re(n), step_im(n);
    for (std::int64_t done = 0; done < spec.frames; done += kBlockFrames) {
        const std::int64_t count = std::min(kBlockFrames, spec.frames - done);
        const std::int64_t frame0 = spec.first_frame + done;
        for (std::size_t c = 0; c < n; ++c) {
            // Phase from the frame number, reduced to one turn first to keep precision.
            const double turns = std::fmod(cycles_per_frame[c] * static_cast<double>(frame0), 1.0);
            const double phase = 2 * std::numbers::pi * turns + spec.carriers[c].phase;
            re[c] = spec.carriers[c].amplitude * std::cos(phase);
            im[c] = spec.carriers[c].amplitude * std::sin(phase);
            step_re[c] = std::cos(2 * std::numbers::pi * cycles_per_frame[c]);
            step_im[c] = std::sin(2 * std::numbers::pi * cycles_per_frame[c]);
        }
        block.resize(static_cast<std::size_t>(2 * count));
        for (std::int64_t i = 0; i < count; ++i) {
            const std::complex<float> z = noise[static_cast<std::size_t>(frame0 + i) % kNoiseFrames];
            double sum_re = z.real();
            double sum_im = z.imag();
            for (std::size_t c = 0; c < n; ++c) {
                sum_re += re[c];
                sum_im += im[c];
                // One complex multiplication turns the phasor by a frame. The new real part waits
                // in next_re because the imaginary part still needs the old one.
                const double next_re = re[c] * step_re[c] - im[c] * step_im[c];
                im[c] = re[c] * step_im[c] + im[c] * step_re[c];
                re[c] = next_re;
            }
            block[static_cast<std::size_t>(2 * i)] = quantised(sum_re);
            block[static_cast<std::size_t>(2 * i + 1)] = quantised(sum_im);
        }
        // Little-endian hosts only, as every machine the program runs on.
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 2));
    }
    if (!out) throw std::runtime_error("cannot write " + path.string());
    return written;
}

double band_carrier_level_db(double amplitude, std::int64_t fft_frames) {
    // The symmetric Blackman window sums to 0.42 · (N − 1).
    const double n = static_cast<double>(fft_frames);
    // Amplitude 0.1 with 1000 frames gives 0.1 * 0.42 * 999 * 2 / 1000 = 0.0839, or about -21.5
    // dB.
    return 20.0 * std::log10(amplitude * 0.42 * (n - 1) * 2.0 / n);
}

}  // namespace brellix::test
