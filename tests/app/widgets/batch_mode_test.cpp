// The program started with an import task: it imports unattended, logs with UTC
// time stamps and ends by itself 2 s after the task.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "app/start_mode.h"
#include "batch/batch_task.h"
#include "platform/helpers.h"
#include "recording/band_recording.h"
#include "support/child_process.h"
#include "support/damaged_files.h"
#include "support/silent_x_display.h"
#include "support/temp_dir.h"
#include "support/xvfb_server.h"

namespace brellix {
namespace {

namespace fs = std::filesystem;

void write_recording(const fs::path& folder, const std::string& name = "band.wav", int seconds = 12) {
    BandRecording spec;
    spec.sampling_rate_hz = 48000;
    spec.center_frequency_hz = 1000000;
    spec.frames = 48000 * seconds;
    spec.noise_rms = 1e-4;
    spec.carriers = {{990000, 0.05, 0.0}, {1020000, 0.01, 0.5}};
    spec.start = string_to_date("2024-01-31 22:00:00.0");
    write_band_recording(folder / name, spec);
}

// A folder of recordings in the user's folder, and stored import settings of a
// 1 s row interval: a recording of 12 s makes the ten rows an import needs at least.
fs::path recordings_with_rows_a_second(const test::TempDir& home) {
    const fs::path recordings = home / "recordings";
    fs::create_directories(recordings);
    write_recording(recordings);
    fs::create_directories(home / ".brellix");
    test::write_file(home / ".brellix" / "preferences.py",
                     "preferences['import_parameters'] = {'f10k': {'time_interval_ms': 1000}}\n");
    return recordings;
}

// Whether a line of the log begins with the time ("2024-01-31 21:05:09 UTC: ")
// followed by `text`.
bool logged_with_time(const std::string& log, const std::string& text) {
    constexpr std::string_view shape = "0000-00-00 00:00:00 UTC: ";
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        if (at < shape.size()) continue;
        const std::size_t start = at - shape.size();
        if (start > 0 && log[start - 1] != '\n') continue;
        bool stamped = true;
        for (std::size_t i = 0; i < shape.size() && stamped; ++i) {
            const char c = log[start + i];
            stamped = shape[i] == '0' ? c >= '0' && c <= '9' : c == shape[i];
        }
        if (stamped) return true;
    }
    return false;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

std::vector<fs::path> files_with_extension(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> found;
    for (const auto& item : fs::directory_iterator(folder))
        if (item.path().extension() == extension) found.push_back(item.path());
    return found;
}

TEST(BatchMode, ImportsTheTaskWritesTheDataFileAndEndsByItself) {
    test::TempDir home;
    // The stored import settings of the method count.
    const fs::path recordings = recordings_with_rows_a_second(home);

    const auto started = std::chrono::steady_clock::now();
    const test::ChildResult result =
        test::run_child({test::own_program_folder() + "/brellix", "-import=f10k,path=" + recordings.string()},
                        {{"HOME", home.path().string()}, {"QT_QPA_PLATFORM", "offscreen"}});
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    EXPECT_EQ(result.exit_code, 0) << result.standard_output;
    const std::vector<fs::path> data_files = files_with_extension(recordings, ".brx");
    ASSERT_EQ(data_files.size(), 1u) << result.standard_output;
    EXPECT_GT(fs::file_size(data_files[0]), 100u);

    const std::string& log = result.standard_output;
    for (const char* line : {"Batch processing started.", "Starting task #1",
                             "  Command line task #1: -import=f10k,path=", "  Task completed.",
                             "All tasks completed. Closing..."})
        EXPECT_TRUE(logged_with_time(log, line)) << line << "\n" << log;
    EXPECT_NE(log.find("  Analysis file " + data_files[0].string() + " generation successful."), std::string::npos) << log;
    EXPECT_GE(seconds, 2.0);  // the window stays 2 s after the task
    // Batch mode writes no preferences.
    EXPECT_EQ(test::read_file(home / ".brellix" / "preferences.py"),
              "preferences['import_parameters'] = {'f10k': {'time_interval_ms': 1000}}\n");
}

// A refusal waits 60 s before the window closes where someone can read it; on the
// offscreen platform nobody can, so the program ends right after saying so. A
// termination request sent then would race with the program's own end, so these
// runs are left to end by themselves (a hang shows as a kill, exit code -1).
test::ChildResult run_unseen(const test::TempDir& home, const std::string& task) {
    return test::run_child_to_end({test::own_program_folder() + "/brellix", task},
                                  {{"HOME", home.path().string()}, {"QT_QPA_PLATFORM", "offscreen"}});
}

TEST(BatchMode, ARefusedOrFailedTaskIsLoggedAndTheExitStatusSaysSo) {
    test::TempDir home;
    const test::ChildResult refused = run_unseen(home, "-import=f2k,path=/r");
    EXPECT_NE(refused.standard_output.find("UTC: illegal analysis import method: f2k"), std::string::npos)
        << refused.standard_output;
    EXPECT_NE(refused.standard_output.find("UTC: Shutting down in 60 seconds."), std::string::npos);
    EXPECT_EQ(refused.exit_code, 1);

    const test::ChildResult failed = run_unseen(home, "-import=f10k,path=" + (home / "nothing").string());
    EXPECT_NE(failed.standard_output.find("Could not find files that match the search criteria"), std::string::npos)
        << failed.standard_output;
    EXPECT_EQ(failed.exit_code, 1);
}

// --help and -h print the start forms and the task syntax and end at once, with
// a display or none: no window waits there for a minute (a hang shows as a kill,
// exit code -1), and none of the user's files is opened.
TEST(BatchMode, HelpAnswersAtOnceWithoutAWindow) {
    test::XvfbServer desktop;
    test::SilentXDisplay hung_display;
    hung_display.listen_on_tcp();
    test::TempDir runtime;  // no compositor's socket in it
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> displays = {
        {"none", {}},
        {"a hung X display", {{"DISPLAY", hung_display.name()}}},
        {"an unreachable Wayland display",
         {{"WAYLAND_DISPLAY", "wayland-9"},
          {"XDG_RUNTIME_DIR", runtime.path().string()},
          {"QT_QPA_PLATFORM", "wayland"}}},
    };
    // Where a window would show and wait (not on every machine).
    if (desktop.running())
        displays.push_back({"an X desktop", {{"DISPLAY", desktop.name()}, {"QT_QPA_PLATFORM", "xcb"}}});
    const std::string help = app::help_text();
    for (const char* flag : {"--help", "-h", "--HELP"}) {
        for (const auto& [display, environment] : displays) {
            SCOPED_TRACE(std::string(flag) + " with " + display);
            test::TempDir home;
            std::map<std::string, std::string> variables = environment;
            variables["HOME"] = home.path().string();
            const test::ChildResult result =
                test::run_child_alone({test::own_program_folder() + "/brellix", flag}, variables);
            EXPECT_EQ(result.exit_code, 0) << result.standard_output << result.standard_error;
            EXPECT_EQ(result.standard_output, help);
            EXPECT_EQ(result.standard_error, "");
            EXPECT_TRUE(fs::is_empty(home.path()));
        }
    }
    // Lines of the two start forms and of the task syntax the batch log shows.
    for (const std::string_view line_start : {std::string_view("  brellix [FILE.brx] "),
                                              std::string_view("  brellix TASK [TASK...] "), batch_task_syntax[0],
                                              batch_task_syntax[1]})
        EXPECT_NE(help.find("\n" + std::string(line_start)), std::string::npos) << line_start << "\n" << help;
}

// A termination request during the batch: the log says so and names the tasks
// that did not run, none starts after it, the import is stopped without leaving
// a temporary, and the exit status says the batch did not complete. The request
// goes once the first task has started; the tasks after it are named whichever
// had started by the time it came.
TEST(BatchMode, ATerminationRequestIsLoggedAndStartsNoFurtherTask) {
    test::TempDir home;
    const fs::path recordings = recordings_with_rows_a_second(home);
    std::vector<std::string> arguments = {test::own_program_folder() + "/brellix"};
    for (const char* method : {"f10k", "f9k", "fmw"})
        arguments.push_back("-import=" + std::string(method) + ",path=" + recordings.string());
    const test::ChildResult result = test::run_child_until(
        arguments, {{"HOME", home.path().string()}, {"QT_QPA_PLATFORM", "offscreen"}}, "Starting task #1");
    const std::string& log = result.standard_output;
    EXPECT_TRUE(result.text_seen) << log;
    EXPECT_EQ(result.exit_code, 1) << log;
    const std::vector<std::string> lines = lines_of(log);
    const auto request = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.ends_with(" UTC: Close on termination request (SIGTERM)");
    });
    ASSERT_NE(request, lines.end()) << log;
    const std::size_t not_run = static_cast<std::size_t>(lines.end() - request - 1);
    ASSERT_GE(not_run, 1u) << log;
    for (std::size_t i = 0; i < not_run; ++i) {
        const std::size_t task = arguments.size() - not_run + i;
        EXPECT_TRUE(request[1 + static_cast<std::ptrdiff_t>(i)].ends_with(
            " UTC:   Command line task #" + std::to_string(task) + " not run: " + arguments[task]))
            << log;
    }
    EXPECT_TRUE(files_with_extension(recordings, ".tmp").empty());
}

// Where no display exists (a server, an ssh session, or a display named that
// cannot be reached, also for the platform the user chose) batch mode runs unseen
// on the offscreen platform, its log on standard output; nobody can read the
// window there, so a failure ends the program right after "Shutting down in 60
// seconds." (a hang shows as a kill, exit code -1).
TEST(BatchMode, WithoutADisplayItRunsUnseenAndAFailureEndsItAtOnce) {
    test::TempDir home;
    fs::create_directories(home / "empty");
    const std::string runtime = home.path().string();  // no compositor's socket in it
    const struct {
        std::string task;
        std::map<std::string, std::string> environment;
        int exit_code;
        std::string logged;
    } cases[] = {
        {"import=f10k", {}, 2, "UTC:   Task syntax: -import=METHOD[,path=P]"},
        {"import=f10k", {{"DISPLAY", ":64999"}}, 2, "UTC:   Task syntax: -import=METHOD[,path=P]"},
        {"import=f10k", {{"QT_QPA_PLATFORM", "xcb"}}, 2, "UTC:   Task syntax: -import=METHOD[,path=P]"},
        {"import=f10k", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":64999"}}, 2,
         "UTC:   Task syntax: -import=METHOD[,path=P]"},
        {"import=f10k", {{"QT_QPA_PLATFORM", "wayland"}, {"XDG_RUNTIME_DIR", runtime}}, 2,
         "UTC:   Task syntax: -import=METHOD[,path=P]"},
        {"import=f10k", {{"DISPLAY", "garbage"}}, 2, "UTC:   Task syntax: -import=METHOD[,path=P]"},
        {"import=f10k", {{"DISPLAY", ":abc"}}, 2, "UTC:   Task syntax: -import=METHOD[,path=P]"},
        {"import=f10k", {{"DISPLAY", "/tmp/.X11-unix/X0"}}, 2, "UTC:   Task syntax: -import=METHOD[,path=P]"},
        {"import=f10k", {{"QT_QPA_PLATFORM", "bogus"}}, 2, "UTC:   Task syntax: -import=METHOD[,path=P]"},
        {"-import=f10k,path=" + (home / "empty").string(), {}, 1,
         "Could not find files that match the search criteria"},
        {"-import=f10k,path=" + (home / "empty").string(), {{"QT_QPA_PLATFORM", "xcb"}}, 1,
         "Could not find files that match the search criteria"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& [name, value] : c.environment) shown += " " + name + "=" + value;
        SCOPED_TRACE(c.task + shown);
        std::map<std::string, std::string> environment = c.environment;
        environment["HOME"] = home.path().string();
        const test::ChildResult result =
            test::run_child_alone({test::own_program_folder() + "/brellix", c.task}, environment);
        const std::string& log = result.standard_output;
        EXPECT_EQ(result.exit_code, c.exit_code) << log << result.standard_error;
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_TRUE(log.ends_with(" UTC: Shutting down in 60 seconds.\n")) << log;
    }
}

// An X server that takes the connection and never answers (a hung desktop, a
// dead forwarded display) holds no import: batch mode runs unseen without it.
TEST(BatchMode, ADisplayThatNeverAnswersHoldsNoImport) {
    test::TempDir home;
    const fs::path recordings = recordings_with_rows_a_second(home);
    test::SilentXDisplay hung_display;
    hung_display.listen_on_tcp();
    const test::ChildResult result =
        test::run_child_alone({test::own_program_folder() + "/brellix", "-import=f10k,path=" + recordings.string()},
                              {{"HOME", home.path().string()}, {"DISPLAY", hung_display.name()}});
    EXPECT_EQ(result.exit_code, 0) << result.standard_output << result.standard_error;
    EXPECT_EQ(files_with_extension(recordings, ".brx").size(), 1u) << result.standard_output;
    EXPECT_TRUE(logged_with_time(result.standard_output, "All tasks completed. Closing...")) << result.standard_output;
}

// On a bare X server (xinit, Xvfb by default), which resets when its last client
// leaves, the display check's connection stands until the toolkit has made its
// own, so the batch window shows there instead of meeting the reset. A reset makes
// the server's socket file anew, so the file, removed before the start, shows
// whether the server reset while the import ran.
TEST(BatchMode, OnABareXServerTheWindowShowsWithoutMakingTheServerReset) {
    test::XvfbServer server(test::XvfbKind::bare);
    if (!server.running()) GTEST_SKIP() << server.failure();
    test::TempDir home;
    const fs::path recordings = recordings_with_rows_a_second(home);
    fs::remove(server.socket_file());
    bool reset = false;
    const auto completed = [&](const std::string& output) {
        if (!logged_with_time(output, "All tasks completed. Closing...")) return false;
        reset = fs::exists(server.socket_file());
        return true;
    };
    const test::ChildResult result = test::run_child_when(
        {test::own_program_folder() + "/brellix", "-import=f10k,path=" + recordings.string()},
        {{"HOME", home.path().string()},
         {"DISPLAY", server.name()},
         {"QT_QPA_PLATFORM", "xcb"},
         {"XAUTHORITY", "/nonexistent"}},
        completed, 30, 30);
    EXPECT_TRUE(result.text_seen) << result.standard_output;
    EXPECT_FALSE(reset) << "the server reset under the batch window";
    EXPECT_EQ(files_with_extension(recordings, ".brx").size(), 1u) << result.standard_output;
}

// A title or a recording's name with a line break or another control character
// cannot forge a line of the log: such characters show escaped, in the task's own
// lines and in the messages the log shows.
TEST(BatchMode, ControlCharactersOfTitlesAndNamesShowEscapedInTheLog) {
    test::TempDir home;
    const fs::path recordings = home / "recordings";
    fs::create_directories(recordings);
    const std::string forged = "\n2020-01-01 00:00:00 UTC: ";
    write_recording(recordings, "band" + forged + "forged.wav", 2);  // too short to import
    const std::string task = "-import=f10k,path=" + recordings.string() + ",title=Night" + forged +
                             "All tasks completed. Closing...\r\x1b[2K";
    const test::ChildResult result =
        test::run_child_alone({test::own_program_folder() + "/brellix", task},
                              {{"HOME", home.path().string()}, {"QT_QPA_PLATFORM", "offscreen"}});
    const std::string& log = result.standard_output;
    EXPECT_EQ(result.exit_code, 1) << log;
    for (const std::string& line : lines_of(log)) EXPECT_FALSE(line.starts_with("2020-01-01")) << log;
    EXPECT_EQ(log.find_first_of("\r\x1b"), std::string::npos) << log;
    const std::string shown = "\\n2020-01-01 00:00:00 UTC: ";
    EXPECT_NE(log.find("UTC:     title=Night" + shown + "All tasks completed. Closing...\\r\\x1b[2K\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("band" + shown + "forged.wav (length=2.0s) is too short"), std::string::npos) << log;
}

// A FIFO that nobody writes to, named as a recording: the import refuses it with
// a message instead of waiting for ever in its open().
TEST(BatchMode, AFifoNamedAsARecordingIsRefusedWithAMessage) {
    test::TempDir home;
    const fs::path recordings = home / "recordings";
    fs::create_directories(recordings);
    ASSERT_EQ(::mkfifo((recordings / "band.wav").c_str(), 0600), 0);
    const test::ChildResult result = run_unseen(home, "-import=f10k,path=" + recordings.string());
    EXPECT_NE(result.standard_output.find("UTC: Shutting down in 60 seconds."), std::string::npos)
        << result.standard_output;
    EXPECT_EQ(result.exit_code, 1) << result.standard_output;
    EXPECT_TRUE(fs::is_fifo(recordings / "band.wav"));
}

// A folder at the name the data file would take, in a folder that may be written:
// the refusal says that the folder is in the way, not that write access is missing.
TEST(BatchMode, AFolderAtTheDataFilesNameIsLoggedAsInTheWay) {
    test::TempDir home;
    const fs::path recordings = recordings_with_rows_a_second(home);
    const fs::path blocking = recordings / "band_f10k.brx";
    fs::create_directory(blocking);
    const test::ChildResult result = run_unseen(home, "-import=f10k,path=" + recordings.string());
    EXPECT_NE(result.standard_output.find("Error: A folder is in the way of the data file " + blocking.string()),
              std::string::npos)
        << result.standard_output;
    EXPECT_EQ(result.standard_output.find("No write access"), std::string::npos) << result.standard_output;
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_TRUE(fs::is_empty(blocking));
    EXPECT_TRUE(files_with_extension(recordings, ".tmp").empty());
}

// A folder at the report image's name: the import completes, and the warning is
// logged in its own two lines, with the line break of the recordings' folder name
// escaped.
TEST(BatchMode, AReportImageThatCannotBeWrittenIsLoggedInTheWarningsOwnLines) {
    test::TempDir home;
    const fs::path recordings = home / "night\nforged";
    fs::create_directories(recordings);
    write_recording(recordings);
    fs::create_directories(home / ".brellix");
    test::write_file(home / ".brellix" / "preferences.py",
                     "preferences['import_parameters'] = {'f10k': {'time_interval_ms': 1000}}\n");
    fs::create_directory(recordings / "band_f10k_analysis_10k.png");
    const test::ChildResult result =
        test::run_child({test::own_program_folder() + "/brellix", "-import=f10k,path=" + recordings.string()},
                        {{"HOME", home.path().string()}, {"QT_QPA_PLATFORM", "offscreen"}});
    const std::string& log = result.standard_output;
    EXPECT_EQ(result.exit_code, 0) << log;
    const std::string shown_folder = (home / "night\\nforged").string();
    const std::string image = shown_folder + "/band_f10k_analysis_10k.png";
    const std::string first_line = "  Error: Could not create the image " + image + "\n";
    EXPECT_TRUE(logged_with_time(log, first_line)) << log;
    const std::size_t second_line = log.find(first_line) + first_line.size();
    EXPECT_EQ(log.compare(second_line, 13 + image.size(), "Cannot write " + image), 0) << log;
    const std::vector<std::string> lines = lines_of(log);
    for (const std::string& line : lines) EXPECT_FALSE(line.starts_with("forged")) << log;
    EXPECT_TRUE(logged_with_time(log, "All tasks completed. Closing...")) << log;
}

TEST(BatchMode, FilesOfTheUserThatCannotBeUsedAreLoggedAndLeftAsTheyAre) {
    // Each run has a damaged preferences file and a damaged locations file.
    struct Case {
        std::string name;
        std::function<void(const fs::path& preferences, const fs::path& locations)> make;
        const char* preferences_line;
        const char* locations_line;
    };
    std::vector<Case> cases;
    const auto preference_texts = test::damaged_preference_texts();
    const auto location_texts = test::damaged_location_texts();
    for (std::size_t i = 0; i < preference_texts.size(); ++i) {
        const auto& p = preference_texts[i];
        const auto& l = location_texts[i];
        cases.push_back({std::string(p.name) + " / " + l.name,
                         [p, l](const fs::path& pf, const fs::path& lf) {
                             test::write_file(pf, p.bytes);
                             test::write_file(lf, l.bytes);
                         },
                         " could not be read (line ", " could not be read ("});
    }
    for (const test::FileCondition condition : test::kFileConditions) {
        const bool read_only = condition == test::FileCondition::read_only;
        cases.push_back({test::condition_name(condition),
                         [condition](const fs::path& pf, const fs::path& lf) {
                             test::make_file_condition(pf, condition, "preferences['max_threads'] = 3\n");
                             test::make_file_condition(lf, condition, "[]");
                         },
                         read_only ? " is read-only; it is used as it is" : " cannot be read (",
                         read_only ? " is read-only; it is used as it is" : " cannot be read ("});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir home;
        const fs::path folder = home / ".brellix";
        fs::create_directories(folder);
        c.make(folder / "preferences.py", folder / "qth.json");
        const std::string preferences_before = test::read_file(folder / "preferences.py");
        const std::string locations_before = test::read_file(folder / "qth.json");
        const test::ChildResult result = run_unseen(home, "-import=f10k,qth=Home");
        EXPECT_NE(result.exit_code, -1) << "the program hung and was killed";
        const std::string& log = result.standard_output;
        EXPECT_NE(log.find("UTC: Preferences file " + (folder / "preferences.py").string() + c.preferences_line),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("UTC: Receiving locations file " + (folder / "qth.json").string() + c.locations_line),
                  std::string::npos)
            << log;
        // Batch mode never writes them: nothing is moved, replaced or added.
        EXPECT_EQ(test::folder_names(folder), (std::vector<std::string>{"preferences.py", "qth.json"}));
        EXPECT_EQ(test::read_file(folder / "preferences.py"), preferences_before);
        EXPECT_EQ(test::read_file(folder / "qth.json"), locations_before);
    }
    // A damaged line costs only itself: the thread limit above it still counts.
    test::TempDir home;
    fs::create_directories(home / ".brellix");
    test::write_file(home / ".brellix" / "preferences.py", test::damaged_preference_texts()[0].bytes);
    EXPECT_NE(run_unseen(home, "-import=f2k").standard_output.find("UTC: User configured thread limit: 3"),
              std::string::npos);
}

}  // namespace
}  // namespace brellix
