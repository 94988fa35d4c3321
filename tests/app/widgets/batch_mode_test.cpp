// The program started with an import task: it imports unattended, logs with UTC
// time stamps and ends by itself 2 s after the task.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>

#include "platform/helpers.h"
#include "recording/band_recording.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

namespace fs = std::filesystem;

void write_recording(const fs::path& folder) {
    BandRecording spec;
    spec.sampling_rate_hz = 48000;
    spec.center_frequency_hz = 1000000;
    spec.frames = 48000 * 12;
    spec.noise_rms = 1e-4;
    spec.carriers = {{990000, 0.05, 0.0}, {1020000, 0.01, 0.5}};
    spec.start = string_to_date("2024-01-31 22:00:00.0");
    write_band_recording(folder / "band.wav", spec);
}

std::vector<fs::path> files_with_extension(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> found;
    for (const auto& item : fs::directory_iterator(folder))
        if (item.path().extension() == extension) found.push_back(item.path());
    return found;
}

TEST(BatchMode, ImportsTheTaskWritesTheDataFileAndEndsByItself) {
    test::TempDir home;
    const fs::path recordings = home / "recordings";
    fs::create_directories(recordings);
    write_recording(recordings);
    // The stored import settings of the method count: a 1 s row interval lets a
    // recording of 12 s make the ten rows an import needs at least.
    fs::create_directories(home / ".brellix");
    test::write_file(home / ".brellix" / "preferences.py",
                     "preferences['import_parameters'] = {'f10k': {'time_interval_ms': 1000}}\n");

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
    const std::string stamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d UTC: )";
    for (const char* line : {"Batch processing started.", "Starting task #1",
                             "  Command line task #1: -import=f10k,path=", "  Task completed.",
                             "All tasks completed. Closing..."})
        EXPECT_TRUE(std::regex_search(log, std::regex("(^|\n)" + stamp + std::regex_replace(line, std::regex(R"([.#])"), R"(\$&)"))))
            << line << "\n" << log;
    EXPECT_NE(log.find("  Analysis file " + data_files[0].string() + " generation successful."), std::string::npos) << log;
    EXPECT_GE(seconds, 2.0);  // the window stays 2 s after the task
    // Batch mode writes no preferences.
    EXPECT_EQ(test::read_file(home / ".brellix" / "preferences.py"),
              "preferences['import_parameters'] = {'f10k': {'time_interval_ms': 1000}}\n");
}

TEST(BatchMode, ARefusedTaskIsLoggedAndNoImportStarts) {
    // The refusal waits 60 s before the window closes; the test reads the log
    // from a run that is cut short.
    test::TempDir home;
    const test::ChildResult result =
        test::run_child({"/usr/bin/timeout", "-s", "TERM", "3", test::own_program_folder() + "/brellix", "-import=f2k"},
                        {{"HOME", home.path().string()}, {"QT_QPA_PLATFORM", "offscreen"}});
    EXPECT_NE(result.standard_output.find("UTC: illegal analysis import method: f2k"), std::string::npos)
        << result.standard_output;
    EXPECT_NE(result.standard_output.find("UTC: Shutting down in 60 seconds."), std::string::npos);
}

}  // namespace
}  // namespace brellix
