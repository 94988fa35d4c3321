#pragma once
// The country and language pickers' rules, one set for both: the search (a
// lower-case substring of "name code"), the groups (the recent choices first,
// then the five continents for countries or "All Languages" for languages), the
// grid of two columns with its headings and fillers, Enter with a single match,
// and the recent list (a chosen code moves to the front; a new one goes in front
// and the list is cut to 8).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brellix::stations {
class CountryContainer;
class LanguageContainer;
}  // namespace brellix::stations

namespace brellix::dialogs {

// One country or language as the picker shows it.
struct PickerRecord {
    std::string label;      // the country's designation, the language's name
    std::string code;       // ITU symbol, ISO 639-2 bibliographic code
    std::string location;   // the continents of a country, joined by "|"
    std::string search_text;  // lower-case "label code"
};

// A table in file order, with the record each code stands for (the last line of
// a code wins, as in the stations' tables).
class PickerTable {
public:
    static PickerTable countries(const stations::CountryContainer& table);
    static PickerTable languages(const stations::LanguageContainer& table);
    explicit PickerTable(std::vector<PickerRecord> records);

    const std::vector<PickerRecord>& records() const { return records_; }
    // The position of the code's record, none for a code the table does not know.
    std::optional<std::size_t> find(std::string_view code) const;

private:
    std::vector<PickerRecord> records_;
    std::unordered_map<std::string, std::size_t> index_;
};

enum class PickerGrouping { Continents, AllLanguages };

struct PickerChoice {
    std::string label;
    std::string code;
    bool operator==(const PickerChoice&) const = default;
};

struct PickerCell {
    enum class Kind { Heading, Entry, Filler };
    Kind kind = Kind::Filler;
    std::string text;     // heading text, or "label (code)"
    PickerChoice choice;  // entries only
    bool operator==(const PickerCell&) const = default;
};

inline constexpr std::size_t kPickerColumns = 2;
inline constexpr std::size_t kRecentListSize = 8;
inline constexpr std::string_view kContinents[] = {"Africa", "America", "Asia", "Europe", "Oceania"};

// The lent recent list, changed in place.
void update_lru(std::vector<std::string>& recent, const std::string& code, std::size_t size = kRecentListSize);

class PickerModel {
public:
    // `recent` is the caller's list; the model changes it in place on a choice.
    PickerModel(const PickerTable& table, PickerGrouping grouping, std::vector<std::string>& recent);

    // The search line changed: the grid is built anew.
    void set_search(std::string_view typed);
    const std::string& search_text() const { return search_text_; }
    const std::vector<PickerCell>& cells() const { return cells_; }
    // Positions of the records that pass the search, in table order.
    const std::vector<std::size_t>& filtered() const { return filtered_; }

    // Enter: the only record that passes the search, if there is exactly one.
    std::optional<PickerChoice> enter_selection() const;
    // A choice: its code goes to the front of the recent list.
    void choose(const PickerChoice& choice);

private:
    void fill_list();
    void add_group(std::string_view heading, std::vector<std::size_t> members);

    const PickerTable& table_;
    PickerGrouping grouping_;
    std::vector<std::string>& recent_;
    std::string search_text_;
    std::vector<std::size_t> filtered_;
    std::vector<PickerCell> cells_;
};

}  // namespace brellix::dialogs
