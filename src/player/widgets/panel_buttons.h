#pragma once
// Two buttons of the player panel: the time-skip button, which answers the left
// button and any other one (a right click sets up a loop), and the on/off switch
// of the eliminator and recorder rows, whose state the program may set without
// hearing it back.

#include <QPushButton>
#include <functional>

namespace brellix::player {

class SkipButton final : public QPushButton {
public:
    explicit SkipButton(const QString& text, QWidget* parent = nullptr);
    // Called on each press with true for the primary button.
    void set_on_press(std::function<void(bool left_button)> on_press) { on_press_ = std::move(on_press); }
    // The look of the button whose loop runs.
    void set_loop_marked(bool marked);
    bool loop_marked() const { return marked_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::function<void(bool)> on_press_;
    bool marked_ = false;
};

class SwitchButton final : public QPushButton {
public:
    explicit SwitchButton(QWidget* parent = nullptr);
    // Called when the user flips the switch.
    void set_on_flip(std::function<void(bool on)> on_flip) { on_flip_ = std::move(on_flip); }
    // The state the program shows; the flip handler does not hear it.
    void show_state(bool on);

private:
    std::function<void(bool)> on_flip_;
};

}  // namespace brellix::player
