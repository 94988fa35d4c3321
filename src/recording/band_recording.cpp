/*
 * Synthesises I/Q sample files from a list of carriers and writes them as WAV.
 * write_band_recording builds the whole header first, flattens carriers and sidebands into one
 * list of rotating phasors, then sums them with table noise and writes the samples block by block.
 * Phase and noise both depend on the frame number within the longer signal, so
 * write_band_recording_parts can cut one signal into several files by changing only start, length
 * and first frame. write_demo_recordings feeds a fixed set of carriers through that same path.
 */
#include "recording/band_recording.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <complex>
#include <fstream>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>

namespace brellix {

namespace {

// Phasors are seeded afresh for each block, so this also limits how many multiplications their
// rounding error can build up over. One block is 65536 frames of 4 bytes, 256 KiB.
constexpr std::int64_t kBlockFrames = 1 << 16;
// Noise repeats after this many frames; plenty for any spectrum the import takes.
constexpr std::size_t kNoiseFrames = std::size_t{1} << 20;

// The seed is fixed, so repeated runs with the same standard library give the same samples. An rms
// of 0 or less returns the zeroed table early, because a normal distribution needs a deviation
// above 0.
std::vector<std::complex<float>> noise_table(double rms) {
    std::vector<std::complex<float>> table(kNoiseFrames);
    if (rms <= 0) return table;
    std::mt19937_64 random(12345);
    std::normal_distribution<float> normal(0.0f, static_cast<float>(rms));
    for (auto& value : table) value = {normal(random), normal(random)};
    return table;
}

// Low byte first: 0x1234 becomes the bytes 34 12. The bytes are built as characters, so the result
// does not depend on the host's byte order.
std::string le16(std::uint16_t value) {
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}
std::string le32(std::uint32_t value) { return le16(value & 0xFFFF) + le16(static_cast<std::uint16_t>(value >> 16)); }

// The chunk in which SDR Console keeps centre frequency, rate and start (UTF-16 XML).
std::string sdr_console_chunk(const BandRecording& spec) {
    const CivilTime c = civil_from_utc(spec.start);
    const auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    const std::string utc = two(static_cast<int>(c.day)) + "-" + two(static_cast<int>(c.month)) + "-" +
                            std::to_string(c.year) + " " + two(c.hour) + ":" + two(c.minute) + ":" + two(c.second);
    const std::string xml = "<?xml version=\"1.0\"?>\r\n<SDR-XML-Root xml:lang=\"EN\" Description=\"Saved recording "
                            "data\"><Definition CurrentTimeUTC=\"" + utc + "\" RadioCenterFreq=\"" +
                            std::to_string(spec.center_frequency_hz) + "\" SampleRate=\"" +
                            std::to_string(spec.sampling_rate_hz) + "\" UTC=\"" + utc +
                            "\" BitsPerSample=\"16\"></Definition></SDR-XML-Root>";
    std::string body;
    // The text is pure ASCII, so a zero byte after each character gives valid UTF-16LE. A
    // character outside ASCII would need a real conversion here.
    for (const char ch : xml) {
        body += ch;
        body += '\0';
    }
    // The body has two bytes per character, so its size is even and the chunk needs no RIFF
    // padding byte.
    return "auxi" + le32(static_cast<std::uint32_t>(body.size())) + body;
}

// RIFF header, "fmt " (16-bit PCM, two channels), the SDR Console chunk and the
// head of "data".
std::string wav_head(const BandRecording& spec) {
    const std::uint32_t rate = static_cast<std::uint32_t>(spec.sampling_rate_hz);
    const std::string fmt = "fmt " + le32(16) + le16(1) + le16(2) + le32(rate) + le32(rate * 4) + le16(4) + le16(16);
    const std::string middle = fmt + sdr_console_chunk(spec);
    const std::int64_t sample_bytes = spec.frames * 4;
    // 12 bytes are the RIFF id, size and "WAVE"; 8 more are the id and size of "data". The RIFF
    // size field leaves out its own first 8 bytes, hence the subtraction below.
    const std::int64_t file_size = 12 + static_cast<std::int64_t>(middle.size()) + 8 + sample_bytes;
    return "RIFF" + le32(static_cast<std::uint32_t>(file_size - 8)) + "WAVE" + middle + "data" +
           le32(static_cast<std::uint32_t>(sample_bytes));
}

// Full scale is 32768 steps, so 0.5 gives 16384 and 1.0 is clamped to 32767. The clamp has to come
// before the cast, since converting a double outside the 16-bit range is undefined.
std::int16_t quantised(double value) {
    const double scaled = std::nearbyint(value * 32768.0);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

}  // namespace

// The opposite phases make the quadrature parts of the two sidebands cancel, so their sum only
// scales the carrier. With depth 0.5 each sideband has 0.25 of the carrier and the envelope swings
// between 0.5 and 1.5.
std::vector<BandSideband> am_tone(double tone_hz, double depth, double phase) {
    return {{tone_hz, depth / 2.0, phase}, {-tone_hz, depth / 2.0, -phase}};
}

std::int64_t write_band_recording(const std::filesystem::path& path, const BandRecording& spec) {
    const std::string head = wav_head(spec);

    // Each carrier and each of its sidebands as a rotating phasor, exact at the
    // start of every block.
    struct Component {
        double frequency_hz;
        double amplitude;
        double phase;
    };
    // Sidebands become absolute here: a 930 kHz carrier of amplitude 0.1 with a 400 Hz tone of
    // depth 0.5 yields 0.1 at 930 kHz and 0.025 at 930.4 and 929.6 kHz. After this, carriers and
    // sidebands are treated alike.
    std::vector<Component> components;
    for (const BandCarrier& carrier : spec.carriers) {
        components.push_back({carrier.frequency_hz, carrier.amplitude, carrier.phase});
        for (const BandSideband& sideband : carrier.sidebands)
            components.push_back({carrier.frequency_hz + sideband.offset_hz,
                                  carrier.amplitude * sideband.relative_amplitude, carrier.phase + sideband.phase});
    }
    const std::size_t n = components.size();
    std::vector<double> cycles_per_frame(n);
    // The clock error scales the radio frequency before the centre is subtracted, so it shifts
    // high carriers more than low ones. Without error, 930 kHz around 1 MHz at 192000 Hz is -70000
    // / 192000, about -0.365 turns per frame; below the centre the phasor turns backwards.
    for (std::size_t c = 0; c < n; ++c)
        cycles_per_frame[c] = (components[c].frequency_hz * (1.0 + spec.clock_error) -
                               static_cast<double>(spec.center_frequency_hz)) /
                              static_cast<double>(spec.sampling_rate_hz);
    const std::vector<std::complex<float>> noise = noise_table(spec.noise_rms);

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot open " + path.string());
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
    std::vector<std::int16_t> block;
    std::vector<double> re(n), im(n), step_re(n), step_im(n);
    // The last block may be shorter, and with 0 frames only the header is written.
    for (std::int64_t done = 0; done < spec.frames; done += kBlockFrames) {
        const std::int64_t count = std::min(kBlockFrames, spec.frames - done);
        const std::int64_t frame0 = spec.first_frame + done;
        for (std::size_t c = 0; c < n; ++c) {
            // Phase from the frame number, reduced to one turn first to keep precision.
            const double turns = std::fmod(cycles_per_frame[c] * static_cast<double>(frame0), 1.0);
            const double phase = 2 * std::numbers::pi * turns + components[c].phase;
            re[c] = components[c].amplitude * std::cos(phase);
            im[c] = components[c].amplitude * std::sin(phase);
            // Multiplying by this unit phasor advances a component by one frame, which spares a
            // sine and cosine per sample in the inner loop.
            step_re[c] = std::cos(2 * std::numbers::pi * cycles_per_frame[c]);
            step_im[c] = std::sin(2 * std::numbers::pi * cycles_per_frame[c]);
        }
        block.resize(static_cast<std::size_t>(2 * count));
        for (std::int64_t i = 0; i < count; ++i) {
            // Indexed by the frame number of the whole signal, not of the file, so adjoining parts
            // also continue the noise sequence.
            const std::complex<float> z = noise[static_cast<std::size_t>(frame0 + i) % kNoiseFrames];
            double sum_re = z.real();
            double sum_im = z.imag();
            for (std::size_t c = 0; c < n; ++c) {
                sum_re += re[c];
                sum_im += im[c];
                // Complex multiplication by the step. The new real part is held back because the
                // imaginary part on the next line still needs the old one.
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
    // The header ends with the "data" chunk's size field, so its length is the offset of the first
    // sample.
    return static_cast<std::int64_t>(head.size());
}

void write_band_recording_parts(const std::filesystem::path& folder, BandRecording signal,
                                std::span<const BandRecordingPart> parts) {
    // signal.start is overwritten for each part, so the origin is kept apart; otherwise the
    // offsets would add up from part to part.
    const UtcTime origin = signal.start;
    for (const BandRecordingPart& part : parts) {
        signal.start = origin + std::chrono::seconds(part.start_second);
        signal.frames = signal.sampling_rate_hz * part.seconds;
        // For the second demo part this is 192000 · 90 = 17280000, the frame right after the last
        // one of the first part.
        signal.first_frame = signal.sampling_rate_hz * part.start_second;
        write_band_recording(folder / part.file_name, signal);
    }
}

double band_carrier_level_db(double amplitude, std::int64_t fft_frames) {
    // The symmetric Blackman window sums to 0.42 · (N − 1).
    const double n = static_cast<double>(fft_frames);
    // For long transforms (N − 1) / N is close to 1, so the level is about 20·log10(0.84 ·
    // amplitude): amplitude 0.1 gives roughly -21.5 dB. The amplitude must be above 0 for a finite
    // result.
    return 20.0 * std::log10(amplitude * 0.42 * (n - 1) * 2.0 / n);
}

std::vector<BandCarrier> demo_carriers() {
    // kHz, amplitude, tone (Hz) and modulation depth.
    const double carriers[][4] = {{930, 0.1, 400, 0.5},     {1000, 0.02, 1300, 0.7}, {1060, 0.004, 700, 0.4},
                                  {1080, 0.0008, 1500, 0.8}, {954, 0.05, 0, 0.6},     {1053, 0.01, 800, 0.3}};
    std::vector<BandCarrier> result;
    for (std::size_t i = 0; i < std::size(carriers); ++i) {
        const auto [khz, amplitude, tone_hz, depth] = std::to_array(carriers[i]);
        BandCarrier carrier{khz * 1000, amplitude, 0.9 * static_cast<double>(i), {}};
        // A tone of 0 marks the row with independent sidebands, here 954 kHz; am_tone would put
        // both of its sidebands on the carrier itself.
        if (tone_hz > 0) {
            carrier.sidebands = am_tone(tone_hz, depth, 0.4 * static_cast<double>(i));
        } else {
            // Independent sidebands: 600 Hz above the carrier, 1200 Hz below it
            // (USB and LSB play different tones, AM both), each as strong as one
            // sideband of an AM tone of that depth.
            carrier.sidebands = {{600.0, depth / 2.0, 0.0}, {-1200.0, depth / 2.0, 1.0}};
        }
        result.push_back(std::move(carrier));
    }
    return result;
}

void write_demo_recordings(const std::filesystem::path& folder) {
    BandRecording signal;
    signal.sampling_rate_hz = kDemoSamplingRateHz;
    signal.center_frequency_hz = kDemoCenterFrequencyHz;
    // About one 16-bit step, as 3e-5 · 32768 is 0.98.
    signal.noise_rms = 3e-5;
    signal.carriers = demo_carriers();
    signal.start = utc_time(2024, 1, 15, 22, 0, 0);
    const BandRecordingPart parts[] = {{"demo_band_1.wav", 0, 90}, {"demo_band_2.wav", 90, 90}};
    write_band_recording_parts(folder, signal, parts);
}

}  // namespace brellix
