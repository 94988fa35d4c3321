/*
 * Ties the panel's controls to PlayerPanel in both directions. User input runs from a control's
 * signal or handler into a call on panel_, and the panel's change callback runs refresh(), which
 * writes the whole display state back into the controls. Writing back must not count as input, so
 * sliders are set with their signals blocked and switches go through show_state. The constructor
 * keeps an order: models, layout, focus policy, input, callback and then a first refresh.
 */
#include "player/widgets/player_widget.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include "player/widgets/bandpass_widget.h"
#include "player/widgets/carrier_waterfall_widget.h"
#include "player/widgets/panel_buttons.h"
#include "view/display_density.h"
#include "view/widgets/toggle_row.h"

namespace brellix::player {

namespace {

void show_slider(QSlider* widget, const SliderControl& control) {
    // Both setRange and setValue can emit valueChanged, which connect_slider would pass to the
    // panel as a move by the user. The block lasts until the function returns.
    const QSignalBlocker block(widget);
    // The range comes before the value, since Qt clamps the value to the range in force: position
    // 50 set under an old range of 0 to 10 would end at 10.
    widget->setRange(0, control.steps);
    widget->setValue(slider_position(control));
    widget->setEnabled(control.enabled);
}

// The window's keys (play, step, tune) act wherever the pointer last pressed:
// no control of the panel takes the keyboard.
void leave_keys_to_window(QWidget* widget) {
    // The search goes through all levels but finds only widgets that exist now, so buttons made
    // later need another call.
    for (QWidget* child : widget->findChildren<QWidget*>()) child->setFocusPolicy(Qt::NoFocus);
}

void fill_row(ToggleRow* row, const std::vector<std::string>& names, const std::vector<bool>& down) {
    // The names are read only while the row is empty; later calls change which buttons are down
    // but not their captions. An empty name list leaves the row to be filled by a later refresh.
    if (row->count() == 0) {
        for (const auto& name : names) row->add_button(QString::fromStdString(name));
        leave_keys_to_window(row);
    }
    // A button without a flag counts as up: with 5 buttons and 3 flags, buttons 3 and 4 are not
    // down.
    row->set_down_where([&down](int i) { return i < static_cast<int>(down.size()) && down[static_cast<std::size_t>(i)]; });
}

}  // namespace

// The panel takes references to both models, so it has to be declared after them; members are
// destroyed in reverse, and the panel goes first.
PlayerWidget::PlayerWidget(QWidget* parent)
    : QWidget(parent),
      editor_(std::make_unique<BandpassEditor>(display_density())),
      carrier_(std::make_unique<CarrierWaterfall>()),
      panel_(std::make_unique<PlayerPanel>(*editor_, *carrier_, display_density())) {
    setObjectName("player_widget");
    // Light text on the panel's dark ground and grey rows; buttons keep their look.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    QFont base = font();
    base.setPixelSize(dp_int(14));
    setFont(base);
    // Both displays are made without a parent; the layout puts each into its clipping view, which
    // owns it from then on.
    parts_ = build_player_layout(this, new BandpassWidget(*editor_),
                                 new CarrierWaterfallWidget(*carrier_, display_density()));
    leave_keys_to_window(this);
    connect_input();
    panel_->set_on_changed([this] { refresh(); });
    refresh();
}

PlayerWidget::~PlayerWidget() {
    // First no refresh may reach the controls any more. Then the views are deleted by hand,
    // because QWidget's destructor would delete them only after the members, and the displays'
    // destructors still call set_on_changed on their models.
    panel_->set_on_changed({});
    // The two displays go before their models, which are members.
    delete parts_.bandpass_view;
    delete parts_.carrier_view;
}

void PlayerWidget::connect_input() {
    parts_.demodulator_box->set_on_press([this](int i) { panel_->press_demodulator(i); });
    parts_.binaural_button_box->set_on_press([this](int i) { panel_->press_binaural(i); });
    // The index is captured by value, as the loop variable is gone when the button is pressed. The
    // pressed signal acts as the button goes down, not on its release.
    for (int i = 0; i < 3; ++i)
        connect(parts_.zoom_buttons[static_cast<std::size_t>(i)], &QPushButton::pressed, this,
                [this, i] { panel_->press_zoom(i); });
    for (int i = 0; i < 4; ++i)
        connect(parts_.bandwidth_buttons[static_cast<std::size_t>(i)], &QPushButton::pressed, this,
                [this, i] { panel_->press_preset(i); });
    // These buttons have a handler of their own because the pressed signal does not tell which
    // mouse button was used.
    for (int i = 0; i < 6; ++i)
        parts_.timeskip_buttons[static_cast<std::size_t>(i)]->set_on_press(
            [this, i](bool left) { panel_->press_time_skip(i, left); });
    connect(parts_.play_pause, &QPushButton::pressed, this, [this] { panel_->press_play_pause(); });
    connect(parts_.btn_phase_inv, &QPushButton::pressed, this, [this] { panel_->press_phase_invert(); });
    connect_slider(parts_.slider_volume, PanelSlider::volume);
    connect_slider(parts_.slider_output_highpass, PanelSlider::highpass);
    connect_slider(parts_.slider_spikefilter, PanelSlider::spikefilter);
    connect_slider(parts_.slider_phase, PanelSlider::phase);
    connect_slider(parts_.slider_ph_balance, PanelSlider::balance);
    parts_.switch_nce_l->set_on_flip([this](bool on) { panel_->user_switches(PanelSwitch::nce_left, on); });
    parts_.switch_nce_r->set_on_flip([this](bool on) { panel_->user_switches(PanelSwitch::nce_right, on); });
    parts_.switch_recorder->set_on_flip([this](bool on) { panel_->user_switches(PanelSwitch::recorder, on); });
}

void PlayerWidget::connect_slider(QSlider* slider, PanelSlider which) {
    connect(slider, &QSlider::valueChanged, this, [this, which](int position) {
        // The control is looked up at each move, not when connecting, so a step count changed in
        // the meantime is respected.
        panel_->user_moves(which, slider_value_at(panel_->slider(which), position));
    });
}

// Everything is copied on each change, whatever caused it, so a new display value needs no
// tracking of its own, just a line here.
void PlayerWidget::refresh() {
    const PanelDisplay& d = panel_->display();
    parts_.label_frequency->setText(QString::fromStdString(d.frequency));
    parts_.label_lock_mark->setText(QString::fromStdString(d.lock_mark));
    parts_.label_time->setText(QString::fromStdString(d.time));
    parts_.label_recorder->setText(QString::fromStdString(d.recorder));
    parts_.label_highpass_value->setText(QString::fromStdString(d.highpass));
    parts_.spike_counter->setText(QString::fromStdString(d.spike_counter));
    parts_.btn_phase_inv->setEnabled(d.phase_invert_enabled);
    parts_.switch_nce_l->show_state(panel_->switch_on(PanelSwitch::nce_left));
    parts_.switch_nce_r->show_state(panel_->switch_on(PanelSwitch::nce_right));
    parts_.switch_recorder->show_state(panel_->switch_on(PanelSwitch::recorder));
    refresh_rows();
    refresh_sliders();
}

void PlayerWidget::refresh_rows() {
    const PanelDisplay& d = panel_->display();
    fill_row(parts_.demodulator_box, d.demodulator_names, d.demodulator_down);
    fill_row(parts_.binaural_button_box, d.binaural_names, d.binaural_down);
    for (std::size_t i = 0; i < 3; ++i) parts_.zoom_buttons[i]->set_down(d.zoom_down[i]);
    for (std::size_t i = 0; i < 4; ++i) {
        parts_.bandwidth_buttons[i]->setText(QString::fromStdString(d.preset_texts[i]));
        parts_.bandwidth_buttons[i]->set_down(d.preset_down[i]);
    }
    const std::optional<int> marked = panel_->loop_marked_button();
    // An empty optional equals no number, so without a loop all six are unmarked; a value of 2
    // marks only the third.
    for (std::size_t i = 0; i < 6; ++i) parts_.timeskip_buttons[i]->set_loop_marked(marked == static_cast<int>(i));
}

void PlayerWidget::refresh_sliders() {
    show_slider(parts_.slider_volume, panel_->slider(PanelSlider::volume));
    show_slider(parts_.slider_output_highpass, panel_->slider(PanelSlider::highpass));
    show_slider(parts_.slider_spikefilter, panel_->slider(PanelSlider::spikefilter));
    show_slider(parts_.slider_phase, panel_->slider(PanelSlider::phase));
    show_slider(parts_.slider_ph_balance, panel_->slider(PanelSlider::balance));
}

}  // namespace brellix::player
