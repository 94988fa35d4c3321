/*
 * Turns the window's file request into the one the dialogs use, fixed to picking a single file,
 * and shows the browser on the shared host. The return value says only that the browser was asked
 * for; the path and its folder come through the callback.
 */
#include "app/widgets/window_choosers.h"

#include "dialogs/widgets/file_browser_dialog.h"

namespace brellix::app {

// The callback runs only for a selection that holds one path; any other kind is dropped without a
// call. It is not tested for being empty, so the caller has to pass one that can be called.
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

}  // namespace brellix::app
