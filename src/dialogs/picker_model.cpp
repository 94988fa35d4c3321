/*
 * Builds the picker's grid from a table of records, the search text and the caller's recent codes.
 * PickerTable turns a station table into uniform records with an index by code. PickerModel
 * refills filtered_ and then cells_ on construction and after each change of the search, while
 * choose alters only the recent list, so the grid shows a choice at the next refill. The model
 * refers to the table and the recent list without copying them, so both must outlive it.
 */
#include "dialogs/picker_model.h"

#include <algorithm>
#include <unordered_set>

#include "platform/text_case.h"
#include "stations/country_container.h"
#include "stations/language_container.h"

namespace brellix::dialogs {

PickerTable::PickerTable(std::vector<PickerRecord> records) : records_(std::move(records)) {
    // A repeated code overwrites its index, yet its earlier records stay in records_ and can still
    // appear in the grid.
    for (std::size_t i = 0; i < records_.size(); ++i) index_[records_[i].code] = i;
}

PickerTable PickerTable::countries(const stations::CountryContainer& table) {
    std::vector<PickerRecord> records;
    records.reserve(table.get_list().size());
    for (const stations::CountryInfo& country : table.get_list())
        records.push_back({country.designation, country.symbol, country.location, country.search_text});
    return PickerTable(std::move(records));
}

PickerTable PickerTable::languages(const stations::LanguageContainer& table) {
    std::vector<PickerRecord> records;
    records.reserve(table.get_list().size());
    for (const stations::LanguageInfo& language : table.get_list())
        records.push_back({language.name, language.alpha3b, {}, language.search_text});
    return PickerTable(std::move(records));
}

std::optional<std::size_t> PickerTable::find(std::string_view code) const {
    const auto found = index_.find(std::string(code));
    if (found == index_.end()) return std::nullopt;
    return found->second;
}

// A known code moves to the front and the others keep their order: choosing C in A, B, C, D gives
// C, A, B, D. The size limit is applied only when a new code is inserted.
void update_lru(std::vector<std::string>& recent, const std::string& code, std::size_t size) {
    const auto found = std::find(recent.begin(), recent.end(), code);
    if (found != recent.end()) {
        std::rotate(recent.begin(), found, found + 1);
        return;
    }
    recent.insert(recent.begin(), code);
    if (recent.size() > size) recent.resize(size);
}

PickerModel::PickerModel(const PickerTable& table, PickerGrouping grouping, std::vector<std::string>& recent)
    : table_(table), grouping_(grouping), recent_(recent) {
    fill_list();
}

void PickerModel::set_search(std::string_view typed) {
    // The records' search texts are lower-case, so the typed text must be too for the plain
    // substring test.
    search_text_ = lower_case_text(typed);
    fill_list();
}

void PickerModel::fill_list() {
    const auto& records = table_.records();
    filtered_.clear();
    for (std::size_t i = 0; i < records.size(); ++i)
        if (search_text_.empty() || records[i].search_text.find(search_text_) != std::string::npos)
            filtered_.push_back(i);
    const std::unordered_set<std::size_t> passing(filtered_.begin(), filtered_.end());

    std::vector<std::size_t> recent;
    // Recent codes that the table does not know or the search excludes are skipped here but stay
    // in the caller's list.
    for (const std::string& code : recent_)
        if (const auto found = table_.find(code); found && passing.contains(*found)) recent.push_back(*found);

    cells_.clear();
    if (!recent.empty()) add_group("Least Recent", std::move(recent));
    // filtered_ is passed as a copy, so the sorting in add_group leaves its table order alone.
    if (grouping_ == PickerGrouping::AllLanguages) {
        // The heading stays even when nothing passes the search.
        add_group("All Languages", filtered_);
        return;
    }
    // A country whose location names two continents appears under both; one that names none of the
    // five gets no cell here, though it still counts in filtered_.
    for (std::string_view continent : kContinents) {
        std::vector<std::size_t> members;
        for (std::size_t i : filtered_)
            if (records[i].location.find(continent) != std::string::npos) members.push_back(i);
        if (!members.empty()) add_group(continent, std::move(members));
    }
}

// Sorting applies to the recent group too, so it shows its entries by label and not by recency.
void PickerModel::add_group(std::string_view heading, std::vector<std::size_t> members) {
    const auto& records = table_.records();
    // Plain character codes: upper case before lower case; equal labels keep their order.
    std::stable_sort(members.begin(), members.end(),
                     [&](std::size_t a, std::size_t b) { return records[a].label < records[b].label; });
    cells_.push_back({PickerCell::Kind::Heading, std::string(heading), {}});
    // Fillers complete the heading's row and, below, the last row of entries, so each group starts
    // in the first column. Five entries in two columns need one filler.
    for (std::size_t i = 1; i < kPickerColumns; ++i) cells_.push_back({});
    for (std::size_t i : members) {
        const PickerRecord& record = records[i];
        cells_.push_back({PickerCell::Kind::Entry, record.label + " (" + record.code + ")", {record.label, record.code}});
    }
    if (const std::size_t rest = members.size() % kPickerColumns; rest != 0)
        for (std::size_t i = rest; i < kPickerColumns; ++i) cells_.push_back({});
}

// Counts records, not cells: a single match shown under the recent heading and two continents is
// still one match.
std::optional<PickerChoice> PickerModel::enter_selection() const {
    if (filtered_.size() != 1) return std::nullopt;
    const PickerRecord& record = table_.records()[filtered_.front()];
    return PickerChoice{record.label, record.code};
}

void PickerModel::choose(const PickerChoice& choice) { update_lru(recent_, choice.code); }

}  // namespace brellix::dialogs
