#pragma once
// The receiver's settings mapping. Every key may be absent: a "config" message
// carries only the keys that changed, and a stage applies exactly the keys that
// are present and keeps its last value of every other one (`update`).
//
// `bfo` and `bandstop` have three states: absent (keep what you have), present
// with none (switch the oscillator or the notches off) and present with a value.

#include <array>
#include <complex>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/data_container.h"

namespace brellix {

using ComplexTaps = std::vector<std::complex<double>>;

// A key that may be absent.
template <typename T>
using Setting = std::optional<T>;
// A key that may be absent, present with none, or present with a value.
template <typename T>
using NullableSetting = std::optional<std::optional<T>>;

// The order-4 Butterworth audio band-pass of the output stage: second-order
// sections (b0, b1, b2, a0, a1, a2 with a0 = 1) and the step-response initial
// state of each section.
struct OutputBandpass {
    std::vector<std::array<double, 6>> sections;
    std::vector<std::array<double, 2>> initial_state;
    bool operator==(const OutputBandpass&) const = default;
};

// One neighbour-channel eliminator as the processing stage runs it.
struct EliminatorDesign {
    double frequency_offset_hz = 0.0;
    ComplexTaps taps;     // 597 taps
    double factor = 0.0;  // 2 × strength
    bool operator==(const EliminatorDesign&) const = default;
};

namespace demodulator_name {
inline constexpr std::string_view AM = "AM";
inline constexpr std::string_view SAM = "SAM";
inline constexpr std::string_view FSAM = "FSAM";
inline constexpr std::string_view LSB = "LSB";
inline constexpr std::string_view USB = "USB";
inline constexpr std::string_view FM = "FM";
}  // namespace demodulator_name

namespace binaural_mode_name {
inline constexpr std::string_view OFF = "OFF";
inline constexpr std::string_view CSB = "CSB";
inline constexpr std::string_view FIL = "FIL";
inline constexpr std::string_view IQ = "I/Q";
inline constexpr std::string_view I_PLUS_MINUS_Q = "I±Q";
}  // namespace binaural_mode_name

// The same choices as types, for the stages: the text is read once, where a
// setting arrives, and nothing downstream compares strings.
enum class Demodulator { AM, SAM, FSAM, LSB, USB, FM };
enum class BinauralMode { off, csb, fil, iq, i_plus_minus_q };

// None for a text that names no choice.
std::optional<Demodulator> demodulator_from_text(std::string_view text);
std::optional<BinauralMode> binaural_mode_from_text(std::string_view text);

// The modes whose carrier the user tunes by hand ("USB", "LSB", "FSAM").
bool is_manual_tuning(Demodulator demodulator);

struct PlayerSettings {
    // Playback keys (controller, at every start).
    Setting<std::string> demodulator;
    Setting<std::vector<FileInfo>> file_list;  // ends with the closing entry (no path)
    Setting<std::int64_t> file_index_start;
    Setting<std::int64_t> frame_number_start;  // below 0 is taken as 0
    Setting<std::int64_t> processing_blocks_per_second;
    Setting<double> carrier_view_fft_resolution_hz;
    // 2 × (centre − tuned frequency) ÷ HF rate: half-turns per sample, not Hz.
    Setting<double> lo_frequency_hz;
    Setting<std::int64_t> sampling_rate_hf_hz;
    Setting<double> center_frequency_hz;
    Setting<double> playback_frequency_hz;
    Setting<std::int64_t> sampling_rate_if_hz;
    Setting<std::int64_t> sampling_rate_af_hz;

    // Designs (controller, when their inputs change).
    Setting<ComplexTaps> bandpass;  // 599 taps at the IF rate
    Setting<OutputBandpass> output_bandpass;
    Setting<double> carrier_offset;       // Hz
    NullableSetting<ComplexTaps> bfo;     // oscillator table for USB and LSB
    NullableSetting<ComplexTaps> bandstop;  // 599 taps, none without notches
    Setting<std::vector<EliminatorDesign>> eliminators;
    Setting<std::string> binaural_mode;

    // Block geometry (input stage, in the config it sends after every start).
    Setting<std::int64_t> samples_per_block_af;
    Setting<std::int64_t> overlap_size_if;
    Setting<std::int64_t> overlap_size_af;

    // Writes every key present in `other` over this one.
    void update(const PlayerSettings& other);
    bool empty() const;
    // Names of the keys present, in the order of the fields above.
    std::vector<std::string> key_names() const;
};

}  // namespace brellix
