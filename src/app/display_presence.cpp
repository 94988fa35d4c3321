#include "app/display_presence.h"

#include <cstdlib>
#include <vector>

#include "platform/display_reach.h"

namespace brellix::app {

namespace {

bool variable_set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

struct NamedDisplay {
    std::string setting;   // NAME=value
    std::string platform;  // the toolkit's platform for it
    display_reach::Answer answer;
};

std::vector<NamedDisplay> named_displays() {
    std::vector<NamedDisplay> named;
    if (variable_set("DISPLAY")) {
        const std::string name = std::getenv("DISPLAY");
        named.push_back({"DISPLAY=" + name, "xcb", display_reach::x_display_answer(name)});
    }
    if (variable_set("WAYLAND_DISPLAY")) {
        const std::string name = std::getenv("WAYLAND_DISPLAY");
        // A socket handed over by the compositor is not looked at.
        const auto answer = variable_set("WAYLAND_SOCKET")
                                ? display_reach::Answer::unknown
                                : display_reach::wayland_display_answer(name, std::getenv("XDG_RUNTIME_DIR"));
        named.push_back({"WAYLAND_DISPLAY=" + name, "wayland", answer});
    }
    return named;
}

// The line for the displays that cannot be reached, each as NAME=value.
std::string unreachable_display_text(const std::vector<std::string>& settings) {
    std::string listed;
    for (const std::string& setting : settings) listed += (listed.empty() ? "" : ", ") + setting;
    return std::string("Brellix: the main window needs a display, and the ") + (settings.size() == 1 ? "one" : "ones") +
           " set (" + listed + ") cannot be reached; import tasks run without one (see --help).";
}

}  // namespace

WindowDisplayChoice window_display_choice() {
#if defined(_WIN32) || defined(__APPLE__)
    return {};
#else
    if (variable_set("QT_QPA_PLATFORM")) return {};
    const std::vector<NamedDisplay> named = named_displays();
    std::vector<std::string> silent;
    std::string answering;
    for (const NamedDisplay& display : named) {
        if (display.answer == display_reach::Answer::silent)
            silent.push_back(display.setting);
        else
            answering += (answering.empty() ? "" : ";") + display.platform;
    }
    if (silent.empty()) return {};
    if (answering.empty()) return {std::nullopt, unreachable_display_text(silent)};
    return {answering, std::nullopt};
#endif
}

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
