/*
 * Checks which program opens a file or its folder on each system, how arguments are quoted for
 * Windows, and how the real launcher starts a child process. The mapping tests pass a system name
 * and a RecordingLauncher, so they start nothing and compare the recorded calls. The last test
 * runs a real script through system_launcher and watches /proc until the child is gone.
 */
#include "platform/osapi_shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "support/temp_dir.h"

namespace brellix {
namespace {

using namespace osapi_shell;
using Arguments = std::vector<std::string>;

// Stands in for the real launcher: it keeps the calls in order and reports success. With fail set,
// start_program throws before recording, which lets a test check that the open functions turn an
// exception into false.
class RecordingLauncher : public ProgramLauncher {
public:
    bool start_program(const Arguments& arguments) override {
        if (fail) throw std::runtime_error("no such program");
        started.push_back(arguments);
        return true;
    }
    bool open_with_default_application(const std::string& path) override {
        opened.push_back(path);
        return true;
    }
    bool fail = false;
    std::vector<Arguments> started;
    std::vector<std::string> opened;
};

TEST(Shell, ProgramsPerSystem) {
    const std::string file = "/home/dx/rec ords/2024 log.wav";
    struct Case {
        const char* os;
        bool browser;
        Arguments started;
        std::vector<std::string> opened;
    };
    // For the file browser, Linux and Darwin receive the containing folder, while Windows receives
    // the file itself after "/select,". The space in the path must survive inside one argument.
    const std::vector<Case> cases = {
        {"Linux", false, {"xdg-open", file}, {}},
        {"Darwin", false, {"open", file}, {}},
        {"Windows", false, {}, {file}},
        {"Linux", true, {"xdg-open", "/home/dx/rec ords"}, {}},
        {"Darwin", true, {"open", "-R", "/home/dx/rec ords"}, {}},
        {"Windows", true, {"explorer.exe", "/select,", file}, {}},
    };
    for (const auto& c : cases) {
        // A fresh launcher for each case keeps earlier calls out of the comparison.
        RecordingLauncher launcher;
        const bool ok = c.browser ? open_file_browser(file, c.os, launcher) : open_generic(file, c.os, launcher);
        EXPECT_TRUE(ok) << c.os;
        // An empty argument list in the table means that no program may start, so it becomes an
        // empty list of calls and not one call without arguments.
        EXPECT_EQ(launcher.started, c.started.empty() ? std::vector<Arguments>{} : std::vector<Arguments>{c.started})
            << c.os << c.browser;
        EXPECT_EQ(launcher.opened, c.opened) << c.os << c.browser;
    }
}

TEST(Shell, NothingStartsOnOtherSystemsAndFailuresGiveFalse) {
    RecordingLauncher launcher;
    EXPECT_FALSE(open_generic("/tmp/a.txt", "SunOS", launcher));
    EXPECT_FALSE(open_file_browser("/tmp/a.txt", "SunOS", launcher));
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_TRUE(launcher.opened.empty());
    launcher.fail = true;
    EXPECT_FALSE(open_generic("/tmp/a.txt", "Linux", launcher));
    EXPECT_FALSE(open_file_browser("/tmp/a.txt", "Darwin", launcher));
}

TEST(Shell, PathsAreNeverTakenForOptionsAndBareNamesOpenTheCurrentFolder) {
    RecordingLauncher launcher;
    // A leading "-" would be read as an option by xdg-open, hence the "./" prefix. The web address
    // further down must pass without such a prefix.
    open_generic("-v.wav", "Linux", launcher);
    open_file_browser("notes.txt", "Linux", launcher);
    open_generic("https://example.org/help.html", "Darwin", launcher);
    EXPECT_EQ(launcher.started, (std::vector<Arguments>{{"xdg-open", "./-v.wav"},
                                                        {"xdg-open", "."},
                                                        {"open", "https://example.org/help.html"}}));
}

TEST(Shell, WindowsCommandLineQuoting) {
    EXPECT_EQ(windows_command_line({"explorer.exe", "/select,", "C:\\Rec ords\\a.wav"}),
              "explorer.exe /select, \"C:\\Rec ords\\a.wav\"");
    // The empty argument becomes a quoted pair so that it isn't lost, and an inner quote gets a
    // backslash. The backslash ending "d e\" is doubled, or it would escape the closing quote; the
    // backslashes in the last argument stay single units because no quote follows them.
    EXPECT_EQ(windows_command_line({"a", "", "b\"c", "d e\\", "f\\\\g"}), "a \"\" \"b\\\"c\" \"d e\\\\\" f\\\\g");
}

// Children of this process, running or zombie, as /proc lists them.
int child_processes() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // A process may end between the listing and this read, and many entries of /proc are not
        // processes; both are skipped.
        if (!std::getline(stat, line)) continue;
        // The program name stands in parentheses and may itself contain spaces or ")", so the last
        // ")" is the reliable mark. In "12 (a b) S 7 1", the state letter is two places after it
        // and the parent id, 7, four places after it.
        const auto close = line.rfind(')');
        if (close == std::string::npos || close + 4 >= line.size()) continue;
        int parent = std::stoi(line.substr(close + 4));
        if (parent == ::getpid()) ++count;
    }
    return count;
}

TEST(Shell, SystemLauncherPassesArgumentsUntouchedAndLeavesNoZombie) {
    test::TempDir dir;
    const auto script = dir / "record-args";
    const auto record = dir / "args.txt";
    // The script writes to a ".part" file and renames it at the end, so the record's existence
    // means that its content is complete.
    test::write_file(script, "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + record.string() + ".part\"\nmv \"" +
                                 record.string() + ".part\" \"" + record.string() + "\"\n");
    ::chmod(script.c_str(), 0755);
    // If a shell ever interpreted this argument, the $(touch ...) part would create the "pwned"
    // file, whose absence is checked below.
    const std::string tricky = "a b;$(touch " + (dir / "pwned").string() + ")'\"`x`";

    ASSERT_TRUE(system_launcher().start_program({script.string(), tricky, "-R"}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The script may still be ending after its record appears; once it has ended, the
    // launcher must reap it, so no child, running or zombie, may stay behind.
    while ((!std::filesystem::exists(record) || child_processes() > 0) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(test::read_file(record), tricky + "|-R|");
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
    EXPECT_EQ(child_processes(), 0);

    // A program that can't be started and an empty argument list must both come back as false,
    // without an exception.
    EXPECT_FALSE(system_launcher().start_program({(dir / "no-such-program").string()}));
    EXPECT_FALSE(system_launcher().start_program({}));
}

}  // namespace
}  // namespace brellix
