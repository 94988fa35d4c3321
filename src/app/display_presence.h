#pragma once
// Whether the GUI toolkit has anything to show windows on. On X11 and Wayland
// systems the environment names the display server; without one (a server, an
// ssh session) the toolkit could not start at all. Choosing the toolkit's
// platform explicitly (QT_QPA_PLATFORM, offscreen among them) counts as a display.

#include <string_view>

namespace brellix::app {

// The one line the window start prints on standard error where there is none.
inline constexpr std::string_view kNoDisplayText =
    "Brellix: the main window needs a display, and none is set (DISPLAY, WAYLAND_DISPLAY); "
    "import tasks run without one (see --help).";

bool display_named_in_environment();

}  // namespace brellix::app
