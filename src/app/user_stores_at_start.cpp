/*
 * Gets the user's stores ready at start and collects what the user has to be told about them.
 * Preferences come first, then the receiving locations, and the notices keep that order. Nothing
 * is displayed here: the window start gets titled notices, the batch start plain log lines. A
 * problem with a store never stops the preparation.
 */
#include "app/user_stores_at_start.h"

#include <optional>

namespace brellix::app {

namespace {

StartNotice notice_of(UserStore store, const StoreFileProblem& problem) {
    StoreProblemNotice notice = store_problem_notice(store, problem);
    return StartNotice{std::move(notice.title), std::move(notice.text)};
}

}  // namespace

std::vector<StartNotice> prepare_user_stores(PreferenceStore& preferences, LocationStore* locations,
                                             const WindowSettings& settings) {
    std::vector<StartNotice> notices;
    preferences.set_damaged_file_aside();
    if (const auto problem = preferences.file_problem()) notices.push_back(notice_of(UserStore::preferences, *problem));
    // Without a location store only the preferences are prepared.
    if (locations == nullptr) return notices;

    std::optional<std::string> added;
    Status saved = succeeded();
    if (locations->empty()) {
        // At least one location exists: named after the old preference, with the
        // MWLIST identity when access is set up.
        const bool mwlist_access = !settings.mwlist_email.empty() && !settings.mwlist_omid.empty();
        // Remembered for the notice below as well; only the exact text "not set" is replaced by
        // "Default".
        added = settings.qth != "not set" ? settings.qth : "Default";
        saved = locations->add_qth_entry(*added, mwlist_access ? settings.mwlist_omid : "");
    }
    // Asked after the entry was added, so a problem that arose while saving it can show up here.
    // The file problem takes precedence over the failed save, which gives this store one notice at
    // most.
    if (const auto problem = locations->file_problem()) {
        StartNotice notice = notice_of(UserStore::receiving_locations, *problem);
        if (added) notice.text += "\nThe receiving location \"" + *added + "\" was made in its place.";
        notices.push_back(std::move(notice));
    } else if (!saved) {
        // Reached when the store reports no file problem but adding the entry failed; `saved`
        // starts as a success, so a store that already had entries gives no notice here.
        notices.push_back(StartNotice{"Receiving locations", saved.message()});
    }
    return notices;
}

// Each store with a problem adds one line, preferences first; without problems the list is empty.
std::vector<std::string> batch_start_notes(const std::optional<StoreFileProblem>& preferences,
                                           const std::optional<StoreFileProblem>& locations) {
    std::vector<std::string> notes;
    if (preferences) notes.push_back(store_problem_log_line(UserStore::preferences, *preferences));
    if (locations) notes.push_back(store_problem_log_line(UserStore::receiving_locations, *locations));
    return notes;
}

}  // namespace brellix::app
