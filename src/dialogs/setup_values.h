#pragma once
// The Setup dialog's rules without widgets. The dialog keeps no setting: it reads
// each through the window's accessor and writes each change at once. Here: how a
// stored value becomes a slider position or a label and back, the thread row's
// values, the checks of "Close" and the list of sound devices.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/outcome.h"

namespace brellix {
class SoundLibrary;
}

namespace brellix::dialogs {

using Json = nlohmann::ordered_json;

// accessor(key) reads a setting; accessor(key, value) writes it and answers the
// value now held.
using SetupAccessor = std::function<Json(std::string_view key, const std::optional<Json>& value)>;

// ---- balance: -1.0 to 1.0 on a slider from -100 to 100 ----
int balance_slider_position(double balance);
// Two decimals, padded with blanks to five characters (" 0.00", "-1.00").
std::string balance_label(double balance);

// ---- display scaling: "auto" or a factor with one decimal, slider 75 to 250 ----
inline constexpr int kScalingAutoPosition = 75;
// The text written for a position: "auto" at 75, else position / 100 to the
// nearest tenth, a tie to the even tenth (85 -> "0.8", 135 -> "1.4").
std::string scaling_text(int position);
// The slider position of a stored text: 75 for "auto" (and for a text that is no
// factor), else the factor times 100 to the nearest whole number, kept on the slider.
int scaling_position(const Json& stored);
std::string scaling_label(int position);

// ---- thread limit ----
// "Auto" is 0, every other caption its number.
std::int64_t threads_value(std::string_view caption);
bool threads_caption_matches(std::string_view caption, const Json& stored);

// ---- MWLIST access on "Close" ----
struct MwlistAccess {
    std::string email;
    std::string omid;
};
// Both trimmed; the e-mail empty or holding "@", the OMID empty or digits only.
Outcome<MwlistAccess> check_mwlist_access(std::string_view email, std::string_view omid);

// ---- sound devices ----
struct AudioDevice {
    std::string name;
    std::string host_api;
    int max_output_channels = 0;
};

// The output devices of the audio library. A reading asked for comes in the
// background (a sound server that hangs holds it up); meanwhile the list read
// before it is there at once.
struct AudioDeviceList {
    std::vector<AudioDevice> devices;
    bool current = true;  // false: the reading asked for last is still under way
};
class AudioDeviceEnumerator {
public:
    virtual ~AudioDeviceEnumerator() = default;
    // Asks for the devices afresh; returns at once.
    virtual void read_anew() = 0;
    // The devices as read last, at once.
    virtual AudioDeviceList devices() = 0;
};
// The audio library's devices, asked of the program's one owner of the library
// or of another one (tests). Nothing is asked for before the first read_anew().
std::unique_ptr<AudioDeviceEnumerator> make_portaudio_enumerator();
std::unique_ptr<AudioDeviceEnumerator> make_library_device_list(std::shared_ptr<SoundLibrary> library);

// One entry of the device list: what it shows and the (name, host API) pair it
// stores; the default device stores ("", "").
struct SoundDeviceEntry {
    std::string caption;
    std::string name;
    std::string host_api;
};

bool is_windows_system();
// "Windows Default Device" on Windows, "Default Device" elsewhere.
std::string default_sound_device_text(bool windows = is_windows_system());
inline constexpr std::string_view kWindowsDeviceApi = "Windows DirectSound";

// The default entry first, then every device with exactly two output channels in
// the library's order (on Windows only those of DirectSound).
std::vector<SoundDeviceEntry> sound_device_entries(const std::vector<AudioDevice>& devices,
                                                   bool windows = is_windows_system());
// The entry shows pressed for the stored pair: the same name, and the same host
// API unless none was stored (a choice kept by an older version).
bool sound_device_entry_marked(const SoundDeviceEntry& entry, const std::string& stored_name,
                               const std::string& stored_api);
// The button text of the stored device: its name, or the default entry's text.
std::string sound_device_button_text(const std::string& stored_name, bool windows = is_windows_system());
// The list popup: 600 px wide, 35 px per entry plus 100 px high.
inline int sound_device_popup_height_px(std::size_t entries) { return static_cast<int>(35 * entries + 100); }

}  // namespace brellix::dialogs
