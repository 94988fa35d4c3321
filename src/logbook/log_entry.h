#pragma once
// One log of the logbook: one reception of one station on one frequency at one
// time, and its stored form, the JSON object the logbook file holds for it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/utc_time.h"

namespace brellix {

// A text field of a log. Normally a string; a value of another JSON type read
// from the logbook file (a number in "snr", null in "qth") is kept as it was, so
// that it is written back unchanged, and shows as its JSON text (null as "").
class LogText {
public:
    LogText() = default;
    LogText(std::string text) : text_(std::move(text)) {}
    LogText(std::string_view text) : text_(text) {}
    LogText(const char* text) : text_(text) {}
    static LogText from_json(const nlohmann::ordered_json& value);

    // The text shown and edited.
    const std::string& text() const { return text_; }
    // False for a value of another JSON type than a string.
    bool is_text() const { return !foreign_; }
    // True only for the empty string (a value of another type is never empty).
    bool empty() const { return !foreign_ && text_.empty(); }
    nlohmann::ordered_json to_json() const;

    friend bool operator==(const LogText& a, std::string_view b) { return !a.foreign_ && a.text_ == b; }
    friend bool operator==(const LogText& a, const std::string& b) { return a == std::string_view(b); }
    friend bool operator==(const LogText& a, const char* b) { return a == std::string_view(b); }
    friend bool operator==(const LogText& a, const LogText& b) = default;

private:
    std::string text_;
    std::optional<nlohmann::ordered_json> foreign_;
};

// A log's frequency lies no further from 0 than a channel of a data file: the
// logbook refuses any other, so no log is made with one.
bool is_log_frequency_khz(double frequency_khz);

struct LogEntry {
    // The SINPO value that means that no SINPO code was given.
    static constexpr std::string_view no_sinpo = "-----";

    std::optional<UtcTime> date;
    // kHz. A number typed by the user stays whole ("1422"); every frequency read
    // from the logbook file is a real ("1422.0").
    double frequency_khz = 0.0;
    bool frequency_khz_is_integer = false;
    LogText station;
    LogText itu_country;
    LogText language;
    LogText qth;
    LogText lang_iso639_2;
    LogText frequency_khz_exact;
    LogText sinpo{std::string(no_sinpo)};
    LogText signal;
    LogText snr;
    LogText details;
    LogText details2;
    // Names of the services the log was published to: a JSON array, normally of texts.
    nlohmann::ordered_json upload = nlohmann::ordered_json::array();
    LogText recording;
    // {"phase": number, "balance": number or "A"/"B"}, or nothing.
    std::optional<nlohmann::ordered_json> phasing;
    // In memory only: identity given by the logbook store, MWLIST station id.
    std::optional<std::int64_t> id;
    std::optional<std::string> fmlist_id;
    // Members of the stored object that this version does not know (a logbook
    // written by another version), in file order and in their JSON type; they are
    // written back after the known keys so that nothing of such a log is lost.
    nlohmann::ordered_json other_members = nlohmann::ordered_json::object();

    void set_frequency_khz(double khz) {
        frequency_khz = khz;
        frequency_khz_is_integer = false;
    }
    void set_frequency_khz_integer(std::int64_t khz) {
        frequency_khz = static_cast<double>(khz);
        frequency_khz_is_integer = true;
    }
    // The frequency in its default text form: "1422" for a typed whole number,
    // "1422.0" for a real.
    std::string frequency_khz_text() const;

    bool uploaded_to(std::string_view service) const;
    void add_upload(std::string_view service);
};

using LogEntryPtr = std::shared_ptr<LogEntry>;

struct LogReadResult {
    bool success = false;
    // The stored key whose step failed, or "upload not an array".
    std::string failing_key;
};

// Fills `entry` from one stored object, keeping the members it does not know in
// other_members. A frequency beyond is_log_frequency_khz, and a phasing whose
// phase or balance is a number the player cannot be set to, fail their step.
// Never throws; after a failure the entry may hold the values of the steps
// before the failing one.
LogReadResult read_from_json(LogEntry& entry, const nlohmann::ordered_json& json_entry);

// The stored object: the six required keys, then the optional ones that are set,
// then other_members. The entry must have a date.
nlohmann::ordered_json create_json_entry(const LogEntry& entry);

// A phasing value from its two parts.
nlohmann::ordered_json make_phasing(const nlohmann::ordered_json& phase, const nlohmann::ordered_json& balance);

// The default text of a JSON scalar as the program shows values: a text as it
// is, integers as digits, reals in default text ("12.5", "1.0"), null as "None".
std::string json_default_text(const nlohmann::ordered_json& value);

}  // namespace brellix
