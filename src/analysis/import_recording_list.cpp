/*
 * Turns the import path of a parameter set into recordings sorted by start time. get_file_list
 * collects candidate paths, sorts them, reads each header into an entry, chains the split DDC
 * parts and only then sorts by date. That order matters: chaining reads the start of the
 * predecessor, which may itself be a part, and it changes the dates the last sort compares.
 * Unreadable or incomplete recordings drop out silently, while an empty list or a missing
 * predecessor ends in a failure message. The caller's parameter set can be changed on the way.
 */
#include "analysis/import_recording_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/number_text.h"
#include "platform/shown_text.h"
#include "recording/sdr_wav_header.h"

namespace brellix {

namespace {

constexpr std::string_view kDdcFormat = "WiNRADIO-DDC";

// Folds only A to Z and leaves every other byte alone, so the result does not depend on the locale
// and UTF-8 names stay intact.
std::string ascii_lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Expects an extension already in lower case, since only the name is folded: "A.WAV" matches
// ".wav". The length test comes first because the substr offset would wrap around for a shorter
// name.
bool has_extension(std::string_view name, std::string_view lower_extension) {
    return name.size() >= lower_extension.size() &&
           ascii_lower(name.substr(name.size() - lower_extension.size())) == lower_extension;
}

std::string last_component(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Names in the folder itself (no sub-folders) that end in the extension, any case.
std::vector<std::string> folder_entries_ending(const std::string& folder, std::string_view lower_extension) {
    std::vector<std::string> paths;
    std::error_code error;
    std::filesystem::directory_iterator it(folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder),
                                           error);
    // A folder that cannot be opened counts as one without matches, so the user gets the message
    // about files not found rather than an exception.
    if (error) return paths;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        if (has_extension(name, lower_extension)) paths.push_back(join_path(folder, name));
    }
    return paths;
}

// Accepts a list, a single file or a folder, and returns an empty list for a missing key or any
// other kind of value. The caller's JSON is rewritten for a list and for a single file.
std::vector<std::string> candidate_paths(nlohmann::ordered_json& parameters) {
    std::vector<std::string> candidates;
    auto found = parameters.find("import_path");
    if (found == parameters.end()) return candidates;
    nlohmann::ordered_json& import_path = *found;
    if (import_path.is_array()) {
        // Sorted in place: the data file keeps the list as the import used it.
        std::stable_sort(import_path.begin(), import_path.end(), [](const auto& a, const auto& b) {
            // Texts come before values of other kinds, and two non-texts compare as equal. This
            // keeps the ordering valid for a mixed list: [3, "b", "a"] becomes ["a", "b", 3], and
            // the 3 is then skipped below.
            if (a.is_string() != b.is_string()) return a.is_string();
            return a.is_string() && a.template get_ref<const std::string&>() < b.template get_ref<const std::string&>();
        });
        for (const auto& item : import_path)
            if (item.is_string()) candidates.push_back(item.get<std::string>());
        return candidates;
    }
    if (!import_path.is_string()) return candidates;
    const std::string path = import_path.get<std::string>();
    std::error_code error;
    // The overload with an error code returns false instead of throwing, so an unreadable or
    // missing path falls through to the folder search.
    if (!path.empty() && std::filesystem::is_regular_file(path, error)) {
        // Overwrites the value that path was read from, which is why path is a copy. "rec/a.wav"
        // leaves "rec" in the parameter set.
        import_path = folder_of(path);
        candidates.push_back(path);
        return candidates;
    }
    candidates = folder_entries_ending(path, ".ddc");
    // WAV files are looked for only when the folder has no DDC file at all; in a mixed folder they
    // are ignored.
    if (candidates.empty()) candidates = folder_entries_ending(path, ".wav");
    return candidates;
}

// Gives an entry only when the header supplies every value the later steps need. A parameter set
// without "advanced_settings" rejects each recording, whereas a null value is allowed and reaches
// the header reader as a null pointer.
std::optional<RecordingEntry> read_recording(const std::string& path, const nlohmann::ordered_json& parameters) {
    try {
        const auto settings = parameters.find("advanced_settings");
        if (settings == parameters.end()) return std::nullopt;
        const nlohmann::ordered_json* advanced = settings->is_null() ? nullptr : &*settings;
        const SdrWavHeader header(path, advanced);
        if (!header.format || !header.datetimeutc || !header.frames || !header.sampling_rate_hz ||
            !header.center_frequency_hz || !header.duration_seconds)
            return std::nullopt;
        RecordingEntry entry;
        entry.path = path;
        entry.name = last_component(path);
        entry.date = *header.datetimeutc;
        entry.duration_seconds = static_cast<double>(*header.duration_seconds);
        entry.sampling_rate_hz = *header.sampling_rate_hz;
        entry.center_frequency_hz = *header.center_frequency_hz;
        entry.num_frames = *header.frames;
        entry.scale_factor = header.scale_factor;
        entry.file_format = *header.format;
        entry.num_iq_channels = header.num_iq_channels;
        return entry;
    } catch (...) {
        // A recording that cannot be read is left out; only an empty result is reported.
        return std::nullopt;
    }
}

// Pads on the left and never shortens: with 3 digits, 7 becomes "007" and 1000 stays "1000".
std::string zero_padded(std::int64_t number, std::size_t digits) {
    std::string text = integer_text(number);
    if (text.size() < digits) text.insert(0, digits - text.size(), '0');
    return text;
}

// The DDC part number of a name ending "-^<digits>.ddc"; none when it has none.
std::optional<std::int64_t> ddc_part_number(const std::string& stem) {
    // The last dash is the one that counts, so the base name may hold dashes itself:
    // "north-a-^002" leaves "^002".
    const auto dash = stem.rfind('-');
    if (dash == std::string::npos) return std::nullopt;
    const std::string part = stem.substr(dash + 1);
    if (part.empty() || part[0] != '^') return std::nullopt;
    std::string digits = part.substr(1);
    const auto nonzero = digits.find_first_not_of('0');
    if (nonzero == std::string::npos) return std::nullopt;  // empty or all zeros: no part number
    // Leading zeros go before the length is tested, so they do not use up the 15 digits allowed.
    // Any number of that length fits a signed 64-bit integer.
    digits = digits.substr(nonzero);
    const auto number = parse_digits(digits);
    if (!number || digits.size() > 15) return std::nullopt;
    return *number;
}

}  // namespace

Status chain_ddc_parts(std::vector<RecordingEntry>& list) {
    // Looks at the first entry in the order given, which from get_file_list is path order and not
    // start order.
    if (list.size() < 2 || list.front().file_format != kDdcFormat) return succeeded();
    for (RecordingEntry& entry : list) {
        if (entry.name.find("-^") == std::string::npos || entry.name.size() < 4) continue;
        const std::string stem = entry.name.substr(0, entry.name.size() - 4);
        const auto part = ddc_part_number(stem);
        if (!part) continue;  // not a numbered part: an ordinary recording
        const std::string ending = "-^" + zero_padded(*part, 3);
        const std::string base =
            stem.ends_with(ending) ? stem.substr(0, stem.size() - ending.size()) : stem;
        // For "rec-^002.ddc" the stem is "rec-^002" and the base "rec", so the predecessor is
        // "rec-^001.ddc". Part 1 follows the unnumbered "rec.ddc".
        const std::string predecessor =
            *part == 1 ? base + ".ddc" : base + "-^" + zero_padded(*part - 1, 3) + ".ddc";
        const std::string wanted = ascii_lower(predecessor);
        const auto found = std::find_if(list.begin(), list.end(),
                                        [&](const RecordingEntry& e) { return ascii_lower(e.name) == wanted; });
        if (found == list.end())
            return failed("Could not find '" + shown_text(predecessor) + "',\nwhich is needed to import '" +
                          shown_text(entry.name) + "'");
        // Relies on the predecessor having its final date already, which path order provides for
        // parts 001, 002 and so on. If rec.ddc starts at 12:00:00 and each file lasts 60 seconds,
        // part 001 moves to 12:01:00 and part 002, reading that new date, to 12:02:00.
        entry.date = found->end_date();
    }
    return succeeded();
}

UtcTime RecordingEntry::end_date() const { return date + seconds_to_microseconds(duration_seconds); }

Microseconds seconds_to_microseconds(double seconds) {
    // Scales before rounding, so fractions of a second survive: 1.5 becomes 1,500,000.
    return Microseconds(static_cast<std::int64_t>(round_half_even(seconds * 1e6)));
}

std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string join_path(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

Outcome<std::vector<RecordingEntry>> get_file_list(nlohmann::ordered_json& parameters) {
    using Result = Outcome<std::vector<RecordingEntry>>;
    std::vector<std::string> candidates = candidate_paths(parameters);
    if (candidates.empty()) return Result::failure("Could not find files that match the search criteria");
    // Directory iteration has no defined order. Sorting here makes the result repeatable and puts
    // earlier DDC parts before later ones for the chaining.
    std::sort(candidates.begin(), candidates.end());

    std::vector<RecordingEntry> list;
    for (const std::string& path : candidates)
        if (auto entry = read_recording(path, parameters)) list.push_back(std::move(*entry));
    if (list.empty()) return Result::failure("None of the found files were compatible");

    if (Status chained = chain_ddc_parts(list); !chained) return Result::failure(chained.message());
    // Stable, so recordings with the same start stay in path order.
    std::stable_sort(list.begin(), list.end(),
                     [](const RecordingEntry& a, const RecordingEntry& b) { return a.date < b.date; });
    return Result::success(std::move(list));
}

}  // namespace brellix
