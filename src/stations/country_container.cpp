/*
 * Turns comma-separated country records into a list in file order plus an index from symbol to
 * list position, and keeps one such table for the process. File and text input meet in
 * from_records(), which passes a read failure on with its message. country_table() fills the slot
 * behind loaded_table() at the first successful load and afterwards hands out the same pointer.
 */
#include "stations/country_container.h"

#include <memory>

#include "platform/debug.h"
#include "platform/text_case.h"
#include "stations/table_file.h"

namespace brellix::stations {

namespace {

// Empty pieces are kept: "A||B" gives "A", "" and "B", and an empty text gives one empty name, so
// the result has at least one element.
std::vector<std::string> split_locations(const std::string& location) {
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        const auto bar = location.find('|', start);
        names.push_back(location.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) return names;
        start = bar + 1;
    }
}

CountryInfo country_from(TableRecord fields) {
    CountryInfo info;
    info.symbol = std::move(fields[0]);
    info.designation = std::move(fields[1]);
    info.region = std::move(fields[2]);
    info.location = std::move(fields[3]);
    info.location_list = split_locations(info.location);
    // Built from info, since the fields have been moved from by now.
    info.search_text = lower_case_text(info.designation + " " + info.symbol);
    return info;
}

std::unique_ptr<CountryContainer>& loaded_table() {
    static std::unique_ptr<CountryContainer> table;
    return table;
}

}  // namespace

Outcome<CountryContainer> CountryContainer::load(const std::filesystem::path& path) {
    return from_records(read_table_file(path, ',', 4));
}

Outcome<CountryContainer> CountryContainer::parse(std::string_view text, const std::string& name) {
    return from_records(parse_table_text(text, ',', 4, name));
}

Outcome<CountryContainer> CountryContainer::from_records(Outcome<std::vector<TableRecord>> records) {
    if (!records) return Outcome<CountryContainer>::failure(records.message());
    CountryContainer table;
    for (auto& fields : records.value()) {
        table.country_list_.push_back(country_from(std::move(fields)));
        // Positions rather than pointers, because the growing vector moves its records. If records
        // 0 and 5 share a symbol, the index ends at 5 while both stay in the list.
        table.country_dict_[table.country_list_.back().symbol] = table.country_list_.size() - 1;
    }
    return Outcome<CountryContainer>::success(std::move(table));
}

const CountryInfo* CountryContainer::get_entry(std::string_view symbol) const {
    const auto found = country_dict_.find(std::string(symbol));
    return found == country_dict_.end() ? nullptr : &country_list_[found->second];
}

Outcome<const CountryContainer*> country_table() {
    auto& table = loaded_table();
    if (!table) {
        const auto path = resources_folder() / kCountryTableFileName;
        auto loaded = CountryContainer::load(path);
        if (!loaded) return Outcome<const CountryContainer*>::failure(loaded.message());
        table = std::make_unique<CountryContainer>(std::move(loaded).value());
        debug_print("Loaded ITU list from " + path.string());
    }
    return Outcome<const CountryContainer*>::success(table.get());
}

// Pointers obtained from country_table() dangle after this.
void reset_country_table_for_testing() { loaded_table().reset(); }

}  // namespace brellix::stations
