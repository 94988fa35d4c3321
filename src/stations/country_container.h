#pragma once
// The ITU country table: for each ITU country symbol the country's name, a region
// text and the locations (parts of the world) it is listed under. Read from
// "itu.csv" in the resources folder at the first use and kept unchanged until the
// program ends. Users: the station database panel (its region buttons), the log
// editor (the country of a log) and the country picker.
//
// itu.csv: "symbol,designation,region,location", the locations joined by "|".

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/outcome.h"

namespace brellix::stations {

struct CountryInfo {
    std::string symbol;       // the key of the table
    std::string designation;  // the country's name as users see it
    std::string region;       // kept, not read by the program
    std::string location;     // the location names joined by "|"
    std::vector<std::string> location_list;
    std::string search_text;  // lower-cased designation, a blank, lower-cased symbol
};

class CountryContainer {
public:
    static Outcome<CountryContainer> load(const std::filesystem::path& path);
    // From the text of a table file; `name` is the file named in messages.
    static Outcome<CountryContainer> parse(std::string_view text, const std::string& name);

    // Every record in file order; a symbol on several lines has several records.
    const std::vector<CountryInfo>& get_list() const { return country_list_; }
    // The record of exactly this symbol (the last line of it wins), or null.
    const CountryInfo* get_entry(std::string_view symbol) const;

private:
    static Outcome<CountryContainer> from_records(Outcome<std::vector<std::vector<std::string>>> records);

    std::vector<CountryInfo> country_list_;
    std::unordered_map<std::string, std::size_t> country_dict_;
};

inline constexpr std::string_view kCountryTableFileName = "itu.csv";

// The program's table from the resources folder, loaded at the first call. A
// failed load gives its message and leaves the table unloaded: the next call
// tries again. The table lives until the program ends; callers share it.
Outcome<const CountryContainer*> country_table();
// Tests: forget the loaded table.
void reset_country_table_for_testing();

}  // namespace brellix::stations
