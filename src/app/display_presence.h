#pragma once
// Whether the GUI toolkit has anything to show windows on. On X11 and Wayland
// systems the environment names the display server; without one (a server, an
// ssh session) the toolkit could not start at all. Choosing the toolkit's
// platform explicitly (QT_QPA_PLATFORM, offscreen among them) counts as a display.

#include <optional>
#include <string>
#include <string_view>

namespace brellix::app {

// The one line the window start prints on standard error where there is none.
inline constexpr std::string_view kNoDisplayText =
    "Brellix: the main window needs a display, and none is set (DISPLAY, WAYLAND_DISPLAY); "
    "import tasks run without one (see --help).";

bool display_named_in_environment();

// What the window start does about the displays named, where the user chose no
// platform: where some answer and some do not (a stale DISPLAY beside a live
// Wayland display), the platform of those that answer; where none answers, the
// one line it prints before it ends. Nothing to do where each answers; one whose
// answer cannot be told counts as answering.
struct WindowDisplayChoice {
    std::optional<std::string> platform;
    std::optional<std::string> unreachable_text;
};
WindowDisplayChoice window_display_choice();

// The toolkit platform the batch window is to ask for, where the user chose none:
// "offscreen" without a display, else the display's platform with "offscreen"
// after it, taken when that display cannot be reached (a stale DISPLAY of an
// ssh session). Nothing where the user chose one, or off X11 and Wayland.
std::optional<std::string> batch_platform_choice();

}  // namespace brellix::app
