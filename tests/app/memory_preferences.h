#pragma once
// A preferences store in memory for the window's tests: counts its writes and can
// be told to refuse them.

#include <string>

#include "app/main_window_preferences.h"

namespace brellix::app {

class MemoryPreferences : public PreferenceStore {
public:
    std::optional<PrefValue> get(std::string_view key) const override {
        if (!entries.contains(std::string(key))) return std::nullopt;
        return entries.at(std::string(key));
    }
    Status update(std::string_view key, const PrefValue& value) override {
        if (refuse) return failed("disk full");
        entries[std::string(key)] = value;
        ++writes;
        return succeeded();
    }
    Status replace(const PrefValue& all) override {
        if (refuse) return failed("disk full");
        entries = all;
        ++writes;
        return succeeded();
    }
    PrefValue entries = PrefValue::object();
    int writes = 0;
    bool refuse = false;
};

}  // namespace brellix::app
