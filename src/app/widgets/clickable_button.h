#pragma once
// A push button that also answers the right and middle buttons and remembers
// which mouse button pressed it, so a press action can tell them apart.

#include <QPushButton>
#include <optional>
#include <string>

namespace brellix::app {

class ClickableButton : public QPushButton {
public:
    explicit ClickableButton(const QString& text = {}, QWidget* parent = nullptr);
    // "left", "right" or "middle" of the last press, nothing before the first.
    const std::optional<std::string>& mouse_button() const { return mouse_button_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<std::string> mouse_button_;
};

}  // namespace brellix::app
