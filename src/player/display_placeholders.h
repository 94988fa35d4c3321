#pragma once
// Stand-ins that hold the places of the pass-band editor and the carrier
// waterfall in the panel until those are built: they take every call and show
// nothing.

#include "player/panel_interfaces.h"

namespace brellix::player {

class NullPassBandEditor final : public PassBandEditor {
public:
    void set_pass_band_listener(std::function<void(int, int)>) override {}
    void set_callbacks(BandpassCallbacks) override {}
    void set_demodulator(const std::string&) override {}
    void on_bandwidth(int) override {}
    void on_zoom(std::optional<int>) override {}
    void set_player_parameters(FrequencyParameters) override {}
    void fftdata(std::span<const double>) override {}
};

class NullCarrierDisplay final : public CarrierDisplay {
public:
    void set_offset_listener(std::function<void(double)>) override {}
    void set_demodulator(const std::string&) override {}
    void set_carrier_offset(double) override {}
    void reset() override {}
    void carrier_data(double, std::span<const double>) override {}
};

}  // namespace brellix::player
