// The program as a user starts it, as a child process.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include <cstring>
#include <map>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/display_presence.h"
#include "app/widgets/toolkit_platforms.h"
#include "support/child_process.h"
#include "support/silent_x_display.h"
#include "support/temp_dir.h"
#include "support/unix_socket.h"
#include "support/xvfb_server.h"

namespace brellix::app {
namespace {

using test::own_program_folder;
using test::run_child;
using test::TempDir;

TEST(ProgramRun, NostartExitsAndWritesNoPreference) {
    TempDir home;
    const auto result = run_child({own_program_folder() + "/brellix", "--nostart"},
                                  {{"HOME", home.path().string()}, {"QT_QPA_PLATFORM", "offscreen"}});
    EXPECT_EQ(result.exit_code, 0) << result.standard_output;
    EXPECT_FALSE(std::filesystem::exists(home / ".brellix/preferences.py"));
}

// Any start narrows the settings folder to its owner, and only that: a folder
// the user made read-only is not made writable.
TEST(ProgramRun, AStartTakesOnlyTheOthersAccessToTheSettingsFolderAway) {
    for (const auto& [before, after] : {std::pair<mode_t, mode_t>{0755, 0700}, {0555, 0500}}) {
        SCOPED_TRACE(before);
        TempDir home;
        const std::filesystem::path folder = home / ".brellix";
        std::filesystem::create_directory(folder);
        ASSERT_EQ(::chmod(folder.c_str(), before), 0);
        const auto result = run_child({own_program_folder() + "/brellix", "--nostart"},
                                      {{"HOME", home.path().string()}, {"QT_QPA_PLATFORM", "offscreen"}});
        EXPECT_EQ(result.exit_code, 0) << result.standard_output;
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, after);
        ::chmod(folder.c_str(), 0700);
    }
}

// Each demo set goes to a new private folder: runs of two users never share one,
// and nothing planted beforehand can redirect the writes.
TEST(ProgramRun, TheDemoRecordingsGoToANewPrivateFolderEachTime) {
    TempDir home;
    TempDir temporary;
    std::vector<std::string> folders;
    for (int run = 0; run < 2; ++run) {
        const auto result = run_child({own_program_folder() + "/brellix-import", "--write-demo"},
                                      {{"HOME", home.path().string()}, {"TMPDIR", temporary.path().string()}});
        ASSERT_EQ(result.exit_code, 0) << result.standard_output;
        std::string last = result.standard_output.substr(0, result.standard_output.size() - 1);
        last = last.substr(last.rfind('\n') + 1);
        folders.push_back(last);
        EXPECT_EQ(std::filesystem::path(last).parent_path(), temporary.path());
        EXPECT_TRUE(std::filesystem::path(last).filename().string().starts_with("brellix-demo-")) << last;
        struct stat info {};
        ASSERT_EQ(::stat(last.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(last), std::filesystem::directory_iterator()), 2);
    }
    EXPECT_NE(folders[0], folders[1]);
}

TEST(ProgramRun, AForcedFailureShowsTheCrashText) {
    TempDir home;
    const auto result = run_child({own_program_folder() + "/app_crash_probe"},
                                  {{"HOME", home.path().string()}, {"QT_QPA_PLATFORM", "offscreen"}});
    EXPECT_EQ(result.exit_code, 0);
    const std::string& out = result.standard_output;
    // The receiver is shut down before the report opens; the report ends with the
    // failure's line and its line break.
    const auto shut_down = out.find("radio shut down");
    const auto window = out.find("crash window:");
    ASSERT_NE(shut_down, std::string::npos) << out;
    ASSERT_NE(window, std::string::npos) << out;
    EXPECT_LT(shut_down, window);
    EXPECT_NE(out.find("Brellix crashed - sorry for the inconvenience"), std::string::npos) << out;
    EXPECT_NE(out.find("std::runtime_error: forced failure in an event handler\n<end>"), std::string::npos) << out;
}

// Where no display exists (a server, an ssh session) the window cannot open: it
// says so in one line and the program ends.
TEST(ProgramRun, WithoutADisplayTheWindowSaysSoAndEnds) {
    TempDir home;
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"night.brx"}, {"--nostart"}}) {
        SCOPED_TRACE(arguments.empty() ? "no argument" : arguments.front());
        std::vector<std::string> command{own_program_folder() + "/brellix"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        const auto result = test::run_child_alone(command, {{"HOME", home.path().string()}});
        EXPECT_EQ(result.exit_code, 1) << result.standard_error;
        EXPECT_EQ(result.standard_error, std::string(kNoDisplayText) + "\n");
        EXPECT_EQ(result.standard_output, "");
    }
}

// A display that is named but answers nothing (a stale DISPLAY or WAYLAND_DISPLAY,
// as after a dropped ssh session; a display number of any size), a DISPLAY that is
// no display name, a platform chosen or needed by the display named that Qt does
// not have, or none set for the platform chosen, is said in one line, and the
// program ends as without a display; the toolkit never gets to abort on it.
TEST(ProgramRun, ADisplayThatCannotBeUsedIsSaidAndTheWindowEnds) {
    TempDir home;
    TempDir runtime;
    // A compositor that ended without removing its socket, and one that listens.
    const int stale_compositor = test::bound_unix_socket(runtime / "wayland-stale");
    ASSERT_GE(stale_compositor, 0);
    ::close(stale_compositor);
    const int live_compositor = test::bound_unix_socket(runtime / "wayland-live");
    ASSERT_EQ(::listen(live_compositor, 8), 0);
    test::SilentXDisplay x_display;
    const std::string x_name = x_display.name();
    const std::string no_name = " is not a display name of the form [host]:number[.screen]";
    std::string platforms;
    for (const std::string& platform : toolkit_platforms()) platforms += (platforms.empty() ? "" : ", ") + platform;
    const std::string qt_has = " is not one Qt has (it has " + platforms + ")";
    const std::vector<std::string> toolkit = toolkit_platforms();
    const bool qt_has_wayland = std::find(toolkit.begin(), toolkit.end(), "wayland") != toolkit.end();
    const std::string tcp_name = "localhost" + x_display.name();
    const std::string start = "Brellix: the main window needs a display, and the ";
    const std::string tasks = "; import tasks run without one (see --help).\n";
    const std::string end = " cannot be reached" + tasks;
    const std::string none = "Brellix: the main window needs a display, and none is set ";
    const std::string runtime_folder = runtime.path().string();
    const struct {
        std::map<std::string, std::string> environment;
        std::string text;
    } cases[] = {
        {{{"DISPLAY", x_name}}, start + "one set (DISPLAY=" + x_name + ")" + end},
        {{{"DISPLAY", tcp_name}}, start + "one set (DISPLAY=" + tcp_name + ")" + end},
        {{{"DISPLAY", ":60000"}}, start + "one set (DISPLAY=:60000)" + end},
        {{{"DISPLAY", "localhost:60000"}}, start + "one set (DISPLAY=localhost:60000)" + end},
        // Forms only the X library reads are left to it.
        {{{"DISPLAY", "viewer::0"}}, start + "one set (DISPLAY=viewer::0)" + end},
        {{{"DISPLAY", ":-1"}}, start + "one set (DISPLAY=:-1)" + end},
        {{{"WAYLAND_DISPLAY", "wayland-gone"}, {"XDG_RUNTIME_DIR", runtime.path().string()}},
         start + "one set (WAYLAND_DISPLAY=wayland-gone)" + end},
        {{{"WAYLAND_DISPLAY", "wayland-stale"}, {"XDG_RUNTIME_DIR", runtime.path().string()}},
         start + "one set (WAYLAND_DISPLAY=wayland-stale)" + end},
        {{{"DISPLAY", x_name}, {"WAYLAND_DISPLAY", "wayland-gone"}, {"XDG_RUNTIME_DIR", runtime.path().string()}},
         start + "ones set (DISPLAY=" + x_name + ", WAYLAND_DISPLAY=wayland-gone)" + end},
        // The platform chosen: only its own display counts.
        {{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", x_name}}, start + "one set (DISPLAY=" + x_name + ")" + end},
        {{{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "wayland-stale"}, {"XDG_RUNTIME_DIR", runtime_folder}},
         none + "(DISPLAY) for QT_QPA_PLATFORM=xcb" + tasks},
        {{{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-stale"}, {"XDG_RUNTIME_DIR", runtime_folder}},
         start + "one set (WAYLAND_DISPLAY=wayland-stale)" + end},
        {{{"QT_QPA_PLATFORM", "wayland"}, {"XDG_RUNTIME_DIR", runtime_folder}},
         none + "(WAYLAND_DISPLAY) for QT_QPA_PLATFORM=wayland" + tasks},
        {{{"QT_QPA_PLATFORM", "wayland;xcb:nograb"}, {"DISPLAY", x_name}},
         none + "(WAYLAND_DISPLAY) for QT_QPA_PLATFORM=wayland;xcb:nograb, and the one set (DISPLAY=" + x_name + ")" +
             end},
        // Empty entries and parts are passed over, as Qt passes them over.
        {{{"QT_QPA_PLATFORM", ":xcb"}, {"DISPLAY", x_name}}, start + "one set (DISPLAY=" + x_name + ")" + end},
        {{{"QT_QPA_PLATFORM", ";"}},
         "Brellix: the main window needs a display, and QT_QPA_PLATFORM=; chooses no platform (Qt has " + platforms +
             ")" + tasks},
        // Names the X library cannot read, a socket's path among them.
        {{{"DISPLAY", "garbage"}}, start + "one set (DISPLAY=garbage)" + no_name + tasks},
        {{{"DISPLAY", ":abc"}}, start + "one set (DISPLAY=:abc)" + no_name + tasks},
        {{{"DISPLAY", "/tmp/.X11-unix/X0"}}, start + "one set (DISPLAY=/tmp/.X11-unix/X0)" + no_name + tasks},
        {{{"DISPLAY", ":0\nx"}}, start + "one set (DISPLAY=:0\\nx)" + no_name + tasks},
        {{{"QT_QPA_PLATFORM", "bogus"}}, start + "platform chosen (QT_QPA_PLATFORM=bogus)" + qt_has + tasks},
        {{{"QT_QPA_PLATFORM", "bogus;xcb"}, {"DISPLAY", x_name}},
         start + "platform bogus of QT_QPA_PLATFORM=bogus;xcb" + qt_has + ", and the one set (DISPLAY=" + x_name + ")" +
             end},
    };
    std::vector<std::pair<std::map<std::string, std::string>, std::string>> all;
    for (const auto& c : cases) all.emplace_back(c.environment, c.text);
    // Without a choice, the platform of a display named that answers is one Qt
    // must have.
    if (!qt_has_wayland) {
        const std::string missing = start + "platform wayland (for WAYLAND_DISPLAY=wayland-live)" + qt_has;
        all.push_back({{{"WAYLAND_DISPLAY", "wayland-live"}, {"XDG_RUNTIME_DIR", runtime_folder}}, missing + tasks});
        all.push_back({{{"DISPLAY", x_name}, {"WAYLAND_DISPLAY", "wayland-live"}, {"XDG_RUNTIME_DIR", runtime_folder}},
                       missing + ", and the one set (DISPLAY=" + x_name + ")" + end});
    }
    for (const auto& [given, text] : all) {
        SCOPED_TRACE(text);
        auto environment = given;
        environment["HOME"] = home.path().string();
        const auto result = test::run_child_alone({own_program_folder() + "/brellix", "night.brx"}, environment);
        EXPECT_EQ(result.exit_code, 1) << result.standard_error;
        EXPECT_EQ(result.standard_error, text);
        EXPECT_EQ(result.standard_output, "");
    }
    ::close(live_compositor);
}

// An X server that answers but turns the program away (no cookie for it): the
// window says so in one line, with the server's reason, and ends; the toolkit
// never gets to abort on it. Batch mode runs all the same, on no display.
TEST(ProgramRun, AnXServerThatRefusesTheProgramIsSaidAndOnlyTheWindowEnds) {
    test::XvfbServer server(test::XvfbKind::cookie);
    if (!server.running()) GTEST_SKIP() << server.failure();
    TempDir home;
    const std::string text = "Brellix: the main window needs a display, and the one set (DISPLAY=" + server.name() +
                             ") refuses the connection (Authorization required, but no authorization protocol "
                             "specified); import tasks run without one (see --help).\n";
    for (const char* platform : {"", "xcb"}) {
        SCOPED_TRACE(platform);
        std::map<std::string, std::string> environment{
            {"HOME", home.path().string()}, {"DISPLAY", server.name()}, {"XAUTHORITY", "/nonexistent"}};
        if (*platform != '\0') environment["QT_QPA_PLATFORM"] = platform;
        const auto window = test::run_child_alone({own_program_folder() + "/brellix", "--nostart"}, environment);
        EXPECT_EQ(window.exit_code, 1) << window.standard_error;
        EXPECT_EQ(window.standard_error, text);
        EXPECT_EQ(window.standard_output, "");

        // A command that is no task ends with status 2 once the batch window has
        // shown its syntax.
        const auto batch = test::run_child_alone({own_program_folder() + "/brellix", "import=f10k"}, environment);
        EXPECT_EQ(batch.exit_code, 2) << batch.standard_error;
        EXPECT_NE(batch.standard_output.find("UTC:   Task syntax: -import=METHOD[,path=P]"), std::string::npos)
            << batch.standard_output;
        EXPECT_EQ(batch.standard_error.find("Authorization required"), std::string::npos) << batch.standard_error;
    }
}

// Each debug line reaches a pipe when it is printed, not when the program ends.
TEST(ProgramRun, DebugLinesReachAPipeAsTheyArePrinted) {
    TempDir home;
    const auto result = test::run_child_until(
        {own_program_folder() + "/brellix"},
        {{"HOME", home.path().string()}, {"QT_QPA_PLATFORM", "offscreen"}, {"BRELLIXDEBUG", "1"}},
        "Main window shown");
    EXPECT_TRUE(result.text_seen) << result.standard_output;
    EXPECT_EQ(result.exit_code, 0);
}

// A data file named on the command line that is not there, or is no file (a
// FIFO, never waited on, or a folder): the window says what stands there.
TEST(ProgramRun, AStartFileThatIsMissingOrNoFileIsToldForWhatItIs) {
    TempDir home;
    ASSERT_EQ(::mkfifo((home / "pipe.brx").c_str(), 0600), 0);
    std::filesystem::create_directory(home / "folder.brx");
    const struct {
        std::string name;
        std::string said;
    } cases[] = {
        {"typo.brx", " was not found."},
        {"pipe.brx", " is not a regular file."},
        {"folder.brx", " is not a regular file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string said = "Not loaded: File " + (home / c.name).string() + c.said;
        const auto result = test::run_child_until(
            {own_program_folder() + "/brellix", (home / c.name).string()},
            {{"HOME", home.path().string()}, {"QT_QPA_PLATFORM", "offscreen"}, {"BRELLIXDEBUG", "1"}}, said);
        EXPECT_TRUE(result.text_seen) << result.standard_output;
        EXPECT_EQ(result.standard_output.find("No read access"), std::string::npos) << result.standard_output;
        EXPECT_EQ(result.exit_code, 0) << result.standard_output;
    }
}

// A termination request ends the program after the writes it can still make,
// even when one of them fails (the settings file cannot be read, so it is never
// written) and the close would show a box about it.
TEST(ProgramRun, ATerminationRequestEndsTheProgramWhenTheSettingsCannotBeWritten) {
    TempDir home;
    std::filesystem::create_directories(home / ".brellix/preferences.py");
    const auto result = test::run_child_until(
        {own_program_folder() + "/brellix"},
        {{"HOME", home.path().string()}, {"QT_QPA_PLATFORM", "offscreen"}, {"BRELLIXDEBUG", "1"}},
        "Main window shown");
    EXPECT_NE(result.standard_output.find("Preferences not written:"), std::string::npos) << result.standard_output;
    EXPECT_EQ(result.exit_code, 0) << result.standard_output;
    EXPECT_TRUE(std::filesystem::is_directory(home / ".brellix/preferences.py"));
}

// A window start on the X display `name`, with its debug lines.
std::map<std::string, std::string> x_window_environment(const TempDir& home, const std::string& name) {
    return {{"HOME", home.path().string()},
            {"DISPLAY", name},
            {"QT_QPA_PLATFORM", "xcb"},
            {"XAUTHORITY", "/nonexistent"},
            {"BRELLIXDEBUG", "1"}};
}

// On a bare X server (xinit, Xvfb by default), which resets when its last client
// leaves, the display check's own connections stand until the toolkit has made
// its own: the server never resets between them, under the toolkit's connection.
// A reset makes the server's socket file anew, so the file, removed before the
// start, shows whether the server reset while the window opened.
TEST(ProgramRun, OnABareXServerTheWindowOpensWithoutMakingTheServerReset) {
    test::XvfbServer server(test::XvfbKind::bare);
    if (!server.running()) GTEST_SKIP() << server.failure();
    TempDir home;
    std::filesystem::remove(server.socket_file());
    bool reset = false;
    const auto shown = [&](const std::string& output) {
        if (output.find("Main window shown") == std::string::npos) return false;
        reset = std::filesystem::exists(server.socket_file());
        return true;
    };
    const auto result = test::run_child_when({own_program_folder() + "/brellix"},
                                             x_window_environment(home, server.name()), shown, 30, 60);
    EXPECT_NE(result.standard_output.find("Main window shown"), std::string::npos) << result.standard_output;
    EXPECT_FALSE(reset) << "the server reset while the window opened";
    EXPECT_EQ(result.exit_code, 0) << result.standard_output;
}

// A server that closes the first connection during its setup, as one does that
// is resetting as its last client left (the window just closed): the check makes
// its connection again, and the window opens.
TEST(ProgramRun, AConnectionClosedDuringItsSetupIsMadeAgainAndTheWindowOpens) {
    test::XvfbServer server;
    if (!server.running()) GTEST_SKIP() << server.failure();
    test::SilentXDisplay display;
    display.reset_once_then_lead_to(server.socket_file());
    TempDir home;
    const auto result = test::run_child_until({own_program_folder() + "/brellix"},
                                              x_window_environment(home, display.name()), "Main window shown");
    EXPECT_TRUE(result.text_seen) << result.standard_output;
    EXPECT_EQ(result.exit_code, 0) << result.standard_output;
}

// A slow X server (a forwarded display, an Xwayland started on demand) is not
// refused: past 4 s without its answer the window start says it goes on waiting,
// and when the answer comes, 5 s on, the window opens there.
TEST(ProgramRun, ASlowXServerIsWaitedForAndTheWindowOpensThere) {
    test::XvfbServer server;
    if (!server.running()) GTEST_SKIP() << server.failure();
    test::SilentXDisplay slow;
    slow.answer_late_through(server.socket_file(), 5000);
    TempDir home;
    const auto result = test::run_child_alone_until(
        {own_program_folder() + "/brellix"},
        {{"HOME", home.path().string()},
         {"DISPLAY", slow.name()},
         {"XAUTHORITY", "/nonexistent"},
         {"BRELLIXDEBUG", "1"}},
        "Main window shown", 40);
    EXPECT_TRUE(result.text_seen) << result.standard_output << result.standard_error;
    EXPECT_EQ(result.exit_code, 0) << result.standard_error;
    EXPECT_EQ(result.standard_error, "Brellix: the display set (DISPLAY=" + slow.name() +
                                         ") has not answered yet; the main window goes on waiting for it, up to 30 s "
                                         "in all.\n");
}

// Under a real X server (Xvfb) that lets in only clients with its cookie, the
// window opens with the cookie, also beside a Wayland display that cannot be
// reached, and a termination request closes it through the close path, which
// writes the preferences.
TEST(ProgramRun, OpensAnXWindowAndClosesOnRequest) {
    test::XvfbServer server(test::XvfbKind::cookie);
    if (!server.running()) GTEST_SKIP() << server.failure();
    TempDir home;
    const std::string output = (home / "out.txt").string();
    const pid_t program = ::fork();
    if (program == 0) {
        ::setenv("HOME", home.path().c_str(), 1);
        ::setenv("DISPLAY", server.name().c_str(), 1);
        ::setenv("XAUTHORITY", server.cookie_file().c_str(), 1);
        ::unsetenv("QT_QPA_PLATFORM");
        ::setenv("WAYLAND_DISPLAY", "wayland-gone", 1);
        ::setenv("XDG_RUNTIME_DIR", home.path().c_str(), 1);
        ::setenv("BRELLIXDEBUG", "1", 1);
        if (std::freopen(output.c_str(), "w", stdout) == nullptr) ::_exit(126);
        const std::string path = own_program_folder() + "/brellix";
        ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The start-up takes at least 1.5 s; the debug line of the first drawing is
    // read after the end, when the output has been flushed.
    std::this_thread::sleep_for(std::chrono::milliseconds(4000));
    ::kill(program, SIGTERM);
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 100 && ended == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ended = ::waitpid(program, &status, WNOHANG);
    }
    if (ended == 0) {
        ::kill(program, SIGKILL);
        ::waitpid(program, &status, 0);
    }
    EXPECT_NE(test::read_file(output).find("Main window shown"), std::string::npos) << test::read_file(output);
    ASSERT_NE(ended, 0) << "the program did not close on request";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string preferences = test::read_file(home / ".brellix/preferences.py");
    EXPECT_NE(preferences.find("preferences['version']"), std::string::npos) << preferences;
    EXPECT_NE(preferences.find("preferences['win_size']"), std::string::npos) << preferences;
}

}  // namespace
}  // namespace brellix::app
