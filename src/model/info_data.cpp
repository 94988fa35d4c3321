#include "model/info_data.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "model/data_container.h"
#include "model/data_loader.h"
#include "platform/debug.h"
#include "platform/helpers.h"
#include "platform/json_file.h"
#include "platform/json_object_builder.h"
#include "platform/number_text.h"
#include "platform/unreadable_file.h"

namespace brellix {

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void fault(const std::string& what) { throw SidecarError(what); }

UtcTime date_from_text(const Json& value, std::string_view what) {
    if (!value.is_string()) fault(std::string(what) + " is not a date text");
    try {
        return string_to_date(value.get_ref<const std::string&>());
    } catch (const std::exception&) {
        fault(std::string(what) + " not in the date format: " + value.get<std::string>());
    }
}

const Json& entry_member(const Json& entry, const char* key) {
    if (!entry.is_object()) fault("a carrier view entry is not an object");
    const auto it = entry.find(key);
    if (it == entry.end()) fault(std::string("a carrier view entry lacks ") + key);
    return *it;
}

// Date members rewritten as this program writes dates, as a load and save would.
void normalise_carrier_view_entry(Json& entry) {
    const CarrierViewDates dates = carrier_view_dates(entry);
    Json date_list = Json::array();
    for (UtcTime date : dates.date_list) date_list.push_back(date_to_string(date));
    entry["date_list"] = std::move(date_list);
    entry["time_begin"] = date_to_string(dates.time_begin);
    entry["time_end"] = date_to_string(dates.time_end);
}

// Tells what was dropped: on the debug output, and in `notes` when given.
void note(std::vector<std::string>* notes, std::string line) {
    debug_print(line);
    if (notes != nullptr) notes->push_back(std::move(line));
}

// The carrier-view entries that pass the date check, their dates rewritten. A bad
// entry is dropped: kept, it would fail every later load and be written back as
// broken by every save.
Json checked_carrier_views(const Json& storage, std::vector<std::string>* notes = nullptr) {
    // The keys of a mapping are unique: the kept entries go to the list directly.
    Json kept = Json::object();
    auto& kept_list = static_cast<Json::object_t::Container&>(kept.get_ref<Json::object_t&>());
    for (const auto& [key, entry] : storage.items()) {
        Json checked = entry;
        try {
            normalise_carrier_view_entry(checked);
        } catch (const SidecarError& e) {
            note(notes, "InfoData: carrier view " + key + " dropped: " + e.what());
            continue;
        }
        kept_list.emplace_back(key, std::move(checked));
    }
    return kept;
}

// A frequency in kHz no further from 0 than the channels of a data file go.
bool is_frequency_khz(double value) { return is_within(value, -kMaxChannelKhz, kMaxChannelKhz); }
bool is_frequency(const Json& value) { return value.is_number() && is_frequency_khz(value.get<double>()); }

// A text the program writes as a frequency key: an integer or a real.
bool is_frequency_key(const std::string& key) {
    const auto value = parse_real(key);
    return value && is_frequency_khz(*value) && key.find_first_of(" \t_") == std::string::npos;
}

// A synchronous-AM carrier offset: the carrier lies within its channel.
bool is_carrier_offset(const Json& value) {
    return value.is_number() && is_within(value.get<double>(), -kCarrierOffsetLimitHz, kCarrierOffsetLimitHz);
}

// A phasing entry as the program writes one: a mapping with a phase and a
// balance the player can set (a missing one takes the default).
bool is_phasing_entry(const Json& entry) {
    if (!entry.is_object()) return false;
    if (const auto phase = entry.find("phase"); phase != entry.end() && !is_stored_phase(*phase)) return false;
    if (const auto balance = entry.find("balance"); balance != entry.end()) return is_stored_balance(*balance);
    return true;
}

void note_dropped(std::vector<std::string>& notes, std::size_t dropped, std::string_view what) {
    if (dropped != 0)
        note(&notes, "InfoData: " + std::to_string(dropped) + " unusable element(s) of " + std::string(what) + " dropped");
}

// The bookmarks that are frequencies; the others are dropped, or every save
// would write them back.
Json checked_bookmarks(const Json& list, std::vector<std::string>& notes) {
    Json kept = Json::array();
    for (const Json& bookmark : list)
        if (is_frequency(bookmark)) kept.push_back(bookmark);
    note_dropped(notes, list.size() - kept.size(), "bookmark_list");
    return kept;
}

// The members of a frequency-keyed mapping whose key is a frequency and whose
// value passes `usable`.
template <typename Check>
Json checked_by_frequency(const Json& mapping, std::string_view what, Check usable, std::vector<std::string>& notes) {
    // The keys of a mapping are unique: the kept members go to the list directly.
    Json kept = Json::object();
    auto& kept_list = static_cast<Json::object_t::Container&>(kept.get_ref<Json::object_t&>());
    for (const auto& [key, value] : mapping.get_ref<const Json::object_t&>())
        if (is_frequency_key(key) && usable(value)) kept_list.emplace_back(key, value);
    note_dropped(notes, mapping.size() - kept.size(), what);
    return kept;
}

// The names of the list that some analysis has (analysis_10k, ..., the legacy
// analysis_10k_lowres), each once. Any other name belongs to no analysis the
// program can show: kept, every save would write it back with a member of its own.
std::vector<std::string> checked_analysis_names(const Json& list, std::vector<std::string>& notes) {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (const Json& name : list) {
        if (!name.is_string()) fault("an analysis name is not a text");
        const std::string& text = name.get_ref<const std::string&>();
        if (analysis_step_khz(text) != 0 && seen.insert(text).second) names.push_back(text);
    }
    note_dropped(notes, list.size() - names.size(), "analysis_list");
    return names;
}

// Moves the sidecar at `path` aside (see set_file_aside) and answers its new name;
// throws SidecarError where it stays.
std::string move_aside(const std::string& path) {
    const FileSetAside aside = set_file_aside(path, AsideNumbering::dot_from_one);
    if (!aside.path) fault("the unreadable sidecar " + path + " could not be kept aside: " + aside.why);
    return aside.path->string();
}

}  // namespace

std::string frequency_key(const Json& frequency_khz) {
    if (frequency_khz.is_number_integer()) return integer_text(frequency_khz.get<std::int64_t>());
    if (frequency_khz.is_number_unsigned()) return std::to_string(frequency_khz.get<std::uint64_t>());
    if (frequency_khz.is_number_float()) return real_text(frequency_khz.get<double>());
    throw std::invalid_argument("a frequency must be a number");
}

CarrierViewDates carrier_view_dates(const Json& entry) {
    CarrierViewDates dates;
    const Json& date_list = entry_member(entry, "date_list");
    if (!date_list.is_array()) fault("date_list of a carrier view entry is not a list");
    for (const Json& text : date_list) dates.date_list.push_back(date_from_text(text, "a carrier view date"));
    dates.time_begin = date_from_text(entry_member(entry, "time_begin"), "time_begin");
    dates.time_end = date_from_text(entry_member(entry, "time_end"), "time_end");
    return dates;
}

AnalysisDependentData& InfoData::_ensure_analysis_exists(std::string_view analysis) {
    const auto it = analysis_dependent_data.find(analysis);
    if (it != analysis_dependent_data.end()) return it->second;
    analysis_list.emplace_back(analysis);
    return analysis_dependent_data.emplace(std::string(analysis), AnalysisDependentData{}).first->second;
}

void InfoData::set_active_analysis(std::string_view analysis) {
    _ensure_analysis_exists(analysis);
    active_analysis = std::string(analysis);
}

std::pair<Json, std::optional<UtcTime>> InfoData::get_player_data(std::string_view analysis) {
    const AnalysisDependentData& record = _ensure_analysis_exists(analysis);
    return {record.player_frequency, record.player_date};
}

void InfoData::set_player_data(const Json& frequency_khz, std::optional<UtcTime> date, std::string_view analysis) {
    AnalysisDependentData& record = _ensure_analysis_exists(analysis);
    record.player_frequency = frequency_khz;
    record.player_date = date;
}

Json& InfoData::get_bookmark_list(std::string_view analysis) {
    return _ensure_analysis_exists(analysis).bookmark_list;
}

Json& InfoData::get_fsam_offset_list(std::string_view analysis) {
    return _ensure_analysis_exists(analysis).fsam_offset_list;
}

Json& InfoData::get_carrierview_datastorage(std::string_view analysis) {
    return _ensure_analysis_exists(analysis).carrier_view_datastorage;
}

void InfoData::set_phasing_default(std::string_view phasing_default) {
    if (phasing_default == "A") {
        default_phase = 0;
        default_balance = "A";
    } else if (phasing_default == "B") {
        default_phase = 0;
        default_balance = "B";
    } else if (phasing_default == "AB") {
        default_phase = 0;
        default_balance = 0;
    } else {
        default_phase = 180;
        default_balance = 0;
    }
}

std::pair<Json, Json> InfoData::get_phasing_data(const Json& frequency_khz) const {
    const auto it = phasing_data.find(frequency_key(frequency_khz));
    if (it == phasing_data.end() || !it->is_object()) return {default_phase, default_balance};
    return {it->value("phase", default_phase), it->value("balance", default_balance)};
}

void InfoData::set_phasing_data(const Json& frequency_khz, const Json& phase, const Json& balance) {
    // Numbers compare by value (0 == 0.0); a text equals only the same text.
    if (phase == default_phase && balance == default_balance) return;
    Json& entry = phasing_data[frequency_key(frequency_khz)];
    if (!entry.is_object()) entry = Json::object();
    entry["phase"] = phase;
    entry["balance"] = balance;
}

void InfoData::load(const std::string& path) {
    info_file_path = path;
    // Only a name that leads nowhere means "no sidecar yet": a folder, a FIFO or
    // a device there fails to load like a damaged file, so it is set aside,
    // never written over, and never waited on.
    std::error_code ec;
    if (std::filesystem::status(path, ec).type() == std::filesystem::file_type::not_found) return;
    try {
        load_from(path);
    } catch (...) {
        load_failed_ = true;
        throw;
    }
}

void InfoData::load_from(const std::string& path) {
    load_notes_.clear();
    Json top;
    try {
        // A byte-order mark, as editors add one, does no harm here.
        top = read_json_file(path, JsonReadOptions{.allow_byte_order_mark = true}, kMaxSidecarBytes);
    } catch (const std::exception& e) {
        fault(std::string("cannot read the sidecar: ") + e.what());
    }
    if (!top.is_object()) fault("the sidecar holds no object");

    if (const auto it = top.find("selected_analysis"); it != top.end()) {
        if (it->is_null()) {
            active_analysis.reset();
        } else if (it->is_string()) {
            active_analysis = it->get<std::string>();
        } else {
            fault("selected_analysis is not a text");
        }
    }
    if (const auto it = top.find("analysis_list"); it != top.end()) {
        if (!it->is_array()) fault("analysis_list is not a list");
        analysis_list = checked_analysis_names(*it, load_notes_);
    }
    if (const auto it = top.find("phasing_data"); it != top.end()) {
        if (!it->is_object()) fault("phasing_data is not a mapping");
        phasing_data = checked_by_frequency(*it, "phasing_data", is_phasing_entry, load_notes_);
    }

    // The members by name: a long analysis list in a file of many members stays linear.
    std::unordered_map<std::string_view, const Json*> members;
    for (const auto& [key, value] : top.items()) members.try_emplace(key, &value);
    for (const std::string& name : analysis_list) {
        AnalysisDependentData& record = analysis_dependent_data[name];
        record = AnalysisDependentData{};
        const auto it = members.find(name);
        if (it == members.end()) fault("the sidecar lacks the member " + name);
        const Json& source = *it->second;
        if (!source.is_object()) fault("the member " + name + " is not a mapping");
        if (const auto m = source.find("bookmark_list"); m != source.end()) {
            if (!m->is_array()) fault("bookmark_list is not a list");
            record.bookmark_list = checked_bookmarks(*m, load_notes_);
        }
        if (const auto m = source.find("player_frequency"); m != source.end()) {
            if (!m->is_null() && !m->is_number()) fault("player_frequency is not a number");
            if (m->is_null() || is_frequency(*m)) record.player_frequency = *m;
            else note(&load_notes_, "InfoData: player_frequency of " + name + " dropped: no channel of a data file");
        }
        if (const auto m = source.find("player_date"); m != source.end())
            record.player_date = date_from_text(*m, "player_date");
        if (const auto m = source.find("carrierview_datastorage"); m != source.end()) {
            if (!m->is_object()) fault("carrierview_datastorage is not a mapping");
            record.carrier_view_datastorage = checked_carrier_views(*m, &load_notes_);
        }
        if (const auto m = source.find("fsam_offset_list"); m != source.end()) {
            if (!m->is_object()) fault("fsam_offset_list is not a mapping");
            record.fsam_offset_list = checked_by_frequency(*m, "fsam_offset_list", is_carrier_offset, load_notes_);
        }
    }
}

void InfoData::start_afresh() {
    InfoData fresh;
    fresh.info_file_path = std::move(info_file_path);
    fresh.load_failed_ = load_failed_;
    fresh.unreadable_copy_path_ = std::move(unreadable_copy_path_);
    *this = std::move(fresh);
}

std::optional<std::string> InfoData::set_unreadable_file_aside() {
    if (!load_failed_ || !info_file_path) return unreadable_copy_path_;
    const std::string& path = *info_file_path;
    std::error_code ec;
    const auto type = std::filesystem::symlink_status(path, ec).type();
    if (type == std::filesystem::file_type::none)
        fault("the unreadable sidecar " + path + " could not be kept aside: " + ec.message());
    // The user's earlier state may still be in there: keep it aside.
    if (type != std::filesystem::file_type::not_found) {
        const std::string copy = move_aside(path);
        debug_print("InfoData: unreadable sidecar kept as", copy);
        unreadable_copy_path_ = copy;
    }
    load_failed_ = false;
    return unreadable_copy_path_;
}

void InfoData::save() {
    if (!info_file_path) fault("the sidecar has no path");
    const std::string& path = *info_file_path;

    // Through an index of the keys: a member per analysis inserted into the ordered
    // object one at a time would scan it each time (quadratic in a long list).
    JsonObjectBuilder top;
    if (active_analysis) top.set("selected_analysis", *active_analysis);
    top.set("analysis_list", analysis_list);
    top.set("phasing_data", phasing_data);
    const AnalysisDependentData empty_record;
    for (const std::string& name : analysis_list) {
        const auto found = analysis_dependent_data.find(name);
        const AnalysisDependentData& record = found != analysis_dependent_data.end() ? found->second : empty_record;
        Json member = Json::object();
        if (!record.player_frequency.is_null()) member["player_frequency"] = record.player_frequency;
        if (record.player_date) member["player_date"] = date_to_string(*record.player_date);
        member["bookmark_list"] = record.bookmark_list;
        member["fsam_offset_list"] = record.fsam_offset_list;
        member["carrierview_datastorage"] = record.carrier_view_datastorage.is_object()
                                                ? checked_carrier_views(record.carrier_view_datastorage)
                                                : Json::object();
        top.set(name, std::move(member));
    }
    const Json document = top.take();

    set_unreadable_file_aside();
    try {
        write_json_file(path, document);
    } catch (const std::exception& e) {
        fault(std::string("cannot write the sidecar: ") + e.what());
    }
}

}  // namespace brellix
