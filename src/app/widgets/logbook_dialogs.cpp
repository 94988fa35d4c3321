/*
 * Translates the logbook's dialog requests into the request and callback types of the shared
 * dialogs, and their answers back again. Each method fills in a request, opens the dialog on host_
 * and leaves the answer to a callback, so captured state has to last until then. Both pickers
 * share pick, which also looks after the recent list.
 */
#include "app/widgets/logbook_dialogs.h"

#include <memory>
#include <vector>

#include "dialogs/widgets/file_browser_dialog.h"
#include "dialogs/widgets/picker_dialog.h"
#include "dialogs/widgets/text_input_dialog.h"
#include "stations/widgets/qth_manager_dialog.h"
#include "view/widgets/dialog_popup.h"

namespace brellix::app {

namespace {

using Json = nlohmann::ordered_json;
using Opener = dialogs::PickerDialog* (*)(DialogHost&, dialogs::PickerCallback, std::vector<std::string>&);

// The pickers keep their recent list as texts; the window keeps it as a stored
// list. The picker works on a copy that goes back into the window's list when a
// choice is made.
void pick(DialogHost& host, Opener open, Json& lru, std::function<void(const std::string&, const std::string&)> on_select) {
    // Shared with the callback below, so the list the picker was given by reference lives as long
    // as that callback. The callback also holds lru by reference, so the caller's list must
    // outlive the picker.
    auto recent = std::make_shared<std::vector<std::string>>();
    // Anything but an array gives an empty list, and entries that are not strings are skipped:
    // ["D", 5, "F"] becomes D, F.
    if (lru.is_array())
        for (const Json& code : lru)
            if (code.is_string()) recent->push_back(code.get<std::string>());
    open(host,
         [&lru, recent, on_select = std::move(on_select)](const std::string& command, const dialogs::PickerChoice& choice) {
             // Other commands leave the stored list as it was.
             if (command != "select") return;
             // Stored before on_select runs, so the handler already sees the updated list. Skipped
             // entries are lost at this point.
             lru = Json(*recent);
             on_select(choice.label, choice.code);
         },
         *recent);
}

}  // namespace

void LogbookDialogs::pick_country(Json& lru_countries, std::function<void(const std::string&, const std::string&)> on_select) {
    pick(host_, &dialogs::show_country_picker, lru_countries, std::move(on_select));
}

void LogbookDialogs::pick_language(Json& lru_languages,
                                   std::function<void(const std::string&, const std::string&)> on_select) {
    pick(host_, &dialogs::show_language_picker, lru_languages, std::move(on_select));
}

void LogbookDialogs::ask_text(const TextInput& input, std::function<void(std::optional<std::string>)> on_done) {
    dialogs::TextInputRequest request;
    request.title = input.title;
    // The order counts: abort comes first, confirm second.
    request.action_list = {input.abort_caption, input.confirm_caption};
    request.input_string = input.text;
    request.select_all = input.select_all;
    dialogs::show_text_input(host_, request,
                             [on_done = std::move(on_done)](const std::optional<std::string>& text) { on_done(text); });
}

void LogbookDialogs::select_qth(std::function<void(const QthEntry&)> on_select,
                                std::function<void(const std::string&, const std::string&)> on_message) {
    stations::QthManagerCallbacks callbacks;
    callbacks.select = std::move(on_select);
    callbacks.message = std::move(on_message);
    // The container is fetched anew each time the dialog opens, not kept from construction.
    stations::show_qth_manager(host_, qth_container_(), std::move(callbacks), true);
}

void LogbookDialogs::choose_recording(const RecordingBrowserRequest& request,
                                      std::function<void(const std::string&, const std::string&)> on_select) {
    dialogs::BrowserRequest browser;
    browser.dialog_mode = std::string(dialogs::DialogMode::FILE);
    browser.title = request.title;
    browser.action_names = request.action_names;
    std::vector<dialogs::BrowserPlace> places;
    for (const auto& [name, path] : request.places) places.push_back(dialogs::BrowserPlace{name, path});
    browser.paths = std::move(places);
    browser.file_filters = request.file_filters;
    browser.sort_mode = std::string(dialogs::SortMode::NORMAL);
    dialogs::show_file_browser(host_, std::move(browser),
                               [on_select = std::move(on_select)](const dialogs::FileSelection& selection,
                                                                  const std::string& folder) {
                                   // Only a selection that holds a single string is passed on; any
                                   // other kind ends here without a call.
                                   if (const auto* file = std::get_if<std::string>(&selection)) on_select(*file, folder);
                               });
}

}  // namespace brellix::app
