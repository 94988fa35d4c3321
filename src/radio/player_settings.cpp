/*
 * Reads the mode texts into enums and merges or lists the settings that are present. update, empty
 * and key_names go through one shared list of keys, so they agree on which keys exist and in what
 * order.
 */
#include "radio/player_settings.h"

namespace brellix {

// The match is exact, case included: "am" gives nullopt.
std::optional<Demodulator> demodulator_from_text(std::string_view text) {
    if (text == demodulator_name::AM) return Demodulator::AM;
    if (text == demodulator_name::SAM) return Demodulator::SAM;
    if (text == demodulator_name::FSAM) return Demodulator::FSAM;
    if (text == demodulator_name::LSB) return Demodulator::LSB;
    if (text == demodulator_name::USB) return Demodulator::USB;
    if (text == demodulator_name::FM) return Demodulator::FM;
    return std::nullopt;
}

std::optional<BinauralMode> binaural_mode_from_text(std::string_view text) {
    if (text == binaural_mode_name::OFF) return BinauralMode::off;
    if (text == binaural_mode_name::CSB) return BinauralMode::csb;
    if (text == binaural_mode_name::FIL) return BinauralMode::fil;
    if (text == binaural_mode_name::IQ) return BinauralMode::iq;
    if (text == binaural_mode_name::I_PLUS_MINUS_Q) return BinauralMode::i_plus_minus_q;
    return std::nullopt;
}

// FSAM belongs here although only USB and LSB get an oscillator table in on_update_carrier_offset.
bool is_manual_tuning(Demodulator demodulator) {
    return demodulator == Demodulator::USB || demodulator == Demodulator::LSB || demodulator == Demodulator::FSAM;
}

namespace {

// Calls visit(name, field of a, field of b) for every key, in declaration order;
// the one list of keys that update, empty and key_names share.
template <typename A, typename B, typename Visit>
void visit_keys(A& a, B& b, Visit&& visit) {
// #key turns the field's own name into the text that key_names reports. A field of PlayerSettings
// that is not listed below would be skipped by update and not counted by empty.
#define BRELLIX_SETTINGS_KEY(key) visit(#key, a.key, b.key)
    BRELLIX_SETTINGS_KEY(demodulator);
    BRELLIX_SETTINGS_KEY(file_list);
    BRELLIX_SETTINGS_KEY(file_index_start);
    BRELLIX_SETTINGS_KEY(frame_number_start);
    BRELLIX_SETTINGS_KEY(processing_blocks_per_second);
    BRELLIX_SETTINGS_KEY(carrier_view_fft_resolution_hz);
    BRELLIX_SETTINGS_KEY(lo_frequency_hz);
    BRELLIX_SETTINGS_KEY(sampling_rate_hf_hz);
    BRELLIX_SETTINGS_KEY(center_frequency_hz);
    BRELLIX_SETTINGS_KEY(playback_frequency_hz);
    BRELLIX_SETTINGS_KEY(sampling_rate_if_hz);
    BRELLIX_SETTINGS_KEY(sampling_rate_af_hz);
    BRELLIX_SETTINGS_KEY(bandpass);
    BRELLIX_SETTINGS_KEY(output_bandpass);
    BRELLIX_SETTINGS_KEY(carrier_offset);
    BRELLIX_SETTINGS_KEY(bfo);
    BRELLIX_SETTINGS_KEY(bandstop);
    BRELLIX_SETTINGS_KEY(eliminators);
    BRELLIX_SETTINGS_KEY(binaural_mode);
    BRELLIX_SETTINGS_KEY(samples_per_block_af);
    BRELLIX_SETTINGS_KEY(overlap_size_if);
    BRELLIX_SETTINGS_KEY(overlap_size_af);
#undef BRELLIX_SETTINGS_KEY
}

}  // namespace

void PlayerSettings::update(const PlayerSettings& other) {
    // has_value looks at the outer optional only. A bfo that is present with none is therefore
    // copied and replaces an earlier table, while an absent one leaves that table alone.
    visit_keys(*this, other, [](const char*, auto& mine, const auto& theirs) {
        if (theirs.has_value()) mine = theirs;
    });
}

// A key that is present with none counts as present, so settings that only switch the notches off
// are not empty.
bool PlayerSettings::empty() const { return key_names().empty(); }

std::vector<std::string> PlayerSettings::key_names() const {
    std::vector<std::string> names;
    // visit_keys wants two objects; the second is the same one and its field is ignored.
    visit_keys(*this, *this, [&names](const char* name, const auto& field, const auto&) {
        if (field.has_value()) names.emplace_back(name);
    });
    return names;
}

}  // namespace brellix
