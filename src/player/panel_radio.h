/*
 * Adapts the concrete receiver controller to the abstract PanelRadio, so code written against that
 * interface can drive it; the adapter adds no checks, caching or locking, and results come
 * straight back from the controller.
 */
#pragma once
// The panel's door to the program's receiver controller: every call goes to
// quarvelRadio unchanged.

#include "player/panel_interfaces.h"
#include "radio/quarvel_radio.h"

namespace brellix::player {

class QuarvelPanelRadio final : public PanelRadio {
public:
    explicit QuarvelPanelRadio(quarvelRadio& radio) : radio_(radio) {}
    std::vector<std::string> get_demodulator_list() const override { return radio_.get_demodulator_list(); }
    std::vector<std::string> get_binaural_modes() const override { return radio_.get_binaural_modes(); }
    void set_volume(double volume) override { radio_.set_volume(volume); }
    void set_output_highpass(double cutoff_hz) override { radio_.set_output_highpass(cutoff_hz); }
    void set_spikefilter(double strength) override { radio_.set_spikefilter(strength); }
    void set_phasing(double phase, double a, double b) override { radio_.set_phasing(phase, a, b); }
    // The list arrives by value and is moved on, so this step copies no entries.
    void set_eliminator(std::vector<Eliminator> eliminators) override { radio_.set_eliminator(std::move(eliminators)); }
    void set_binaural_mode(const std::string& mode) override { radio_.set_binaural_mode(mode); }
    void set_carrier_offset(double offset_hz) override { radio_.set_carrier_offset(offset_hz); }
    void set_fftdata(double resolution_hz, std::int64_t sample_num, bool after_filter) override {
        radio_.set_fftdata(resolution_hz, sample_num, after_filter);
    }

private:
    // Held by reference and not owned: the controller must outlive this adapter, and the reference
    // member means an adapter cannot be reassigned to another controller.
    quarvelRadio& radio_;
};

}  // namespace brellix::player
