#pragma once
// "SDR Sampling Rate Offset Compensation": the four modes (none, the data file's
// calibration, the built-in passive estimate, manual offsets), the two offsets in
// force, "Set" for manual offsets and "Freeze" to take the file offsets as manual
// ones. Every choice goes to the window at once (dialogs/compensation.h); "Close"
// only closes. While the built-in estimate runs a line under the offsets says so.

#include <QWidget>
#include <array>

#include "dialogs/compensation.h"
#include "view/widgets/dialog_popup.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace brellix {
class ToggleButton;
}

namespace brellix::dialogs {

class CompensationDialog final : public QWidget {
public:
    CompensationDialog(CompensationCommand command, CompensationError error, bool passive_possible,
                       const std::optional<std::string>& file_compensation, std::string_view current_mode,
                       CompensationWatch watch = {});
    void set_popup(DialogPopup popup) { popup_ = popup; }

    const CompensationModel& model() const { return *model_; }
    void on_button(std::size_t index);
    void on_set();
    void on_freeze();
    void on_close();

private:
    void show_model();

    std::unique_ptr<CompensationModel> model_;
    DialogPopup popup_;
    std::array<ToggleButton*, 4> buttons_{};
    QLineEdit* absolute_ = nullptr;
    QLineEdit* linear_ = nullptr;
    QPushButton* set_ = nullptr;
    QPushButton* freeze_ = nullptr;
    QLabel* status_ = nullptr;
};

// 680 x 315 dp, not closed by a click outside. The mode in force is sent before
// the popup opens.
CompensationDialog* show_compensation(DialogHost& host, CompensationCommand command, CompensationError error,
                                      bool passive_possible, const std::optional<std::string>& file_compensation,
                                      std::string_view current_mode, CompensationWatch watch = {});

}  // namespace brellix::dialogs
