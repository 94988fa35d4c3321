/*
 * Creates the player widget and its adapter, and tells the adapter whether a window position lies
 * on the visible bandpass editor.
 */
#include "app/widgets/hosted_player_panel.h"

namespace brellix::app {

HostedPlayerPanel::HostedPlayerPanel(player::PanelRadio& radio) : widget_(new player::PlayerWidget) {
    // Positions are in the window's pixels, y downward.
    const auto editor_contains = [this](int x, int y) {
        if (widget_ == nullptr) return false;
        const auto* editor = widget_->findChild<QWidget*>("bandpass_widget");
        if (editor == nullptr || !editor->isVisible()) return false;
        // With the editor at (100, 400), window point (120, 410) becomes (20, 10) before the test.
        return editor->rect().contains(editor->mapFrom(editor->window(), QPoint(x, y)));
    };
    adapter_ = std::make_unique<PlayerPanelAdapter>(widget_->panel(), widget_->editor(), radio, editor_contains);
}

HostedPlayerPanel::~HostedPlayerPanel() { delete widget_.data(); }

}  // namespace brellix::app
