#pragma once
// The player panel as the program hosts it: the panel's widget, made before the
// window that places it beside the overview (MainWindowServices::player_widget,
// which owns it from then on), and its logic behind the window's seam.

#include <QPointer>
#include <memory>

#include "app/player_panel_adapter.h"
#include "player/panel_interfaces.h"
#include "player/widgets/player_widget.h"

namespace brellix::app {

class HostedPlayerPanel {
public:
    // `radio`: the receiver's setters the panel calls itself.
    explicit HostedPlayerPanel(player::PanelRadio& radio);
    // Drops the widget unless its window already has.
    ~HostedPlayerPanel();
    HostedPlayerPanel(const HostedPlayerPanel&) = delete;
    HostedPlayerPanel& operator=(const HostedPlayerPanel&) = delete;

    // What the window's seam and its layout take.
    PlayerPanel& seam() { return *adapter_; }
    player::PlayerWidget* widget() const { return widget_; }

private:
    QPointer<player::PlayerWidget> widget_;
    std::unique_ptr<PlayerPanelAdapter> adapter_;
};

}  // namespace brellix::app
