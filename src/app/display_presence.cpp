#include "app/display_presence.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "platform/display_reach.h"
#include "platform/shown_text.h"

namespace brellix::app {

namespace {

bool variable_set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : std::string(separator)) + item;
    return text;
}

std::string lower_case(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

enum class Use { usable, not_set, malformed, unreachable, no_reply, refused, no_platform };

// A display the toolkit would connect to, or a platform it would try, and whether
// it can.
struct DisplayUse {
    std::string variable;  // DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM
    std::string setting;   // NAME=value, as shown; no_platform: the platform's name
    Use use = Use::usable;
    std::string reason;  // refused: the server's words, where it gave any
    // no_platform for a display named, without a choice: its NAME=value.
    std::string display_setting;
};

// `keep`, where given and not yet holding one, takes the connection made.
DisplayUse x_display_use(x_client::XConnection* keep, const x_client::AttemptLimits& limits) {
    DisplayUse display{"DISPLAY", "DISPLAY=" + shown_text(variable("DISPLAY")), Use::usable, {}, {}};
    if (!variable_set("DISPLAY")) {
        display.use = Use::not_set;
        return display;
    }
    const bool keeping = keep != nullptr && !keep->open();
    display_reach::XReplyOptions options;
    options.keep_connection = keeping;
    options.limits = limits;
    display_reach::XReply reply = display_reach::x_display_reply(variable("DISPLAY"), options);
    if (reply.answer == display_reach::Answer::malformed) display.use = Use::malformed;
    if (reply.answer == display_reach::Answer::silent) display.use = Use::unreachable;
    if (reply.answer == display_reach::Answer::no_reply) display.use = Use::no_reply;
    if (reply.answer == display_reach::Answer::refused) {
        display.use = Use::refused;
        display.reason = shown_text(reply.reason);
    }
    if (keeping && reply.connection.open()) *keep = std::move(reply.connection);
    return display;
}

// Without WAYLAND_DISPLAY the client library takes "wayland-0".
DisplayUse wayland_display_use() {
    const bool named = variable_set("WAYLAND_DISPLAY");
    const std::string name = named ? variable("WAYLAND_DISPLAY") : "wayland-0";
    DisplayUse display{"WAYLAND_DISPLAY", "WAYLAND_DISPLAY=" + shown_text(name), Use::usable, {}, {}};
    // A socket handed over by the compositor is not looked at.
    if (variable_set("WAYLAND_SOCKET")) return display;
    if (display_reach::wayland_display_answer(name, std::getenv("XDG_RUNTIME_DIR")) == display_reach::Answer::silent)
        display.use = named ? Use::unreachable : Use::not_set;
    return display;
}

// A platform the toolkit would try.
struct Candidate {
    std::string platform;               // as the toolkit is told it, options included
    std::optional<DisplayUse> display;  // none for a platform without a display of its own
    bool usable() const { return !display || display->use == Use::usable; }
    // Its first part, as the toolkit reads it: empty parts are passed over.
    std::string typed_name() const {
        const auto first = platform.find_first_not_of(':');
        return first == std::string::npos ? "" : platform.substr(first, platform.find(':', first) - first);
    }
    std::string name() const { return lower_case(typed_name()); }
};

// What the toolkit has and where the check's X connection goes.
struct Toolkit {
    const std::vector<std::string>& platforms;  // lower case; none: each counts as there
    x_client::XConnection* keep = nullptr;
    x_client::AttemptLimits x_limits;
    bool has(const std::string& name) const {
        return platforms.empty() || std::find(platforms.begin(), platforms.end(), name) != platforms.end();
    }
};

// The entries of QT_QPA_PLATFORM ("wayland;xcb:option"), in their order.
std::vector<Candidate> chosen_platforms(std::string_view list, const Toolkit& toolkit) {
    std::vector<Candidate> chosen;
    while (!list.empty()) {
        const auto end = list.find(';');
        Candidate candidate{std::string(list.substr(0, end)), std::nullopt};
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
        const std::string name = candidate.name();
        if (name.empty()) continue;
        if (name == "xcb") candidate.display = x_display_use(toolkit.keep, toolkit.x_limits);
        if (name.starts_with("wayland")) candidate.display = wayland_display_use();
        // The display's own fault is told first: it stands whatever Qt has.
        if (candidate.usable() && !toolkit.has(name))
            candidate.display =
                DisplayUse{"QT_QPA_PLATFORM", shown_text(candidate.typed_name()), Use::no_platform, {}, {}};
        chosen.push_back(std::move(candidate));
    }
    return chosen;
}

// Without a choice: the displays named, for the toolkit to choose from, each on
// its platform where the toolkit has that.
std::vector<Candidate> named_displays(const Toolkit& toolkit) {
    std::vector<Candidate> named;
    if (variable_set("DISPLAY")) named.push_back({"xcb", x_display_use(toolkit.keep, toolkit.x_limits)});
    if (variable_set("WAYLAND_DISPLAY")) named.push_back({"wayland", wayland_display_use()});
    for (Candidate& candidate : named)
        if (candidate.usable() && !toolkit.has(candidate.name()))
            candidate.display =
                DisplayUse{"QT_QPA_PLATFORM", candidate.platform, Use::no_platform, {}, candidate.display->setting};
    return named;
}

std::vector<Candidate> candidates(const Toolkit& toolkit) {
    return variable_set("QT_QPA_PLATFORM") ? chosen_platforms(variable("QT_QPA_PLATFORM"), toolkit)
                                           : named_displays(toolkit);
}

// "the one set (A) cannot be reached", "the ones set (A, B) refuse the connection".
std::string group_text(const std::vector<std::string>& settings, std::string_view one_does, std::string_view many_do) {
    const bool one = settings.size() == 1;
    return std::string(one ? "the one" : "the ones") + " set (" + joined(settings, ", ") + ") " +
           std::string(one ? one_does : many_do);
}

// "the platform chosen (QT_QPA_PLATFORM=bogus) is not one Qt has (it has ...)";
// where QT_QPA_PLATFORM also names others, the platforms missing and the choice;
// without a choice, the platforms of the displays named and those displays.
std::string missing_platforms_text(const std::vector<std::string>& missing, const std::vector<std::string>& displays,
                                   const std::string& choice, const std::vector<std::string>& toolkit_platforms) {
    const bool one = missing.size() == 1;
    const bool all = "QT_QPA_PLATFORM=" + joined(missing, ";") == choice;
    const std::string which = choice.empty() ? joined(missing, ", ") + " (for " + joined(displays, ", ") + ")"
                              : all          ? "chosen (" + choice + ")"
                                             : joined(missing, ", ") + " of " + choice;
    return std::string(one ? "the platform " : "the platforms ") + which +
           (one ? " is not one Qt has" : " are not ones Qt has") + " (it has " + joined(toolkit_platforms, ", ") + ")";
}

// The line for displays none of which can be used, grouped by why.
std::string unusable_display_text(const std::vector<DisplayUse>& failed, const std::string& choice,
                                  const std::vector<std::string>& toolkit_platforms) {
    std::vector<std::string> missing, missing_for, unset, malformed, unreachable, silent, parts;
    std::vector<std::pair<std::string, std::vector<std::string>>> refused;  // reason, settings
    for (const DisplayUse& display : failed) {
        if (display.use == Use::no_platform) missing.push_back(display.setting);
        if (!display.display_setting.empty()) missing_for.push_back(display.display_setting);
        if (display.use == Use::not_set) unset.push_back(display.variable);
        if (display.use == Use::malformed) malformed.push_back(display.setting);
        if (display.use == Use::unreachable) unreachable.push_back(display.setting);
        if (display.use == Use::no_reply) silent.push_back(display.setting);
        if (display.use != Use::refused) continue;
        auto group =
            std::find_if(refused.begin(), refused.end(), [&](const auto& g) { return g.first == display.reason; });
        if (group == refused.end()) group = refused.insert(refused.end(), {display.reason, {}});
        group->second.push_back(display.setting);
    }
    if (!missing.empty()) parts.push_back(missing_platforms_text(missing, missing_for, choice, toolkit_platforms));
    if (!unset.empty())
        parts.push_back("none is set (" + joined(unset, ", ") + ")" + (choice.empty() ? "" : " for " + choice));
    if (!malformed.empty())
        parts.push_back(group_text(malformed, "is not a display name of the form [host]:number[.screen]",
                                   "are not display names of the form [host]:number[.screen]"));
    if (!unreachable.empty()) parts.push_back(group_text(unreachable, "cannot be reached", "cannot be reached"));
    if (!silent.empty()) parts.push_back(group_text(silent, "does not answer", "do not answer"));
    for (const auto& [reason, settings] : refused)
        parts.push_back(group_text(settings, "refuses the connection", "refuse the connection") +
                        (reason.empty() ? "" : " (" + reason + ")"));
    return "Brellix: the main window needs a display, and " + joined(parts, ", and ") +
           "; import tasks run without one (see --help).";
}

// "30", "1.5": a time in seconds, in the fewest digits.
std::string seconds_text(std::chrono::milliseconds time) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<double>(time.count()) / 1000.0).ptr;
    return std::string(digits, end);
}

// The window start's limits for the X display, with the line said while it waits.
x_client::AttemptLimits window_x_limits(const DisplayWait& wait) {
    x_client::AttemptLimits limits;
    limits.reply = wait.limit;
    limits.waiting_after = wait.waiting_line_after;
    const std::string line = "Brellix: the display set (DISPLAY=" + shown_text(variable("DISPLAY")) +
                             ") has not answered yet; the main window goes on waiting for it, up to " +
                             seconds_text(wait.limit) + " s in all.";
    const auto tell = wait.tell;
    limits.on_waiting = [line, tell] {
        if (tell) {
            tell(line);
        } else {
            std::cerr << line << std::endl;
        }
    };
    return limits;
}

}  // namespace

WindowDisplayChoice window_display_choice(const std::vector<std::string>& toolkit_platforms, const DisplayWait& wait) {
    WindowDisplayChoice choice;
#if !defined(_WIN32) && !defined(__APPLE__)
    const bool chosen = variable_set("QT_QPA_PLATFORM");
    if (!chosen && !variable_set("DISPLAY") && !variable_set("WAYLAND_DISPLAY")) {
        choice.unusable_text = std::string(kNoDisplayText);
        return choice;
    }
    std::vector<std::string> usable;
    std::vector<DisplayUse> failed;
    const std::vector<Candidate> tried = candidates({toolkit_platforms, &choice.x_connection, window_x_limits(wait)});
    const std::string shown_choice = chosen ? "QT_QPA_PLATFORM=" + shown_text(variable("QT_QPA_PLATFORM")) : "";
    // Qt passes over empty entries and parts, and has nothing to start where all are.
    if (chosen && tried.empty()) {
        const std::string has = toolkit_platforms.empty() ? "" : " (Qt has " + joined(toolkit_platforms, ", ") + ")";
        choice.unusable_text = "Brellix: the main window needs a display, and " + shown_choice +
                               " chooses no platform" + has + "; import tasks run without one (see --help).";
        return choice;
    }
    for (const Candidate& candidate : tried) {
        if (candidate.usable()) {
            usable.push_back(candidate.platform);
        } else if (std::none_of(failed.begin(), failed.end(),
                                [&](const DisplayUse& d) { return d.setting == candidate.display->setting; })) {
            failed.push_back(*candidate.display);
        }
    }
    if (failed.empty()) return choice;
    if (usable.empty()) {
        choice.unusable_text = unusable_display_text(failed, shown_choice, toolkit_platforms);
        return choice;
    }
    choice.platform = joined(usable, ";");
#else
    (void)toolkit_platforms;
    (void)wait;
#endif
    return choice;
}

BatchDisplayChoice batch_platform_choice(const std::vector<std::string>& toolkit_platforms) {
    BatchDisplayChoice choice;
#if defined(_WIN32) || defined(__APPLE__)
    (void)toolkit_platforms;
#else
    std::vector<Candidate> tried = candidates({toolkit_platforms, &choice.x_connection, {}});
    // Without a choice the Wayland display goes first, as the toolkit prefers it
    // in a Wayland session.
    if (!variable_set("QT_QPA_PLATFORM")) std::reverse(tried.begin(), tried.end());
    std::vector<std::string> platforms;
    bool offscreen = false;
    for (const Candidate& candidate : tried) {
        if (!candidate.usable()) continue;
        platforms.push_back(candidate.platform);
        offscreen = offscreen || candidate.name() == "offscreen";
    }
    if (!offscreen) platforms.push_back("offscreen");
    choice.platform = joined(platforms, ";");
#endif
    return choice;
}

}  // namespace brellix::app
