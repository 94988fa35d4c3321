#pragma once
// The log editor: a panel of 720 by 380 dp floating over the main window,
// dragged by its title strip, in which the user writes a new log or views and
// changes a stored one. It shows the form of its logic (logbook/log_editor.h) and
// forwards every input to it; it talks to the window only through the host.

#include <QWidget>
#include <array>
#include <memory>

#include "logbook/log_editor.h"
#include "platform/scheduler.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brellix {

class DragLabel;
class FittedTextField;
class NumberInput;

class LogWidget : public QWidget {
public:
    // `parent` is the window the editor floats over; its size bounds the editor.
    LogWidget(QWidget* parent, LogEditorServices services, LogEditorDialogs& dialogs, LogbookPickers& pickers,
              Scheduler& scheduler, const LogEntry& log_entry, bool have_mwlist_access, bool viewer_mode,
              nlohmann::ordered_json& lru_countries, nlohmann::ordered_json& lru_languages);

    LogEditor& editor() { return editor_; }
    // True while the title strip is being dragged.
    bool is_dragging() const;
    // Moves the editor (y upward from the window's bottom edge), kept inside the window.
    void set_pos(double x, double y);
    // Shows the form as the logic holds it.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* build_form();
    void add_log_rows(QVBoxLayout* form, QWidget* box);
    void add_detail_rows(QVBoxLayout* form, QWidget* box);
    void add_recording_row(QVBoxLayout* form, QWidget* box);
    void add_location_row(QVBoxLayout* form, QWidget* box);
    void add_buttons(QVBoxLayout* form, QWidget* box);
    QPushButton* editor_button(const QString& text, const char* id, std::function<void(LogEditor&)> action,
                               QWidget* parent);
    QLineEdit* text_input(const char* id, std::string LogEditorForm::*field);
    // Runs an editor action and shows its outcome, unless the editor went away.
    template <typename Action>
    void act(Action action);
    void place(EditorPosition position);

    LogEditor editor_;
    Scheduler& scheduler_;
    bool first_layout_ = true;
    DragLabel* title_ = nullptr;
    std::vector<std::pair<QLineEdit*, std::string LogEditorForm::*>> inputs_;
    FittedTextField* phasing_ = nullptr;
    QLabel* recording_ = nullptr;
    QPushButton* rx_qth_ = nullptr;
    QLabel* publish_label_ = nullptr;
    QCheckBox* mwlist_switch_ = nullptr;
    std::array<NumberInput*, 5> sinpo_{};
};

}  // namespace brellix
