#pragma once
// The ISO 639-2 language table: for each bibliographic three-letter code its
// terminologic code, two-letter code, English and French name. Read from
// "ISO-639-2_utf-8.txt" in the resources folder at the first use and kept until
// the program ends, like the country table. Users: the log editor and the
// language picker.
//
// ISO-639-2_utf-8.txt: "alpha3b|alpha3t|alpha2|English|French", one language a
// line; several names of one language are separated by ";".

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/outcome.h"

namespace brellix::stations {

struct LanguageInfo {
    std::string alpha3b;  // the key of the table
    std::string alpha3t;  // empty unless it differs from alpha3b
    std::string alpha2;
    std::string name;         // the first English name only, trimmed
    std::string name_f;       // as the file has it
    std::string search_text;  // lower-cased name, a blank, lower-cased alpha3b
};

class LanguageContainer {
public:
    static Outcome<LanguageContainer> load(const std::filesystem::path& path);
    static Outcome<LanguageContainer> parse(std::string_view text, const std::string& name);

    const std::vector<LanguageInfo>& get_list() const { return language_list_; }
    // The record of exactly this bibliographic code (the last line wins), or null;
    // terminologic and two-letter codes are no keys.
    const LanguageInfo* get_entry(std::string_view alpha3b) const;

private:
    static Outcome<LanguageContainer> from_records(Outcome<std::vector<std::vector<std::string>>> records);

    std::vector<LanguageInfo> language_list_;
    std::unordered_map<std::string, std::size_t> language_dict_;
};

inline constexpr std::string_view kLanguageTableFileName = "ISO-639-2_utf-8.txt";

// The program's table, loaded at the first call; as country_table().
Outcome<const LanguageContainer*> language_table();
void reset_language_table_for_testing();

}  // namespace brellix::stations
