#pragma once
// "Import SDR recording": the popup in which the user picks the recordings (one
// file, a folder or a list), the receiving location and the analysis method with
// its configuration and the advanced settings. "Import SDR recording" hands the
// configuration of this one import to the caller after the popup has closed;
// "Cancel" only closes. The saved import parameters are completed at opening and
// pruned when an import is confirmed (dialogs/import_dialog_model.h).

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/import_dialog_model.h"
#include "dialogs/widgets/method_config_dialog.h"
#include "view/widgets/dialog_popup.h"

class QLineEdit;
class QPushButton;

namespace brellix {
class FocusKeeper;
class QthContainer;
class ToggleRow;
}  // namespace brellix

namespace brellix::dialogs {

// What the file browser is asked for when the user presses "Select...".
struct SourceRequest {
    std::string title;
    std::vector<std::string> action_names;
    std::string start_folder;
    std::vector<std::string> file_filters;
};

// Opens the program's file browser; a choice comes back as the new source, and
// leaving the browser without one calls nothing.
using SourceChooser = std::function<void(const SourceRequest& request, std::function<void(ImportSource)> chosen)>;

struct ImportDialogServices {
    QthContainer* locations = nullptr;
    SourceChooser choose_source;
};

class ImportDialog final : public QWidget {
public:
    ImportDialog(DialogHost& host, ImportDialogServices services, ImportSource source, std::string_view import_method,
                 Json& parameters, std::function<void(Json configuration)> import_callback,
                 PairErrorCallback error_callback, std::string_view qth_uuid);

    ImportDialogModel& model() { return model_; }
    void set_popup(DialogPopup popup) { popup_ = popup; }
    FocusKeeper* focus_keeper() const { return focus_keeper_; }

    void on_select();
    void on_method_enable(std::size_t row);
    void on_method_configure(std::size_t row);
    void on_qth();
    void on_advanced();
    void on_cancel();
    void on_import();
    void set_import_path(ImportSource source);

private:
    QWidget* build_source_rows();
    QWidget* build_location_rows();
    QWidget* build_method_box();
    QWidget* header_row(std::initializer_list<std::pair<const char*, int>> labels);

    DialogHost& host_;
    ImportDialogServices services_;
    ImportDialogModel model_;
    std::function<void(Json)> on_import_;
    PairErrorCallback error_callback_;
    DialogPopup popup_;
    QLineEdit* source_ = nullptr;
    QPushButton* btn_qth_ = nullptr;
    std::vector<ToggleRow*> method_enable_;
    FocusKeeper* focus_keeper_ = nullptr;
};

// 880 x 600 dp, not closed by a click outside; F1 shows the import help.
ImportDialog* show_import_dialog(DialogHost& host, ImportDialogServices services, ImportSource source,
                                 std::string_view import_method, Json& parameters,
                                 std::function<void(Json configuration)> import_callback,
                                 PairErrorCallback error_callback, std::string_view qth_uuid);

}  // namespace brellix::dialogs
