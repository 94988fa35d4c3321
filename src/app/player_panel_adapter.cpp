/*
 * Translates between the panel's value types and the link's. A panel report passes through
 * link_command_value into the link's callback, and the callback's result returns through
 * panel_answer as the panel's answer. The panel, editor and radio are held by reference, so they
 * must outlive the adapter.
 */
#include "app/player_panel_adapter.h"

#include <type_traits>

namespace brellix::app {

std::optional<PlayerCommandValue> link_command_value(const player::PanelValue& value) {
    return std::visit(
        [](const auto& v) -> std::optional<PlayerCommandValue> {
            using T = std::decay_t<decltype(v)>;
            // The two reports are rebuilt field by field because their frequency is optional on
            // the panel's side and required on the link's.
            if constexpr (std::is_same_v<T, player::PhasingReport>) {
                if (!v.frequency_khz) return std::nullopt;
                return PhasingReport{*v.frequency_khz, v.phase_degrees, v.balance};
            } else if constexpr (std::is_same_v<T, player::FsamOffsetReport>) {
                if (!v.frequency_khz) return std::nullopt;
                return FsamOffsetReport{*v.frequency_khz, v.offset_hz};
            } else {
                // Compiles only while each remaining alternative of PanelValue converts to a
                // PlayerCommandValue.
                return PlayerCommandValue(v);
            }
        },
        value);
}

player::PanelAnswer panel_answer(const PlayerCommandResult& result) {
    return std::visit([](const auto& v) { return player::PanelAnswer(v); }, result);
}

PlayerPanelAdapter::PlayerPanelAdapter(player::PlayerPanel& panel, player::PassBandEditor& editor,
                                       player::PanelRadio& radio, std::function<bool(int x, int y)> editor_contains)
    : panel_(panel), editor_(editor), radio_(radio), editor_contains_(std::move(editor_contains)) {}

void PlayerPanelAdapter::setup_player(PlayerWidgetCallback callback) {
    // The lambda owns the callback and captures nothing of this adapter.
    panel_.setup_player(
        [callback = std::move(callback)](const std::string& command, const player::PanelValue& value) {
            const std::optional<PlayerCommandValue> link_value = link_command_value(value);
            // A report without a link value, or an empty callback, gets the default answer and the
            // link is not called.
            if (!link_value || !callback) return player::PanelAnswer{};
            return panel_answer(callback(command, *link_value));
        },
        radio_);
}

void PlayerPanelAdapter::set_bandpass_callbacks(BandpassCallbacks callbacks) {
    editor_.set_callbacks(player::BandpassCallbacks{.set_bandpass = std::move(callbacks.set_bandpass),
                                                    .set_bandstop = std::move(callbacks.set_bandstop),
                                                    .status_bar = std::move(callbacks.status_bar)});
}

void PlayerPanelAdapter::set_frequency(std::optional<double> frequency_khz, double carrier_offset_hz,
                                       bool pll_locked) {
    // A channel wins over the offset: 999 kHz with 12 Hz reaches the panel as 999 and no offset,
    // while no channel with 12 Hz passes the 12 Hz on.
    if (frequency_khz)
        panel_.set_frequency(frequency_khz, std::nullopt, pll_locked);
    else
        panel_.set_frequency(std::nullopt, carrier_offset_hz, pll_locked);
}

}  // namespace brellix::app
