/*
 * Converts between stored settings and what the setup controls show, and checks the entered access
 * data. The functions keep no state; those for sound devices take the system as a flag, so either
 * system's rules can be run anywhere.
 */
#include "dialogs/setup_values.h"

#include <algorithm>
#include <cmath>

#include "platform/number_text.h"

namespace brellix::dialogs {

// -0.25 gives -25 and 1.7 is held at 100. The finite test and the clamp come before the cast,
// which is undefined for values an int cannot hold.
int balance_slider_position(double balance) {
    if (!std::isfinite(balance)) return 0;
    return static_cast<int>(std::clamp(round_half_even(balance * 100.0), -100.0, 100.0));
}

// Padding to five characters gives 0.25 the width of -0.25.
std::string balance_label(double balance) {
    std::string text = fixed_text(balance, 2);
    if (text.size() < 5) text.insert(0, 5 - text.size(), ' ');
    return text;
}

std::string scaling_text(int position) {
    if (position == kScalingAutoPosition) return "auto";
    return fixed_text(static_cast<double>(position) / 100.0, 1);
}

// Anything but a string with a finite number means automatic. "1.5" gives 150, while "3.0" is held
// at 250.
int scaling_position(const Json& stored) {
    if (!stored.is_string() || stored.get<std::string>() == "auto") return kScalingAutoPosition;
    const auto factor = parse_real(stored.get<std::string>());
    if (!factor || !std::isfinite(*factor)) return kScalingAutoPosition;
    return static_cast<int>(std::clamp(round_half_even(*factor * 100.0), 75.0, 250.0));
}

std::string scaling_label(int position) {
    return position == kScalingAutoPosition ? "AUTO" : integer_text(position) + "%";
}

// A caption without a readable number gives 0, the same as "Auto".
std::int64_t threads_value(std::string_view caption) {
    if (caption == "Auto") return 0;
    return parse_digits(caption).value_or(0);
}

// Comparing as doubles lets a stored 4 and 4.0 both match "4"; a stored text matches no caption.
bool threads_caption_matches(std::string_view caption, const Json& stored) {
    return stored.is_number() && stored.get<double>() == static_cast<double>(threads_value(caption));
}

// Both values may be empty. The mail is checked first, so its message wins when both are wrong; on
// success the trimmed texts are returned.
Outcome<MwlistAccess> check_mwlist_access(std::string_view email, std::string_view omid) {
    const std::string_view mail = trim_c_blanks(email);
    const std::string_view id = trim_c_blanks(omid);
    if (!mail.empty() && mail.find('@') == std::string_view::npos)
        return Outcome<MwlistAccess>::failure("Invalid value for EMAIL.");
    if (!std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return Outcome<MwlistAccess>::failure("Invalid value for OMID.");
    return Outcome<MwlistAccess>::success({std::string(mail), std::string(id)});
}

bool is_windows_system() {
#ifdef _WIN32
    return true;
#else
    return false;
#endif
}

std::string default_sound_device_text(bool windows) { return windows ? "Windows Default Device" : "Default Device"; }

std::vector<SoundDeviceEntry> sound_device_entries(const std::vector<AudioDevice>& devices, bool windows) {
    // The default device comes first, with an empty name that stands for it in the stored setting.
    std::vector<SoundDeviceEntry> entries = {{default_sound_device_text(windows), "", ""}};
    for (const AudioDevice& device : devices)
        if (device.max_output_channels == 2 && (!windows || device.host_api == kWindowsDeviceApi))
            entries.push_back({device.name, device.name, device.host_api});
    return entries;
}

bool sound_device_entry_marked(const SoundDeviceEntry& entry, const std::string& stored_name,
                               const std::string& stored_api) {
    if (entry.name != stored_name) return false;
    // Without a stored interface the name alone decides, so the same device name under two
    // interfaces marks both entries.
    return stored_name.empty() || stored_api.empty() || entry.host_api == stored_api;
}

std::string sound_device_button_text(const std::string& stored_name, bool windows) {
    return stored_name.empty() ? default_sound_device_text(windows) : stored_name;
}

}  // namespace brellix::dialogs
