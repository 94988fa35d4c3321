/*
 * Turns what the user typed for a receiving location into a cleaned record or one refusal text,
 * and builds the label shown for a stored location. Nothing here changes the store: it is read to
 * compare names, and saving is left to the caller. The checks work on trimmed text, so blanks
 * around a value cause no refusal.
 */
#include "stations/qth_editing.h"

#include <algorithm>

#include "platform/text_case.h"

namespace brellix::stations {

namespace {

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x1c && c <= 0x1f); }

std::string trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_locator(const std::string& text) {
    return text.size() == 6 && is_letter(text[0]) && is_letter(text[1]) && is_digit(text[2]) && is_digit(text[3]) &&
           is_letter(text[4]) && is_letter(text[5]);
}

// Names are compared in capitals, so "home" collides with "HOME". The record with the edited uuid
// is passed over, which lets a location change just the letter case of its own name.
bool name_taken_by_another(const QthContainer& store, const QthEntry& edited, const std::string& name) {
    const std::string wanted = upper_case_text(name);
    return std::any_of(store.qth_list().begin(), store.qth_list().end(), [&](const auto& entry) {
        return entry->uuid != edited.uuid && upper_case_text(entry->name_text()) == wanted;
    });
}

}  // namespace

std::string qth_button_text(const QthEntry& entry) {
    std::string text = entry.name_text();
    if (!entry.locator_text().empty()) text += ", QTH Locator: " + entry.locator_text();
    if (!entry.mwlist_id_text().empty()) text += ", MWLIST_ID: " + entry.mwlist_id_text();
    return text;
}

Outcome<QthInput> checked_qth_input(const QthContainer& store, const QthEntry& edited, bool new_entry,
                                    const QthInput& typed) {
    QthInput input;
    input.name = trimmed(typed.name);
    if (input.name.empty()) return Outcome<QthInput>::failure("Name must not be empty");
    // An unchanged name skips the comparison, so a location whose name already occurs twice in the
    // store can still have its other fields edited.
    if ((new_entry || input.name != edited.name_text()) && name_taken_by_another(store, edited, input.name))
        return Outcome<QthInput>::failure("Name is already in use");
    // Capitals come first because is_letter takes A to Z alone: " jo31ab " becomes "JO31AB" and
    // passes.
    input.locator = trimmed(upper_case_text(typed.locator));
    if (!input.locator.empty() && !is_locator(input.locator))
        return Outcome<QthInput>::failure(std::string(kQthLocatorText));
    input.mwlist_id = trimmed(typed.mwlist_id);
    if (!input.mwlist_id.empty() && !std::all_of(input.mwlist_id.begin(), input.mwlist_id.end(), is_digit))
        return Outcome<QthInput>::failure("MWLIST ID must be empty or a number");
    return Outcome<QthInput>::success(std::move(input));
}

}  // namespace brellix::stations
