#include "app/widgets/window_choosers.h"

#include "app/browser_import.h"
#include "dialogs/widgets/file_browser_dialog.h"

namespace brellix::app {

bool ChooserFileBrowser::show_dialog(const FileBrowserRequest& request,
                                     std::function<void(const std::string& path, const std::string& folder)> callback) {
    dialogs::BrowserRequest browser;
    browser.dialog_mode = std::string(dialogs::DialogMode::FILE);
    browser.title = request.title;
    browser.action_names = request.action_names;
    browser.paths = request.start_folder;
    browser.file_filters = request.file_filters;
    browser.sort_mode = std::string(request.sort_reversed ? dialogs::SortMode::REVERSED : dialogs::SortMode::NORMAL);
    dialogs::show_file_browser(*host_, std::move(browser),
                               [callback = std::move(callback)](const dialogs::FileSelection& selection,
                                                                const std::string& folder) {
                                   // One file is all this browser picks.
                                   if (const auto* path = std::get_if<std::string>(&selection)) callback(*path, folder);
                               });
    return true;
}

bool BrowserImportDialog::show_dialog(
    const nlohmann::ordered_json& import_path, const std::string& import_method, nlohmann::ordered_json& parameters,
    std::function<void(const std::string& command, nlohmann::ordered_json configuration)> callback,
    DialogErrorCallback error_callback, const std::string& /*qth_uuid*/) {
    dialogs::BrowserRequest browser;
    browser.dialog_mode = std::string(dialogs::DialogMode::FILEORLISTORFOLDER);
    browser.title = kImportBrowserTitle;
    browser.action_names = {kImportFileAction, kImportFolderAction};
    browser.paths = import_start_folder(import_path);
    browser.file_filters.assign(std::begin(kRecordingFilters), std::end(kRecordingFilters));
    browser.sort_mode = std::string(dialogs::SortMode::NORMAL);
    // The kept settings as they are now: the window keeps them while the browser is open.
    dialogs::show_file_browser(
        *host_, std::move(browser),
        [method = import_method, kept = parameters, callback = std::move(callback),
         error_callback = std::move(error_callback)](const dialogs::FileSelection& selection, const std::string&) {
            nlohmann::ordered_json source = std::visit([](const auto& chosen) { return nlohmann::ordered_json(chosen); },
                                                       selection);
            auto configuration = browser_import_configuration(method, kept, std::move(source));
            if (!configuration) {
                if (error_callback) error_callback("Import Error", configuration.message());
                return;
            }
            callback("OK", std::move(configuration).value());
        });
    return true;
}

}  // namespace brellix::app
