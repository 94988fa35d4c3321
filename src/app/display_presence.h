#pragma once
// Whether the GUI toolkit has anything to show windows on. On X11 and Wayland
// systems the environment names the display server, and QT_QPA_PLATFORM may
// choose the toolkit's platforms; a display the toolkit cannot use (none set, a
// name its library cannot read, one that has ended, one that turns the client
// away) and a platform it does not have make the toolkit abort, and a server that
// takes the connection but never answers makes it wait for ever. The window start
// says so in one line instead; batch mode needs no display and falls back to the
// offscreen platform.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/x_client.h"

namespace brellix::app {

// The one line the window start prints on standard error where no display is set
// and no platform chosen.
inline constexpr std::string_view kNoDisplayText =
    "Brellix: the main window needs a display, and none is set (DISPLAY, WAYLAND_DISPLAY); "
    "import tasks run without one (see --help).";

// What the window start does about the displays. Where none of the platforms that
// would be tried can be used, the one line it prints before it ends, saying why.
// Where some can and some cannot (a stale DISPLAY beside a live Wayland display),
// the platforms that can, in their order (QT_QPA_PLATFORM's entries keep their
// options). Nothing to do where each can be used. A platform without a display of
// its own (offscreen, vnc, ...) and a display whose answer cannot be told count
// as usable. `toolkit_platforms` are the platforms the toolkit has, in lower case
// (none: each counts as there).
struct WindowDisplayChoice {
    std::optional<std::string> platform;
    std::optional<std::string> unusable_text;
    // The check's own connection to the X display that can be used, to be dropped
    // once the toolkit has made its own: a server that resets when its last client
    // leaves would otherwise reset between the two, under the toolkit's connection.
    x_client::XConnection x_connection;
};
// How long the window start waits for an X server that has taken the connection
// but not answered it: a slow one (a forwarded display, an Xwayland started on
// demand) is not a dead one. Past `waiting_line_after` a line says it goes on
// waiting; past `limit` the display does not answer.
struct DisplayWait {
    std::chrono::milliseconds waiting_line_after{4000};
    std::chrono::milliseconds limit{30000};
    // Where the waiting line goes; standard error where none is given.
    std::function<void(const std::string& line)> tell;
};
WindowDisplayChoice window_display_choice(const std::vector<std::string>& toolkit_platforms,
                                          const DisplayWait& wait = {});

// The toolkit platforms the batch window is to ask for: those the user chose (or,
// without a choice, those of the displays named) that can be used, then
// "offscreen", which the toolkit takes where none of them comes up; an X server
// that has not answered within 4 s is passed over. Nothing off X11 and Wayland.
// The check's X connection is kept as for the window start, so that a bare
// server shows the batch window rather than resetting under it.
struct BatchDisplayChoice {
    std::optional<std::string> platform;
    x_client::XConnection x_connection;
};
BatchDisplayChoice batch_platform_choice(const std::vector<std::string>& toolkit_platforms);

}  // namespace brellix::app
