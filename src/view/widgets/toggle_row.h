#pragma once
// Toggle buttons that belong to no group and whose down state only the program
// sets: a press reports itself (on press, not on release) and changes no state,
// the handler then says which buttons are down. A row lays such buttons side by
// side in equal widths.

#include <QPushButton>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace brellix {

class ToggleButton final : public QPushButton {
public:
    explicit ToggleButton(const QString& text, QWidget* parent = nullptr);

    bool is_down() const { return isChecked(); }
    void set_down(bool down) { setChecked(down); }

protected:
    // A click leaves the state to the press handler.
    void nextCheckState() override {}
};

class ToggleRow final : public QWidget {
public:
    explicit ToggleRow(const QStringList& captions = {}, QWidget* parent = nullptr);

    // Called with the position of a pressed button.
    void set_on_press(std::function<void(int index)> on_press) { on_press_ = std::move(on_press); }

    ToggleButton* add_button(const QString& caption);
    int count() const { return static_cast<int>(buttons_.size()); }
    ToggleButton* button(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }

    // Exactly the button at `index` down (none for a position outside the row).
    void choose(int index);
    // Each button down exactly when `down(index)` holds.
    void set_down_where(const std::function<bool(int index)>& down);
    // The first button that is down.
    std::optional<int> chosen() const;

private:
    std::vector<ToggleButton*> buttons_;
    std::function<void(int)> on_press_;
};

}  // namespace brellix
