#include "app/widgets/preference_file.h"

#include <map>

namespace brellix::app {

namespace {
// Held in memory until the preferences file store is wired in.
class MemoryPreferences : public PreferenceStore {
public:
    std::optional<PrefValue> get(std::string_view key) const override {
        if (!entries_.contains(std::string(key))) return std::nullopt;
        return entries_.at(std::string(key));
    }
    Status update(std::string_view key, const PrefValue& value) override {
        entries_[std::string(key)] = value;
        return succeeded();
    }
    Status replace(const PrefValue& entries) override {
        entries_ = entries;
        return succeeded();
    }

private:
    PrefValue entries_ = PrefValue::object();
};
}  // namespace

std::unique_ptr<PreferenceStore> open_preference_file(const std::string&, const std::string&) {
    return std::make_unique<MemoryPreferences>();
}

}  // namespace brellix::app
