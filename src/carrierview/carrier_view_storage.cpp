/*
 * Writes a finished view as a JSON entry and checks entries read back before they are used. Inside
 * the check, helpers throw EntryFault at the first thing wrong, and check_storage_entry turns that
 * into a failure text, so no EntryFault leaves it. stored_views and drop_unusable_entries both run
 * this check over the whole mapping: the first gathers the usable views and leaves the mapping
 * alone, the second rewrites the mapping without the others.
 */
#include "carrierview/carrier_view_storage.h"

#include <cmath>
#include <exception>

#include "model/data_loader.h"
#include "platform/helpers.h"
#include "platform/number_text.h"

namespace brellix::carrierview {

namespace {

using Json = nlohmann::ordered_json;

// What no view that was drawn has: a resolution or a bandwidth beyond 10 MHz, a
// time step beyond a year, a channel beyond those of a data file.
constexpr double kMostViewHz = 1e7;
constexpr double kMostViewSeconds = 366.0 * 24 * 3600;
constexpr auto kMostViewFrequencyKhz = static_cast<double>(kMaxChannelKhz);

// The text is worded to follow "cannot be used: " in the message of drop_unusable_entries, hence
// no capital and no full stop.
struct EntryFault {
    std::string what;
};

// The result refers into `entry` and is valid only as long as that is unchanged. `entry` must be
// an object already, which check_storage_entry tests first.
const Json& member(const Json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end()) throw EntryFault{std::string("it lacks ") + key};
    return *it;
}

// A number above 0 and at most `most`.
double positive_number(const Json& entry, const char* key, double most) {
    const Json& value = member(entry, key);
    if (!value.is_number()) throw EntryFault{std::string(key) + " is not a number"};
    const double number = value.get<double>();
    // Written as a negation so that NaN is refused as well as 0 and negative numbers.
    if (!(number > 0.0)) throw EntryFault{std::string(key) + " is not above 0"};
    if (!(number <= most)) throw EntryFault{std::string(key) + " is beyond " + real_text(most)};
    return number;
}

UtcTime date(const Json& value, const char* what) {
    if (!value.is_string()) throw EntryFault{std::string(what) + " is not a date text"};
    try {
        return string_to_date(value.get_ref<const std::string&>());
    } catch (const std::exception&) {
        // Translated because check_storage_entry catches EntryFault alone; a parser's exception
        // would otherwise end the pass over all entries.
        throw EntryFault{std::string(what) + " is not a date text"};
    }
}

}  // namespace

DescribedView described(const StoredView& view) {
    return {view.resolution_hz, view.resolution_seconds, view.bandwidth_hz, view.time_begin, view.time_end};
}

// The begin and end are those of the request, not the first and last line, which can differ when
// steps were skipped. The dates must ascend and match the image rows one to one, or the entry is
// refused when it is read back.
Json make_storage_entry(std::string image_data, std::span<const UtcTime> date_list, const CarrierViewRequest& request) {
    Json entry = Json::object();
    entry["image_data"] = std::move(image_data);
    Json dates = Json::array();
    for (const UtcTime d : date_list) dates.push_back(date_to_string(d));
    entry["date_list"] = std::move(dates);
    entry["time_begin"] = date_to_string(request.time_range.begin);
    entry["time_end"] = date_to_string(request.time_range.end);
    entry["resolution_hz"] = number_json(request.parameters.resolution_hz);
    entry["bandwidth_hz"] = number_json(request.parameters.bandwidth_hz);
    entry["resolution_seconds"] = number_json(request.parameters.resolution_seconds);
    entry["norm_frequency_khz"] = number_json(request.frequency_khz);
    return entry;
}

Outcome<StoredView> check_storage_entry(const std::string& key, const Json& entry) {
    using Result = Outcome<StoredView>;
    StoredView view;
    view.key = key;
    try {
        if (!entry.is_object()) throw EntryFault{"it is not a mapping"};
        const Json& image_data = member(entry, "image_data");
        // Each type is tested before the value is taken, since get_ref on another type throws a
        // library exception that is not caught here.
        if (!image_data.is_string()) throw EntryFault{"image_data is not a text"};
        const Json& dates = member(entry, "date_list");
        if (!dates.is_array() || dates.empty()) throw EntryFault{"date_list is not a list of dates"};
        // The PNG header first: a list longer than any picture is not read through.
        const auto size = stored_image_size(image_data.get_ref<const std::string&>());
        if (!size) throw EntryFault{size.message()};
        view.image_size = size.value();
        // Row r of the picture belongs to date r, so 599 dates for 600 rows make the entry
        // unusable. This also bounds the reserve below.
        if (static_cast<std::int64_t>(dates.size()) != view.image_size.height)
            throw EntryFault{"date_list has " + std::to_string(dates.size()) + " dates for " +
                             std::to_string(view.image_size.height) + " image rows"};
        view.date_list.reserve(dates.size());
        for (const Json& text : dates) {
            view.date_list.push_back(date(text, "a date of date_list"));
            // Equal neighbours fail too: every line needs a date later than the one before it.
            if (view.date_list.size() > 1 && view.date_list.back() <= view.date_list[view.date_list.size() - 2])
                throw EntryFault{"date_list does not ascend"};
        }
        view.time_begin = date(member(entry, "time_begin"), "time_begin");
        view.time_end = date(member(entry, "time_end"), "time_end");
        // Both numbers are known to be above 0 before the division further down; 100 Hz at 0.05
        // Hz, for example, counts as 2000 steps.
        view.resolution_hz = positive_number(entry, "resolution_hz", kMostViewHz);
        view.bandwidth_hz = positive_number(entry, "bandwidth_hz", kMostViewHz);
        view.resolution_seconds = positive_number(entry, "resolution_seconds", kMostViewSeconds);
        view.norm_frequency_khz = positive_number(entry, "norm_frequency_khz", kMostViewFrequencyKhz);
        // A spectrum of more bins than a picture has columns was never drawn.
        if (!(view.bandwidth_hz / view.resolution_hz <= static_cast<double>(kMaxMasterWidth)))
            throw EntryFault{"its bandwidth holds more than " + std::to_string(kMaxMasterWidth) + " resolution steps"};
    } catch (const EntryFault& fault) {
        return Result::failure(fault.what);
    }
    return Result::success(std::move(view));
}

std::vector<StoredView> stored_views(const Json& storage) {
    std::vector<StoredView> views;
    if (!storage.is_object()) return views;
    for (const auto& [key, entry] : storage.items()) {
        // An unusable entry is passed over without a message; the reasons are reported by
        // drop_unusable_entries.
        auto checked = check_storage_entry(key, entry);
        if (checked) views.push_back(std::move(checked).value());
    }
    return views;
}

std::vector<std::string> drop_unusable_entries(Json& storage) {
    std::vector<std::string> messages;
    if (!storage.is_object()) {
        // A value that is no mapping is replaced by an empty one, and no message tells of it.
        storage = Json::object();
        return messages;
    }
    // The usable entries go into a new mapping, so nothing is erased from the one being iterated.
    // Their order is kept, as ordered_json holds members in the order of insertion.
    Json kept = Json::object();
    for (auto& [key, entry] : storage.items()) {
        const auto checked = check_storage_entry(key, entry);
        if (!checked) {
            messages.push_back("The stored carrier view " + key + " cannot be used: " + checked.message() + ".");
            continue;
        }
        // Moving spares a copy of the picture text. It comes after the check, which needs the
        // entry intact, and leaves `storage` with emptied entries until the assignment below
        // replaces them.
        kept[key] = std::move(entry);
    }
    storage = std::move(kept);
    return messages;
}

}  // namespace brellix::carrierview
