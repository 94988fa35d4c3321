// The window start's look at the displays, with its limits for an X server that
// has not answered made short.
#include "app/display_presence.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "support/silent_x_display.h"

namespace brellix::app {
namespace {

// The display variables as a test sets them, put back as they were at its end.
class DisplayEnvironment {
public:
    explicit DisplayEnvironment(const std::map<std::string, std::string>& set) {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            if (value != nullptr) kept_[name] = value;
            const auto given = set.find(name);
            if (given != set.end()) {
                ::setenv(name, given->second.c_str(), 1);
            } else {
                ::unsetenv(name);
            }
        }
    }
    ~DisplayEnvironment() {
        for (const char* name : kNames) {
            const auto kept = kept_.find(name);
            if (kept != kept_.end()) {
                ::setenv(name, kept->second.c_str(), 1);
            } else {
                ::unsetenv(name);
            }
        }
    }
    DisplayEnvironment(const DisplayEnvironment&) = delete;
    DisplayEnvironment& operator=(const DisplayEnvironment&) = delete;

private:
    static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                                             "XAUTHORITY"};
    std::map<std::string, std::string> kept_;
};

// An X server that takes the connection and never answers (a hung desktop, a
// dead forwarded display): the window start says it goes on waiting, then, at
// the limit, that the display does not answer, and ends. Chosen or named alone,
// it is the same.
TEST(DisplayPresence, AnXServerThatNeverAnswersIsWaitedForThenSaidNotToAnswer) {
    test::SilentXDisplay mute;
    mute.listen_on_tcp();
    const std::string setting = "DISPLAY=" + mute.name();
    for (const char* platform : {"", "xcb"}) {
        SCOPED_TRACE(platform);
        std::map<std::string, std::string> environment{{"DISPLAY", mute.name()}, {"XAUTHORITY", "/nonexistent"}};
        if (*platform != '\0') environment["QT_QPA_PLATFORM"] = platform;
        const DisplayEnvironment scoped(environment);
        std::vector<std::string> told;
        DisplayWait wait;
        wait.waiting_line_after = std::chrono::milliseconds(200);
        wait.limit = std::chrono::milliseconds(1500);
        wait.tell = [&told](const std::string& line) { told.push_back(line); };
        const WindowDisplayChoice choice = window_display_choice({"offscreen", "xcb"}, wait);
        EXPECT_EQ(told, std::vector<std::string>{"Brellix: the display set (" + setting +
                                                 ") has not answered yet; the main window goes on waiting for it, "
                                                 "up to 1.5 s in all."});
        EXPECT_EQ(choice.unusable_text, "Brellix: the main window needs a display, and the one set (" + setting +
                                            ") does not answer; import tasks run without one (see --help).");
    }
}

}  // namespace
}  // namespace brellix::app
