#pragma once
// The player panel in the window: it shows the state of its logic (PlayerPanel)
// and forwards presses, slider moves and switch flips to it. The window drives
// the panel through panel(); the pass-band editor through editor(). The
// editor and the waterfall are widgets of their own over their models.

#include <QWidget>
#include <memory>

#include "player/bandpass_editor.h"
#include "player/carrier_waterfall.h"
#include "player/player_panel.h"
#include "player/widgets/player_widget_layout.h"

namespace brellix::player {

class PlayerWidget final : public QWidget {
public:
    explicit PlayerWidget(QWidget* parent = nullptr);
    ~PlayerWidget() override;

    PlayerPanel& panel() { return *panel_; }
    const PlayerPanel& panel() const { return *panel_; }
    BandpassEditor& editor() { return *editor_; }
    CarrierWaterfall& carrier() { return *carrier_; }
    const PlayerWidgetParts& parts() const { return parts_; }

private:
    void connect_input();
    void connect_slider(QSlider* slider, PanelSlider which);
    void refresh();
    void refresh_rows();
    void refresh_sliders();

    std::unique_ptr<BandpassEditor> editor_;
    std::unique_ptr<CarrierWaterfall> carrier_;
    std::unique_ptr<PlayerPanel> panel_;
    PlayerWidgetParts parts_;
};

}  // namespace brellix::player
