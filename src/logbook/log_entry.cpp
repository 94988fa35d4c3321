#include "logbook/log_entry.h"

#include <array>
#include <cmath>
#include <iterator>
#include <exception>

#include "model/data_loader.h"
#include "model/phasing_limits.h"
#include "platform/helpers.h"
#include "platform/json_writer.h"
#include "platform/number_text.h"

namespace brellix {

using Json = nlohmann::ordered_json;

LogText LogText::from_json(const Json& value) {
    if (value.is_string()) return LogText(value.get<std::string>());
    LogText text;
    text.foreign_ = value;
    text.text_ = value.is_null() ? std::string() : json_text(value);
    return text;
}

Json LogText::to_json() const { return foreign_ ? *foreign_ : Json(text_); }

bool is_log_frequency_khz(double frequency_khz) {
    return is_within(frequency_khz, -static_cast<double>(kMaxChannelKhz), static_cast<double>(kMaxChannelKhz));
}

std::string LogEntry::frequency_khz_text() const {
    return frequency_khz_is_integer ? plain_number_text(frequency_khz) : real_text(frequency_khz);
}

bool LogEntry::uploaded_to(std::string_view service) const {
    if (!upload.is_array()) return false;
    for (const auto& name : upload)
        if (name.is_string() && name.get_ref<const std::string&>() == service) return true;
    return false;
}

void LogEntry::add_upload(std::string_view service) {
    if (!upload.is_array()) upload = Json::array();
    if (!uploaded_to(service)) upload.push_back(std::string(service));
}

namespace {

// A JSON number, or a text that reads as one. Frequencies that no receiver can
// tune to (not a number, or further from 0 than any channel of a data file) are
// refused: they would break the ordering of the logbook, and the player and the
// panels could not take them.
std::optional<double> read_frequency(const Json& value) {
    std::optional<double> khz;
    if (value.is_number()) khz = value.get<double>();
    else if (value.is_string()) khz = parse_real(value.get_ref<const std::string&>());
    if (khz && !is_log_frequency_khz(*khz)) return std::nullopt;
    return khz;
}

// A phase or a balance that is a number must be one the player's phasing
// controls can be set to; anything else of a phasing is kept as it is.
bool phasing_in_reach(const Json& phasing) {
    if (!phasing.is_object()) return true;
    const auto phase = phasing.find("phase");
    if (phase != phasing.end() && phase->is_number() && !is_stored_phase(*phase)) return false;
    const auto balance = phasing.find("balance");
    return balance == phasing.end() || !balance->is_number() || is_stored_balance(*balance);
}

struct OptionalKey {
    const char* key;
    LogText LogEntry::*field;
};
constexpr OptionalKey kOptionalTexts[] = {
    {"frequency_khz_exact", &LogEntry::frequency_khz_exact},
    {"sinpo", &LogEntry::sinpo},
    {"signal", &LogEntry::signal},
    {"snr", &LogEntry::snr},
    {"details", &LogEntry::details},
    {"details2", &LogEntry::details2},
    {"lang_iso639_2", &LogEntry::lang_iso639_2},
    {"recording", &LogEntry::recording},
};

// Every key the program knows, with its place among the known members read: the
// keys below, then those of kOptionalTexts.
enum KnownKey : std::size_t {
    k_date, k_frequency, k_station, k_country, k_language, k_qth, k_phasing, k_upload, k_first_optional
};
constexpr std::string_view kKnownKeys[] = {"date",     "frequency_khz", "station", "country",
                                           "language", "qth",           "phasing", "upload"};
constexpr std::size_t kKnownCount = std::size(kKnownKeys) + std::size(kOptionalTexts);

std::size_t known_key_place(std::string_view key) {
    for (std::size_t i = 0; i < std::size(kKnownKeys); ++i)
        if (key == kKnownKeys[i]) return i;
    for (std::size_t i = 0; i < std::size(kOptionalTexts); ++i)
        if (key == kOptionalTexts[i].key) return k_first_optional + i;
    return kKnownCount;
}

LogReadResult failure(const char* key) { return LogReadResult{false, key}; }

LogReadResult read_steps(LogEntry& entry, const Json& json_entry, const char*& step) {
    step = "date";
    if (!json_entry.is_object()) return failure(step);
    // One pass over the members: the known ones by their place, the others kept in
    // their order (their keys are unique, as in any object read). Looking each
    // known key up in the object would pass over a log of many members once per key.
    std::array<const Json*, kKnownCount> known{};
    Json others = Json::object();
    auto& other_list = static_cast<Json::object_t::Container&>(others.get_ref<Json::object_t&>());
    for (const auto& [key, value] : json_entry.get_ref<const Json::object_t&>()) {
        const std::size_t place = known_key_place(key);
        if (place < kKnownCount) known[place] = &value;
        else other_list.emplace_back(key, value);
    }

    const Json* date = known[k_date];
    if (date == nullptr || !date->is_string()) return failure(step);
    entry.date = string_to_date_m(date->get_ref<const std::string&>());

    step = "frequency_khz";
    if (known[k_frequency] == nullptr) return failure(step);
    const std::optional<double> khz = read_frequency(*known[k_frequency]);
    if (!khz) return failure(step);
    entry.set_frequency_khz(*khz);

    constexpr std::pair<KnownKey, LogText LogEntry::*> required[] = {
        {k_station, &LogEntry::station},
        {k_country, &LogEntry::itu_country},
        {k_language, &LogEntry::language},
        {k_qth, &LogEntry::qth},
    };
    for (const auto& [place, field] : required) {
        step = kKnownKeys[place].data();
        if (known[place] == nullptr) return failure(step);
        entry.*field = LogText::from_json(*known[place]);
    }

    for (std::size_t i = 0; i < std::size(kOptionalTexts); ++i)
        if (const Json* value = known[k_first_optional + i]) entry.*(kOptionalTexts[i].field) = LogText::from_json(*value);
    if (const Json* phasing = known[k_phasing]) {
        step = "phasing";
        if (!phasing_in_reach(*phasing)) return failure(step);
        if (phasing->is_null()) entry.phasing.reset();
        else entry.phasing = *phasing;
    }
    if (const Json* upload = known[k_upload]) {
        step = "upload not an array";
        if (!upload->is_array()) return failure(step);
        entry.upload = *upload;
    }
    entry.other_members = std::move(others);
    return LogReadResult{true, ""};
}

}  // namespace

LogReadResult read_from_json(LogEntry& entry, const Json& json_entry) {
    const char* step = "date";
    try {
        return read_steps(entry, json_entry, step);
    } catch (const std::exception&) {
        return failure(step);
    }
}

Json create_json_entry(const LogEntry& entry) {
    Json object = Json::object();
    object["date"] = date_to_string_m(entry.date.value());
    if (entry.frequency_khz_is_integer && std::abs(entry.frequency_khz) < 9.0e15)
        object["frequency_khz"] = static_cast<std::int64_t>(entry.frequency_khz);
    else
        object["frequency_khz"] = entry.frequency_khz;
    object["station"] = entry.station.to_json();
    object["country"] = entry.itu_country.to_json();
    object["language"] = entry.language.to_json();
    object["qth"] = entry.qth.to_json();
    const auto optional = [&](const char* key, const LogText& value) {
        if (!value.empty()) object[key] = value.to_json();
    };
    optional("frequency_khz_exact", entry.frequency_khz_exact);
    optional("signal", entry.signal);
    optional("snr", entry.snr);
    if (!(entry.sinpo == LogEntry::no_sinpo)) object["sinpo"] = entry.sinpo.to_json();
    optional("details", entry.details);
    optional("details2", entry.details2);
    optional("lang_iso639_2", entry.lang_iso639_2);
    optional("recording", entry.recording);
    if (entry.phasing) {
        const Json& phasing = *entry.phasing;
        // A mapping is written as its two values in their order; anything else an
        // edited file held there is written back as it was.
        if (phasing.is_object() && phasing.contains("phase") && phasing.contains("balance"))
            object["phasing"] = make_phasing(phasing.at("phase"), phasing.at("balance"));
        else
            object["phasing"] = phasing;
    }
    if (!entry.upload.is_array() || !entry.upload.empty()) object["upload"] = entry.upload;
    if (!entry.other_members.is_object() || entry.other_members.empty()) return object;
    // The members the program does not know follow in their order (their keys are
    // unique); one of a known name never replaces the program's own. Appended to
    // the member list directly, each checked against the few known members only:
    // inserting into the ordered object would scan the whole of it each time.
    auto& list = static_cast<Json::object_t::Container&>(object.get_ref<Json::object_t&>());
    const std::size_t known_count = list.size();
    list.reserve(known_count + entry.other_members.size());
    for (const auto& [key, value] : entry.other_members.get_ref<const Json::object_t&>()) {
        bool taken = false;
        for (std::size_t i = 0; i < known_count && !taken; ++i) taken = list[i].first == key;
        if (!taken) list.emplace_back(key, value);
    }
    return object;
}

Json make_phasing(const Json& phase, const Json& balance) {
    Json phasing = Json::object();
    phasing["phase"] = phase;
    phasing["balance"] = balance;
    return phasing;
}

std::string json_default_text(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    if (value.is_null()) return "None";
    if (value.is_number_float()) return real_text(value.get<double>());
    return json_text(value);
}

}  // namespace brellix
