#pragma once
// The "Find in Logbook" dialog without widgets: its four comma-list filters
// (frequencies or ranges, stations, countries, details), their check and
// cleaning, the search over the whole logbook, the result rows, the four search
// presets and adding a country from the picker.
//
// The search parameters and the recent countries are the window's own values,
// lent to the dialog and changed in place, so the window stores them as
// preferences at close.

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "logbook/log_entry.h"
#include "logbook/logbook_container.h"
#include "logbook/pickers.h"
#include "platform/scheduler.h"

namespace brellix {

enum class SearchField { Frequencies, Stations, Countries, Details };

// The window's side of the dialog.
class LogbookSearchHost {
public:
    virtual ~LogbookSearchHost() = default;
    // A message box with one "OK" button.
    virtual void message(const std::string& title, const std::string& text) = 0;
};

struct SearchResultRow {
    std::string text;
    // Nothing for a notice row (no filter, the logbook's load error).
    LogEntryPtr log;
    // A log's row in the columns of logbook_search_columns(); none for a notice.
    std::vector<std::string> columns = {};
};

struct PresetButtonState {
    std::string caption;
    bool enabled = false;
    bool down = false;
};

class LogbookSearch {
public:
    LogbookSearch(LogbookSearchHost& host, LogbookPickers& pickers, Scheduler& scheduler,
                  nlohmann::ordered_json& search_parameters, nlohmann::ordered_json& lru_countries,
                  std::function<LogbookAccess()> logbook = get_logbook_container);

    const std::string& input(SearchField field) const { return inputs_[index(field)]; }
    void set_input(SearchField field, std::string text) { inputs_[index(field)] = std::move(text); }

    // The items of a field, rewriting the field's text in cleaned form.
    std::vector<std::string> get_cleaned_up_list(SearchField field, bool text_upper_case);
    // Checks the frequencies, cleans all four fields and stores their texts.
    bool verify_input();
    void on_find();
    void fill_list();

    const std::vector<SearchResultRow>& results() const { return results_; }
    std::optional<std::size_t> selected_row() const { return selected_row_; }
    void select_row(std::size_t row);

    // Presets.
    const std::array<PresetButtonState, 4>& preset_buttons() const { return preset_buttons_; }
    bool save_preset_mode() const { return save_preset_mode_; }
    void on_save_preset();
    void on_preset(int k);
    void save_preset(int k, std::optional<std::string> title);
    void release_preset_buttons();
    // Called after the timer has released the preset buttons.
    void set_on_buttons_released(std::function<void()> on_released) { on_released_ = std::move(on_released); }

    // The "..." button of the country field.
    void on_add_country();
    void add_country(const std::string& symbol);

private:
    static std::size_t index(SearchField field) { return static_cast<std::size_t>(field); }
    void config_preset_buttons();
    std::string parameter(const std::string& key) const;
    std::string preset_title(int k) const;

    LogbookSearchHost& host_;
    LogbookPickers& pickers_;
    Scheduler& scheduler_;
    nlohmann::ordered_json& search_parameters_;
    nlohmann::ordered_json& lru_countries_;
    std::function<LogbookAccess()> logbook_;
    std::array<std::string, 4> inputs_;
    std::vector<SearchResultRow> results_;
    std::optional<std::size_t> selected_row_;
    std::array<PresetButtonState, 4> preset_buttons_;
    bool save_preset_mode_ = false;
    ScheduledTimer release_timer_;
    std::function<void()> on_released_;
    // Callbacks of the pickers hold it weakly: once the dialog is gone they do nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// The comma-list rules on their own: `cleaned` receives the field's new text.
std::vector<std::string> cleaned_up_list(const std::string& text, bool text_upper_case, std::string& cleaned);

}  // namespace brellix
