#pragma once
// The player panel's widget tree: a column 350 dp wide with the read-out row,
// the pass-band editor's place, zoom and preset buttons, play and time-skip rows,
// the carrier waterfall's place, the demodulator row and the grey control rows
// (high-pass, spike filter, phasing, eliminators, binaural, recorder, volume).
// Every widget with an id carries it as its object name.

#include <QWidget>
#include <array>

class QLabel;
class QPushButton;
class QSlider;

namespace brellix {
class ToggleButton;
class ToggleRow;
}  // namespace brellix

namespace brellix::player {

class SkipButton;
class SwitchButton;

struct PlayerWidgetParts {
    QLabel* label_frequency = nullptr;
    QLabel* label_lock_mark = nullptr;
    QWidget* bandpass_view = nullptr;  // the clipping view 140 dp high
    std::array<ToggleButton*, 3> zoom_buttons{};
    std::array<ToggleButton*, 4> bandwidth_buttons{};
    QPushButton* play_pause = nullptr;
    QLabel* label_time = nullptr;
    std::array<SkipButton*, 6> timeskip_buttons{};
    QWidget* carrier_view = nullptr;  // the clipping view 85 dp high
    ToggleRow* demodulator_box = nullptr;
    QSlider* slider_output_highpass = nullptr;
    QLabel* label_highpass_value = nullptr;
    QSlider* slider_spikefilter = nullptr;
    QLabel* spike_counter = nullptr;
    QSlider* slider_phase = nullptr;
    QPushButton* btn_phase_inv = nullptr;
    QSlider* slider_ph_balance = nullptr;
    SwitchButton* switch_nce_l = nullptr;
    SwitchButton* switch_nce_r = nullptr;
    ToggleRow* binaural_button_box = nullptr;
    SwitchButton* switch_recorder = nullptr;
    QLabel* label_recorder = nullptr;
    QSlider* slider_volume = nullptr;
};

// Builds the tree into `panel` (which becomes 350 dp wide) and places the two
// embedded displays into their clipping views, each filling its view.
PlayerWidgetParts build_player_layout(QWidget* panel, QWidget* bandpass_widget, QWidget* carrier_widget);

}  // namespace brellix::player
