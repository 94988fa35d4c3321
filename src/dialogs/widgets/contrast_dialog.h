#pragma once
// "Contrast Settings for Current Analysis": the minimum, highlight and maximum of
// the analysis on show. "Apply" checks the three texts, writes them into the
// analysis's own contrast record when one differs and tells the caller (true);
// "Cancel" tells it false. The caller hears before the popup closes.

#include <QWidget>
#include <array>
#include <functional>
#include <string>

#include "dialogs/contrast_settings.h"
#include "view/widgets/dialog_popup.h"

class QLineEdit;

namespace brellix::dialogs {

class ContrastDialog final : public QWidget {
public:
    // `record` gives the analysis's own record, asked again at "Apply".
    ContrastDialog(std::function<ContrastInfo&()> record, std::function<void(bool save)> success_callback,
                   std::function<void(const std::string& title, const std::string& text)> error_callback);
    void set_popup(DialogPopup popup) { popup_ = popup; }
    void on_close(bool save);

private:
    std::function<ContrastInfo&()> record_;
    std::function<void(bool)> success_callback_;
    std::function<void(const std::string&, const std::string&)> error_callback_;
    DialogPopup popup_;
    std::array<QLineEdit*, 3> inputs_{};
};

// 680 x 160 dp, not closed by a click outside.
ContrastDialog* show_contrast_settings(DialogHost& host, std::function<ContrastInfo&()> record,
                                       std::function<void(bool save)> success_callback,
                                       std::function<void(const std::string& title, const std::string& text)>
                                           error_callback);

}  // namespace brellix::dialogs
