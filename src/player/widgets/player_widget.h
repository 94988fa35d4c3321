#pragma once
// The player panel in the window: it shows the state of its logic (PlayerPanel)
// and forwards presses, slider moves and switch flips to it. The window drives
// the panel through panel(); the pass-band editor through editor().

#include <QWidget>
#include <memory>

#include "player/player_panel.h"
#include "player/widgets/player_widget_layout.h"

namespace brellix::player {

class PlayerWidget final : public QWidget {
public:
    explicit PlayerWidget(QWidget* parent = nullptr);
    ~PlayerWidget() override;

    PlayerPanel& panel() { return *panel_; }
    const PlayerPanel& panel() const { return *panel_; }
    PassBandEditor& editor() { return *editor_; }
    CarrierDisplay& carrier() { return *carrier_; }
    const PlayerWidgetParts& parts() const { return parts_; }

private:
    void connect_input();
    void connect_slider(QSlider* slider, PanelSlider which);
    void refresh();
    void refresh_rows();
    void refresh_sliders();

    std::unique_ptr<PassBandEditor> editor_;
    std::unique_ptr<CarrierDisplay> carrier_;
    std::unique_ptr<PlayerPanel> panel_;
    PlayerWidgetParts parts_;
};

}  // namespace brellix::player
