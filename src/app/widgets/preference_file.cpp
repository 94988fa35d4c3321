/*
 * Puts the platform's preferences store behind the interface the window uses. Calls go straight
 * through to the store that each opened object owns, and callers see only the abstract type.
 */
#include "app/widgets/preference_file.h"

#include <filesystem>

#include "platform/preferences_store.h"

namespace brellix::app {

namespace {
// The window's view of the preferences file.
class PreferenceFile : public PreferenceStore {
public:
    PreferenceFile(const std::string& folder, const std::string& file_name)
        : store_(std::filesystem::path(folder), file_name) {}

    std::optional<PrefValue> get(std::string_view key) const override { return store_.get(key); }
    Status update(std::string_view key, const PrefValue& value) override { return store_.update(key, value); }
    Status replace(const PrefValue& entries) override {
        // The entries come as one value with keys, while the store takes a list of pairs. All are
        // gathered first, so the store gets the whole set in a single call.
        PreferencesStore::Entries all;
        for (const auto& [key, value] : entries.items()) all.emplace_back(key, value);
        return store_.replace(all);
    }
    std::optional<StoreFileProblem> file_problem() const override { return store_.file_problem(); }
    void set_damaged_file_aside() override { store_.set_damaged_file_aside(); }

private:
    PreferencesStore store_;
};
}  // namespace

std::unique_ptr<PreferenceStore> open_preference_file(const std::string& folder, const std::string& file_name) {
    return std::make_unique<PreferenceFile>(folder, file_name);
}

}  // namespace brellix::app
