#pragma once
// "Manual Tuning": a frequency typed or taken from a reference carrier's button,
// a minute of the recordings on the slider, and "Play" (or Enter in the field).
// The answer comes after the popup has closed: the frequency and the minute, or
// nothing for "Cancel". A frequency that is no number or lies outside the data
// file's range goes to the error callback and the dialog stays open.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "dialogs/manual_tuning.h"
#include "view/widgets/dialog_popup.h"

class QLineEdit;
class QSlider;

namespace brellix {
class FocusKeeper;
}

namespace brellix::dialogs {

struct ManualTuningChoice {
    double frequency_khz = 0.0;
    UtcTime date{};
};
// None for "Cancel".
using ManualTuningCallback = std::function<void(const std::optional<ManualTuningChoice>& choice)>;

class ManualTuningDialog final : public QWidget {
public:
    ManualTuningDialog(DialogHost& host, const ManualTuningSetup& setup, ManualTuningCallback callback,
                       std::function<void(const std::string& title, const std::string& text)> error_callback);
    void set_popup(DialogPopup popup) { popup_ = popup; }

    const ManualTuningModel& model() const { return model_; }
    FocusKeeper* focus_keeper() const { return focus_keeper_; }
    void on_play(bool ok);
    void on_frequency(double frequency_khz);
    void on_slider_date(int minutes);

private:
    QWidget* build_frequency_row();
    QWidget* build_reference_row();
    QWidget* build_date_rows(QWidget*& slider_row);

    ManualTuningModel model_;
    ManualTuningCallback callback_;
    std::function<void(const std::string&, const std::string&)> error_callback_;
    DialogPopup popup_;
    QLineEdit* frequency_ = nullptr;
    QLineEdit* date_ = nullptr;
    QSlider* slider_ = nullptr;
    FocusKeeper* focus_keeper_ = nullptr;
};

// 680 dp wide, 240 dp high (275 dp with reference buttons), not closed by a click outside.
ManualTuningDialog* show_manual_tuning(DialogHost& host, const ManualTuningSetup& setup, ManualTuningCallback callback,
                                       std::function<void(const std::string& title, const std::string& text)>
                                           error_callback);

}  // namespace brellix::dialogs
