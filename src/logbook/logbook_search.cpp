/*
 * Searches the logbook by four comma-list filters and keeps four presets of them. A search runs in
 * two steps: verify_input checks the frequencies, rewrites the fields in cleaned form and stores
 * them in the shared search parameters, then fill_list splits the cleaned fields again and makes
 * the result rows. Presets live in the same parameters, under the field keys with the preset's
 * number added, and their names in the "presets" array. Recalling one fills the fields and goes
 * through the same search. Answers from the pickers arrive in callbacks that first check that the
 * dialog still exists.
 */
#include "logbook/logbook_search.h"

#include <algorithm>
#include <chrono>

#include "logbook/log_row_text.h"
#include "logbook/text_rules.h"
#include "platform/number_text.h"
#include "platform/text_case.h"

namespace brellix {

using Json = nlohmann::ordered_json;

namespace {

// Indexed by the value of SearchField, so the order must match the enum: Countries is 2 and gives
// "countries".
constexpr const char* kFieldKeys[] = {"frequencies", "stations", "countries", "details"};
// The order in which missing keys are added to the mapping.
constexpr SearchField kKeyOrder[] = {SearchField::Stations, SearchField::Countries, SearchField::Details,
                                     SearchField::Frequencies};
constexpr auto kPresetRelease = std::chrono::milliseconds(100);

std::string key_of(SearchField field) { return kFieldKeys[static_cast<std::size_t>(field)]; }

// Keeps empty parts, so n separators give n + 1 parts: "a,,b" gives "a", "" and "b", and an empty
// text gives one empty part.
std::vector<std::string> split_at(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        parts.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// A range "low-high": exactly two parts, each a number once trimmed.
std::optional<std::pair<double, double>> frequency_range(const std::string& item) {
    // "5900-6200" gives 5900 and 6200, while "1-2-3" splits into three parts and is refused.
    const std::vector<std::string> parts = split_at(item, '-');
    if (parts.size() != 2) return std::nullopt;
    const auto low = parse_real(trim_spaces(parts[0]));
    const auto high = parse_real(trim_spaces(parts[1]));
    if (!low || !high) return std::nullopt;
    return std::pair{*low, *high};
}

bool contains_any(const std::string& upper_text, const std::vector<std::string>& items) {
    return std::any_of(items.begin(), items.end(),
                       [&](const std::string& item) { return upper_text.find(item) != std::string::npos; });
}

}  // namespace

// The flag decides only the case of `cleaned`; the returned items are upper-cased either way,
// ready for comparison. Spaces are taken off in `cleaned` alone, so the items are trimmed only
// when the text was cleaned by an earlier pass. " bbc , voa" without the flag makes `cleaned`
// "bbc,voa", and a second pass over that returns "BBC" and "VOA".
std::vector<std::string> cleaned_up_list(const std::string& text, bool text_upper_case, std::string& cleaned) {
    const std::vector<std::string> items = split_at(text, ',');
    cleaned.clear();
    for (const std::string& item : items) {
        const std::string_view trimmed = trim_spaces(item);
        cleaned += text_upper_case ? upper_case_text(trimmed) : std::string(trimmed);
        cleaned += ',';
    }
    while (!cleaned.empty() && cleaned.back() == ',') cleaned.pop_back();
    // Splitting an empty text gives one empty part; returning no items instead lets callers see
    // the filter as unset.
    if (items.size() == 1 && items.front().empty()) return {};
    std::vector<std::string> upper;
    upper.reserve(items.size());
    for (const std::string& item : items) upper.push_back(upper_case_text(item));
    return upper;
}

LogbookSearch::LogbookSearch(LogbookSearchHost& host, LogbookPickers& pickers, Scheduler& scheduler,
                             Json& search_parameters, Json& lru_countries, std::function<LogbookAccess()> logbook)
    : host_(host),
      pickers_(pickers),
      scheduler_(scheduler),
      search_parameters_(search_parameters),
      lru_countries_(lru_countries),
      logbook_(std::move(logbook)) {
    // Key access on a JSON string, number or array throws, so anything but an object is replaced
    // before the keys are filled in.
    if (!search_parameters_.is_object()) search_parameters_ = Json::object();
    for (const SearchField field : kKeyOrder)
        if (!search_parameters_.contains(key_of(field))) search_parameters_[key_of(field)] = "";
    if (!search_parameters_.contains("presets")) search_parameters_["presets"] = Json::array({"", "", "", ""});
    config_preset_buttons();
    // The fields start with the texts stored by the last valid search; a stored value that is not
    // a string gives an empty field.
    for (const SearchField field : kKeyOrder) inputs_[index(field)] = parameter(key_of(field));
}

std::string LogbookSearch::parameter(const std::string& key) const {
    const auto found = search_parameters_.find(key);
    return found != search_parameters_.end() && found->is_string() ? found->get<std::string>() : std::string();
}

std::string LogbookSearch::preset_title(int k) const {
    const auto presets = search_parameters_.find("presets");
    if (presets == search_parameters_.end() || !presets->is_array()) return "";
    // Presets count from 1, slots from 0. A k of 0 wraps to a huge slot, which the size check
    // below turns into an empty title.
    const auto slot = static_cast<std::size_t>(k - 1);
    if (slot >= presets->size() || !(*presets)[slot].is_string()) return "";
    return (*presets)[slot].get<std::string>();
}

std::vector<std::string> LogbookSearch::get_cleaned_up_list(SearchField field, bool text_upper_case) {
    std::string cleaned;
    std::vector<std::string> items = cleaned_up_list(inputs_[index(field)], text_upper_case, cleaned);
    inputs_[index(field)] = std::move(cleaned);
    return items;
}

bool LogbookSearch::verify_input() {
    for (const std::string& item : get_cleaned_up_list(SearchField::Frequencies, false)) {
        const bool valid = item.find('-') != std::string::npos ? frequency_range(item).has_value()
                                                                : parse_real(item).has_value();
        if (!valid) {
            host_.message("Invalid Input", "Invalid frequency range \"" + item + "\"");
            return false;
        }
    }
    // Reached only when every frequency item is valid, so a refused input leaves all the stored
    // parameters as they were, though the frequency field itself is already rewritten.
    search_parameters_["frequencies"] = input(SearchField::Frequencies);
    get_cleaned_up_list(SearchField::Stations, false);
    search_parameters_["stations"] = input(SearchField::Stations);
    get_cleaned_up_list(SearchField::Countries, true);
    search_parameters_["countries"] = input(SearchField::Countries);
    get_cleaned_up_list(SearchField::Details, false);
    search_parameters_["details"] = input(SearchField::Details);
    return true;
}

void LogbookSearch::on_find() {
    // The order matters: fill_list relies on the fields having been cleaned by verify_input.
    if (verify_input()) fill_list();
}

void LogbookSearch::fill_list() {
    std::vector<double> frequencies;
    std::vector<std::pair<double, double>> ranges;
    for (const std::string& item : get_cleaned_up_list(SearchField::Frequencies, false)) {
        if (item.find('-') != std::string::npos) {
            if (const auto range = frequency_range(item)) ranges.push_back(*range);
        } else if (const auto khz = parse_real(item)) {
            frequencies.push_back(*khz);
        }
    }
    const std::vector<std::string> stations = get_cleaned_up_list(SearchField::Stations, false);
    const std::vector<std::string> countries = get_cleaned_up_list(SearchField::Countries, true);
    const std::vector<std::string> details = get_cleaned_up_list(SearchField::Details, false);

    // Tested before the logbook is asked for, so a search without filters does not cause it to be
    // loaded.
    if (frequencies.empty() && ranges.empty() && stations.empty() && countries.empty() && details.empty()) {
        results_.push_back(SearchResultRow{"Set at least one filter to search", nullptr});
        return;
    }
    results_.clear();
    selected_row_.reset();
    const LogbookAccess access = logbook_();
    if (!access.success) {
        results_.push_back(SearchResultRow{access.error_string, nullptr});
        return;
    }

    // A copy of the list, because the store's own order by frequency must stay as it is. The
    // stable sort puts the newest first and leaves logs of equal date in the store's order.
    std::vector<LogEntryPtr> logs = access.container->log_list();
    std::stable_sort(logs.begin(), logs.end(), [](const LogEntryPtr& a, const LogEntryPtr& b) { return a->date > b->date; });
    // Single values must match exactly, ranges include both ends: "5000,6000-6100" passes 5000 and
    // 6100 but not 5000.5.
    const auto frequency_passes = [&](double khz) {
        if (frequencies.empty() && ranges.empty()) return true;
        if (std::find(frequencies.begin(), frequencies.end(), khz) != frequencies.end()) return true;
        return std::any_of(ranges.begin(), ranges.end(),
                           [khz](const auto& range) { return range.first <= khz && khz <= range.second; });
    };
    for (const LogEntryPtr& log : logs) {
        if (!frequency_passes(log->frequency_khz)) continue;
        if (!stations.empty() && !contains_any(upper_case_text(log->station.text()), stations)) continue;
        // Filters combine with "and", the items inside one with "or". A country must equal an item
        // as a whole, whereas stations and details match on any part of their text, regardless of
        // case.
        if (!countries.empty() &&
            std::find(countries.begin(), countries.end(), log->itu_country.text()) == countries.end())
            continue;
        if (!details.empty() && !contains_any(upper_case_text(log->details.text()), details) &&
            !contains_any(upper_case_text(log->details2.text()), details))
            continue;
        results_.push_back(SearchResultRow{logbook_search_row_text(*log), log, logbook_search_row_columns(*log)});
    }
}

void LogbookSearch::select_row(std::size_t row) {
    // Notice rows carry no log and cannot be selected; the earlier selection then stays.
    if (row < results_.size() && results_[row].log) selected_row_ = row;
}

void LogbookSearch::config_preset_buttons() {
    for (int k = 1; k <= 4; ++k) {
        PresetButtonState& button = preset_buttons_[static_cast<std::size_t>(k - 1)];
        // While a preset is being saved every button is usable, so that an empty slot can be
        // chosen too; captions stay unchanged.
        if (save_preset_mode_) {
            button.enabled = true;
            button.down = true;
            continue;
        }
        const std::string title = preset_title(k);
        button.enabled = !title.empty();
        button.caption = title.empty() ? "Preset " + std::to_string(k) : title;
        button.down = false;
    }
}

void LogbookSearch::on_save_preset() {
    if (save_preset_mode_) {
        save_preset_mode_ = false;
    } else {
        // Checked before the mode starts, so that the texts offered for saving are valid and
        // cleaned. A second press leaves the mode without saving.
        if (!verify_input()) return;
        save_preset_mode_ = true;
    }
    config_preset_buttons();
}

void LogbookSearch::on_preset(int k) {
    if (k < 1 || k > 4) return;
    if (save_preset_mode_) {
        LogbookPickers::TextInput request;
        request.title = "Set Preset Name";
        request.abort_caption = "Abort";
        request.confirm_caption = "Save Preset";
        request.text = "Preset " + std::to_string(k);
        request.select_all = true;
        // The name may arrive later, so the save mode stays on until save_preset runs.
        pickers_.ask_text(request, [this, k, alive = std::weak_ptr<int>(alive_)](std::optional<std::string> title) {
            if (alive.lock()) save_preset(k, std::move(title));
        });
        return;
    }
    preset_buttons_[static_cast<std::size_t>(k - 1)].down = true;
    const std::string suffix = std::to_string(k);
    // save_preset writes the four keys of a slot together, so one of them shows whether the slot
    // was ever filled. Preset 2 uses "frequencies2", "stations2" and so on.
    if (search_parameters_.contains("frequencies" + suffix)) {
        for (const SearchField field : kKeyOrder) inputs_[index(field)] = parameter(key_of(field) + suffix);
        on_find();
    }
    release_timer_ = scheduler_.one_shot(kPresetRelease, [this] { release_preset_buttons(); });
}

void LogbookSearch::save_preset(int k, std::optional<std::string> title) {
    // No title means the user gave up: nothing is stored, but the save mode still ends below.
    if (title && k >= 1 && k <= 4) {
        const std::string suffix = std::to_string(k);
        for (const SearchField field : kKeyOrder) search_parameters_[key_of(field) + suffix] = input(field);
        // Taken only after the loop has added its keys: ordered_json keeps its members in a
        // vector, and an insertion can move them and leave the reference dangling.
        Json& presets = search_parameters_["presets"];
        if (!presets.is_array()) presets = Json::array();
        while (presets.size() < 4) presets.push_back("");
        // The padding above makes this index valid: with two stored names and k = 4, two empty
        // ones are added first and slot 3 is written.
        presets[static_cast<std::size_t>(k - 1)] = *title;
    }
    save_preset_mode_ = false;
    config_preset_buttons();
    release_timer_ = scheduler_.one_shot(kPresetRelease, [this] { release_preset_buttons(); });
}

void LogbookSearch::release_preset_buttons() {
    for (PresetButtonState& button : preset_buttons_) button.down = false;
    if (on_released_) on_released_();
}

void LogbookSearch::on_add_country() {
    pickers_.pick_country(lru_countries_, [this, alive = std::weak_ptr<int>(alive_)](const std::string&,
                                                                                     const std::string& symbol) {
        if (alive.lock()) add_country(symbol);
    });
}

void LogbookSearch::add_country(const std::string& symbol) {
    const std::vector<std::string> items = get_cleaned_up_list(SearchField::Countries, true);
    if (std::find(items.begin(), items.end(), symbol) != items.end()) return;
    std::string& text = inputs_[index(SearchField::Countries)];
    // Cleaning has removed trailing commas, so one separator is enough: adding "F" to "d,usa,"
    // gives "D,USA,F".
    if (!text.empty()) text += ',';
    text += symbol;
}

}  // namespace brellix
