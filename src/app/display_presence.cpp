#include "app/display_presence.h"

#include <cstdlib>

namespace brellix::app {

namespace {

bool variable_set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

bool display_named_in_environment() {
#if defined(_WIN32) || defined(__APPLE__)
    return true;
#else
    return variable_set("DISPLAY") || variable_set("WAYLAND_DISPLAY") || variable_set("QT_QPA_PLATFORM");
#endif
}

std::optional<std::string> batch_platform_choice() {
#if defined(_WIN32) || defined(__APPLE__)
    return std::nullopt;
#else
    if (variable_set("QT_QPA_PLATFORM")) return std::nullopt;
    if (!display_named_in_environment()) return "offscreen";
    return variable_set("WAYLAND_DISPLAY") ? "wayland;xcb;offscreen" : "xcb;offscreen";
#endif
}

}  // namespace brellix::app
