#pragma once
// The small dialogs the logbook opens but does not own: the country and
// language pickers and the one-line text input. The window hands in the real
// ones; each reports through its callback and calls nothing when dismissed.

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace brellix {

class LogbookPickers {
public:
    virtual ~LogbookPickers() = default;

    // The country picker: the chosen country's name and ITU code. It moves the code
    // to the front of `lru_countries` (at most 8 codes), changing the list in place.
    virtual void pick_country(nlohmann::ordered_json& lru_countries,
                              std::function<void(const std::string& designation, const std::string& symbol)> on_select) = 0;
    // The language picker: the chosen language's name and ISO 639-2 code, with
    // `lru_languages` kept the same way.
    virtual void pick_language(nlohmann::ordered_json& lru_languages,
                               std::function<void(const std::string& name, const std::string& alpha3b)> on_select) = 0;

    struct TextInput {
        std::string title;
        std::string abort_caption;
        std::string confirm_caption;
        std::string text;
        bool select_all = false;
    };
    // The one-line input: the text as typed when confirmed (never blank), nothing
    // when aborted.
    virtual void ask_text(const TextInput& input, std::function<void(std::optional<std::string> text)> on_done) = 0;
};

}  // namespace brellix
