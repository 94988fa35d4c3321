/*
 * Shows the import dialog and supplies what it needs from the program: a store of receiving
 * locations and a chooser that runs the file browser. The window's JSON path becomes an
 * ImportSource on the way in, a selection in the browser comes back to the dialog as another, and
 * the finished configuration goes to the window's callback.
 */
#include "app/widgets/window_import_dialog.h"

#include "dialogs/widgets/file_browser_dialog.h"
#include "dialogs/widgets/import_dialog.h"
#include "stations/qth_container.h"

namespace brellix::app {

namespace {

// "Select..." of the import dialog: a file, a folder or a list of recordings.
dialogs::SourceChooser recording_chooser(std::shared_ptr<DialogHost> host) {
    // The host is captured as a shared_ptr copy, so it stays alive as long as the chooser, which
    // is moved into the dialog's services.
    return [host](const dialogs::SourceRequest& request, std::function<void(dialogs::ImportSource)> chosen) {
        dialogs::BrowserRequest browser;
        browser.dialog_mode = std::string(dialogs::DialogMode::FILEORLISTORFOLDER);
        browser.title = request.title;
        browser.action_names = request.action_names;
        browser.paths = request.start_folder;
        browser.file_filters = request.file_filters;
        browser.sort_mode = std::string(dialogs::SortMode::NORMAL);
        dialogs::show_file_browser(*host, std::move(browser),
                                   [chosen = std::move(chosen)](const dialogs::FileSelection& selection,
                                                                const std::string&) {
                                       // The generic lambda builds an ImportSource from whichever
                                       // alternative the selection holds. A new alternative that
                                       // ImportSource cannot be built from would stop the
                                       // compilation here.
                                       chosen(std::visit([](const auto& picked) { return dialogs::ImportSource(picked); },
                                                         selection));
                                   });
    };
}

}  // namespace

bool WindowImportDialog::show_dialog(
    const nlohmann::ordered_json& import_path, const std::string& import_method, nlohmann::ordered_json& parameters,
    std::function<void(const std::string& command, nlohmann::ordered_json configuration)> callback,
    DialogErrorCallback error_callback, const std::string& qth_uuid) {
    dialogs::ImportDialogServices services;
    // The fallback is looked up at each opening and not in the constructor, so building this
    // object does not touch the program-wide store.
    services.locations = locations_ != nullptr ? locations_ : &get_qth_container();
    services.choose_source = recording_chooser(host_);
    // The caller's own parameters object is passed on, not a copy made here, so changes the dialog
    // makes to it are seen by the caller.
    dialogs::show_import_dialog(
        *host_, std::move(services), dialogs::import_source_from_json(import_path), import_method, parameters,
        [callback = std::move(callback)](nlohmann::ordered_json configuration) {
            // The window expects a command name, which the dialog does not give, so a finished
            // configuration is reported as "OK".
            if (callback) callback("OK", std::move(configuration));
        },
        std::move(error_callback), qth_uuid);
    return true;
}

}  // namespace brellix::app
