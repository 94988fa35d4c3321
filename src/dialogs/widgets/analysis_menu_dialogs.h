#pragma once
// The menus behind the main window's "Analysis" and "More" buttons: the choice of
// the analysis on show, and "Analysis Options". Both close on a click outside
// without answering; a row closes its popup and then hands its word to the caller.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/analysis_menus.h"
#include "view/widgets/dialog_popup.h"

namespace brellix::dialogs {

// (command, analysis name): "open_analysis" with a name, or an action word with "".
using MenuCallback = std::function<void(const std::string& command, const std::string& analysis_name)>;

class MenuDialog final : public QWidget {
public:
    MenuDialog(const char* id, const std::vector<MenuRow>& rows, MenuCallback callback, int spacer_height);
    void set_popup(DialogPopup popup) { popup_ = popup; }
    // A row (its position) or "Cancel" (none).
    void on_row(std::optional<std::size_t> row);

private:
    std::vector<MenuRow> rows_;
    MenuCallback callback_;
    DialogPopup popup_;
};

// "Select Analysis": 640 dp wide, 35 dp per analysis plus 125 dp high.
MenuDialog* show_analysis_selection(DialogHost& host, const std::vector<std::string>& analysis_list,
                                    const std::optional<std::string>& active_analysis_name, MenuCallback callback);
// "Analysis Options": 680 x 370 dp.
MenuDialog* show_more_options(DialogHost& host, MenuCallback callback, bool all_channels_mode,
                              bool have_calibration_data);

}  // namespace brellix::dialogs
