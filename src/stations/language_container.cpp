/*
 * Turns records of five fields separated by "|" into a list in file order plus an index from
 * alpha3b to list position, and keeps one such table for the process. load() and parse() differ
 * only in where the text comes from; from_records() builds the table for both or passes the
 * failure message on. language_table() loads at the first call and stores the table only on
 * success.
 */
#include "stations/language_container.h"

#include <memory>

#include "platform/debug.h"
#include "platform/text_case.h"
#include "stations/table_file.h"

namespace brellix::stations {

namespace {

// Bytes of multi-byte UTF-8 characters never match, whether char is signed (they are negative) or
// unsigned (they are 0x80 or more), so trimming cannot cut into a letter.
bool is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x1c && c <= 0x1f); }

std::string trimmed(std::string_view text) {
    while (!text.empty() && is_white(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_white(text.back())) text.remove_suffix(1);
    return std::string(text);
}

LanguageInfo language_from(std::vector<std::string> fields) {
    LanguageInfo info;
    info.alpha3b = std::move(fields[0]);
    info.alpha3t = std::move(fields[1]);
    info.alpha2 = std::move(fields[2]);
    info.name = std::move(fields[3]);
    info.name_f = std::move(fields[4]);
    // "Spanish; Castilian" becomes "Spanish". trimmed() returns a new string, so the view into
    // info.name is no longer in use when the name is overwritten.
    if (const auto semicolon = info.name.find(';'); semicolon != std::string::npos)
        info.name = trimmed(std::string_view(info.name).substr(0, semicolon));
    // Made after the cut, so the further English names are not part of the search text.
    info.search_text = lower_case_text(info.name + " " + info.alpha3b);
    return info;
}

std::unique_ptr<LanguageContainer>& loaded_table() {
    static std::unique_ptr<LanguageContainer> table;
    return table;
}

}  // namespace

Outcome<LanguageContainer> LanguageContainer::load(const std::filesystem::path& path) {
    return from_records(read_table_file(path, '|', 5));
}

Outcome<LanguageContainer> LanguageContainer::parse(std::string_view text, const std::string& name) {
    return from_records(parse_table_text(text, '|', 5, name));
}

Outcome<LanguageContainer> LanguageContainer::from_records(Outcome<std::vector<std::vector<std::string>>> records) {
    if (!records) return Outcome<LanguageContainer>::failure(records.message());
    LanguageContainer table;
    for (auto& fields : records.value()) {
        table.language_list_.push_back(language_from(std::move(fields)));
        // The position of the record just added; a later line with the same code overwrites it,
        // while the earlier record stays in the list.
        table.language_dict_[table.language_list_.back().alpha3b] = table.language_list_.size() - 1;
    }
    return Outcome<LanguageContainer>::success(std::move(table));
}

const LanguageInfo* LanguageContainer::get_entry(std::string_view alpha3b) const {
    const auto found = language_dict_.find(std::string(alpha3b));
    return found == language_dict_.end() ? nullptr : &language_list_[found->second];
}

Outcome<const LanguageContainer*> language_table() {
    auto& table = loaded_table();
    if (!table) {
        const auto path = resources_folder() / kLanguageTableFileName;
        auto loaded = LanguageContainer::load(path);
        if (!loaded) return Outcome<const LanguageContainer*>::failure(loaded.message());
        table = std::make_unique<LanguageContainer>(std::move(loaded).value());
        debug_print("Loaded languages from " + path.string());
    }
    return Outcome<const LanguageContainer*>::success(table.get());
}

// Pointers obtained from language_table() dangle after this.
void reset_language_table_for_testing() { loaded_table().reset(); }

}  // namespace brellix::stations
