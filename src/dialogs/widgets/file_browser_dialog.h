#pragma once
// The program's file and folder browser: a path line, the listing, a bar of
// drives or of the caller's places, and the action row ("Cancel", the file
// action, "Select multiple files" in list mode, the folder action). It opens in a
// popup of 0.9 of the window and hands back (selection, folder) after its popup
// has closed; "Cancel" hands back nothing.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "dialogs/file_browser_model.h"
#include "view/widgets/dialog_popup.h"

class QLineEdit;
class QPushButton;

namespace brellix {
class ToggleRow;
}

namespace brellix::dialogs {

class FileListView;

using ChooserCallback = std::function<void(const FileSelection& selection, const std::string& folder)>;

class FileBrowserDialog final : public QWidget {
public:
    FileBrowserDialog(DialogHost& host, BrowserRequest request, ChooserCallback callback,
                      const PlaceSystem& places = current_place_system());

    const FileBrowserModel& model() const { return model_; }
    void set_popup(DialogPopup popup) { popup_ = popup; }

    // What the widgets do, also for tests.
    void on_path_input();
    void open_bar_button(std::size_t index);
    void on_click(const std::string& path);
    void on_open(const std::string& path);
    void load_file();
    void load_folder();
    void select_list();
    void load_list(const FileSelection& selection);
    void cancel();

private:
    void build_path_line();
    void build_bar();
    void build_action_row();
    void show_selection();
    // Closes the popup, then hands the result over.
    void finish(ChooserResult result);

    DialogHost& host_;
    FileBrowserModel model_;
    ChooserCallback callback_;
    DialogPopup popup_;
    QLineEdit* path_line_ = nullptr;
    FileListView* listing_ = nullptr;
    QWidget* bar_ = nullptr;
    ToggleRow* places_row_ = nullptr;
    QWidget* button_box_ = nullptr;
    QPushButton* button_file_ = nullptr;
    QPushButton* button_folder_ = nullptr;
};

// Opens the browser above the open popups and returns its content.
FileBrowserDialog* show_file_browser(DialogHost& host, BrowserRequest request, ChooserCallback callback);

}  // namespace brellix::dialogs
