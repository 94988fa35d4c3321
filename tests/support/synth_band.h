#pragma once
// A band of stations computed frame by frame instead of read from a file: AM and
// FM carriers, white noise and an optional exact frequency shift of the whole
// band, served to the receiver's input stage through the sample-reader
// interface. Any frame can be asked for at any time (seeks, re-reads), and the
// same frame always has the same value. Header-only: users link brellix_radio.
//
// Carriers run on double-precision phasors restarted from an exact angle every
// few thousand frames, so the band is exact to about 1e-12 however long it is.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <numbers>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/data_container.h"
#include "radio/radio_input_stage.h"
#include "recording/sdr_data_file.h"

namespace brellix::test {

struct SynthStation {
    double offset_hz = 0.0;  // from the recording's centre
    double carrier = 0.0;    // amplitude, full scale 1
    double am_depth = 0.0;   // AM: 1 + depth·cos(2π·tone·t)
    double fm_deviation_hz = 0.0;  // FM: phase + deviation/tone·sin(2π·tone·t)
    double tone_hz = 1000.0;
};

struct SynthBand {
    std::int64_t rate = 2000000;
    std::int64_t frames = 0;
    std::vector<SynthStation> stations;
    double noise_rms = 0.0;  // of the complex noise, per frame
    std::uint64_t seed = 1;
    // The whole band is multiplied by exp(−j·2π·shift·t) exactly (double precision).
    double shift_hz = 0.0;

    // Frames first … first + out.size() − 1.
    void render(std::int64_t first, std::span<std::complex<float>> out) const {
        constexpr std::size_t chunk = 4096;
        thread_local std::vector<std::complex<double>> sum(chunk);
        for (std::size_t done = 0; done < out.size(); done += chunk) {
            const std::size_t n = std::min(chunk, out.size() - done);
            const std::int64_t k0 = first + static_cast<std::int64_t>(done);
            std::fill_n(sum.begin(), n, std::complex<double>(0.0));
            for (const SynthStation& s : stations) add_station(s, k0, std::span(sum).first(n));
            if (noise_rms > 0.0)
                for (std::size_t i = 0; i < n; ++i) sum[i] += noise(k0 + static_cast<std::int64_t>(i));
            if (shift_hz != 0.0) {
                std::complex<double> rotation = phasor(-shift_hz, k0);
                const std::complex<double> step = phasor(-shift_hz, 1);
                for (std::size_t i = 0; i < n; ++i, rotation *= step) sum[i] *= rotation;
            }
            for (std::size_t i = 0; i < n; ++i) out[done + i] = std::complex<float>(sum[i]);
        }
    }

    FileInfo entry(const std::string& path, UtcTime date) const {
        FileInfo info;
        info.path = path;
        info.name = path;
        info.frames = frames;
        info.date = date;
        info.file_format = "WAV";
        info.accessible = true;
        return info;
    }

private:
    // exp(j·2π·f·k/rate) from the exact angle: f·k is reduced by the rate first.
    std::complex<double> phasor(double frequency_hz, std::int64_t k) const {
        const double cycles = std::fmod(frequency_hz * static_cast<double>(k), static_cast<double>(rate));
        return std::polar(1.0, 2.0 * std::numbers::pi * cycles / static_cast<double>(rate));
    }

    void add_station(const SynthStation& s, std::int64_t k0, std::span<std::complex<double>> sum) const {
        std::complex<double> carrier = s.carrier * phasor(s.offset_hz, k0);
        const std::complex<double> step = phasor(s.offset_hz, 1);
        std::complex<double> tone = phasor(s.tone_hz, k0);
        const std::complex<double> tone_step = phasor(s.tone_hz, 1);
        const double index = s.fm_deviation_hz / s.tone_hz;
        for (std::size_t i = 0; i < sum.size(); ++i, carrier *= step, tone *= tone_step) {
            std::complex<double> v = carrier * (1.0 + s.am_depth * tone.real());
            if (index != 0.0) v *= std::polar(1.0, index * tone.imag());
            sum[i] += v;
        }
    }

    // White complex noise from a counter-based generator: each of I and Q is the
    // sum of four uniform values (close enough to normal for a noise floor).
    std::complex<double> noise(std::int64_t k) const {
        auto mix = [](std::uint64_t x) {
            x += 0x9e3779b97f4a7c15ull;
            x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
            x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
            return x ^ (x >> 31);
        };
        const std::uint64_t h = mix(seed * 0x100000001b3ull ^ static_cast<std::uint64_t>(k));
        const auto sum4 = [](std::uint64_t bits) {
            double s = 0.0;
            for (int i = 0; i < 4; ++i, bits >>= 16) s += static_cast<double>(bits & 0xffff) / 65536.0;
            return s - 2.0;  // variance 4/12
        };
        // Each part has variance 1/2 of noise_rms².
        const double scale = noise_rms * std::sqrt(0.5 * 3.0);
        return {sum4(h) * scale, sum4(mix(h)) * scale};
    }
};

// The input stage's reader of a SynthBand; refuses what the file readers refuse.
class SynthReader : public SampleReader {
public:
    explicit SynthReader(std::shared_ptr<const SynthBand> band) : band_(std::move(band)) {}
    std::int64_t frames() const override { return band_->frames; }
    void seek(std::int64_t frame_pos) override {
        if (frame_pos >= band_->frames) throw BRLXSeekBeyondFileEndException();
        position_ = frame_pos;
    }
    SampleBlock read(std::int64_t frame_count, bool read_dual_channel) override {
        SampleBlock block;
        block.columns = 2;
        block.values.resize(static_cast<std::size_t>(frame_count) * 2);
        read_into(block.values, frame_count, read_dual_channel);
        return block;
    }
    std::size_t read_into(std::span<float> destination, std::int64_t frame_count, bool) override {
        if (position_ + frame_count > band_->frames) throw BRLXReadBeyondFileEndException();
        const auto n = static_cast<std::size_t>(frame_count);
        if (destination.size() < 2 * n) throw std::invalid_argument("sample buffer too small");
        band_->render(position_, std::span(reinterpret_cast<std::complex<float>*>(destination.data()), n));
        position_ += frame_count;
        return n;
    }
    void close() override {}

private:
    std::shared_ptr<const SynthBand> band_;
    std::int64_t position_ = 0;
};

}  // namespace brellix::test
