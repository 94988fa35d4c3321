#pragma once
// The configuration dialog of one import method, built from the method's row of
// the family table (dialogs/method_config.h): time resolution, FFT samples per
// minute, the default contrast of each raster, the channel lists and the
// sampling-rate offset compensation. "Save" writes into the caller's parameter
// set only when every input passes; a refused input goes to the error callback
// as (title, text) and the dialog stays open.

#include <QWidget>
#include <functional>
#include <map>
#include <string>

#include "dialogs/method_config.h"
#include "view/widgets/dialog_popup.h"

class QLabel;
class QLineEdit;

namespace brellix {
class ToggleRow;
}

namespace brellix::dialogs {

using PairErrorCallback = std::function<void(const std::string& title, const std::string& text)>;

class MethodConfigDialog final : public QWidget {
public:
    // `parameters` is the caller's set of the method, written on a valid Save.
    MethodConfigDialog(const MethodDialogSpec& spec, Json& parameters, PairErrorCallback error_callback);

    const MethodConfig& config() const { return config_; }
    void set_popup(DialogPopup popup) { popup_ = popup; }

    // "Save" (true) and "Cancel" (false).
    void on_close(bool save);
    // A press of the button at `index` of a toggle row.
    void on_togglebutton(ToggleRowKind row, std::size_t index);

    ToggleRow* toggle_row(ToggleRowKind row) const;
    QLineEdit* input(std::string_view id) const;

private:
    QWidget* build_toggle_panel(std::string_view caption, ToggleRowKind row, const char* box_id);
    QWidget* build_contrast_row(const ContrastGroupSpec& group);
    QWidget* build_list_row(const ListFieldSpec& list);
    QWidget* build_calibration_panel();
    void show_rows();
    void on_change_calibration();
    FieldTexts texts() const;

    MethodConfig config_;
    PairErrorCallback error_callback_;
    DialogPopup popup_;
    std::map<ToggleRowKind, ToggleRow*> rows_;
    std::map<std::string, QLineEdit*, std::less<>> inputs_;
    QLabel* cal_label_value1_ = nullptr;
    QLabel* cal_label_value2_ = nullptr;
};

// Opens the method's dialog over the open popups: 0.9 of the window, not closed
// by a click outside. Null for a method without a configuration dialog.
MethodConfigDialog* show_method_config(DialogHost& host, std::string_view method, Json& parameters,
                                       PairErrorCallback error_callback);

}  // namespace brellix::dialogs
