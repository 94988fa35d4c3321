#include <gtest/gtest.h>

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/child_process.h"

namespace brellix {
namespace {

// Busy workers, one mid-transform and one left behind by its owner, and a pool
// job: the program's end stops and joins them all before the statics go, and
// AddressSanitizer finds nothing on the way out.
TEST(ProgramEnd, EndingWithWorkersMidTransformIsClean) {
    // A sanitizer report ends the probe with exit code 1 instead of its own 3.
    const auto result = test::run_child({test::own_program_folder() + "/program_end_probe"},
                                        {{"ASAN_OPTIONS", "detect_leaks=0:exitcode=1"}});
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.standard_output, "ended 0\n");
}

std::string file_text(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A new user's first run ends while FFTW measures a plan for many seconds: the
// planner holds no user data, so the end gives it the grace only and the process
// exits without it. The wisdom kept earlier stays whole, and the measurement cut
// short adds nothing to it.
TEST(ProgramEnd, AnFftMeasurementUnderWayHoldsTheEndForTheGraceOnly) {
    const auto folder =
        std::filesystem::path(::testing::TempDir()) / ("brellix-end-measuring-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    const auto result = test::run_child_to_end({test::own_program_folder() + "/program_end_probe", "measuring", folder},
                                               {{"ASAN_OPTIONS", "detect_leaks=0:exitcode=1"}}, 120);
    const auto exited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    EXPECT_EQ(result.exit_code, 3) << result.standard_output;
    const std::string& output = result.standard_output;
    ASSERT_EQ(output.rfind("ending ", 0), 0u) << output;
    long long ending = 0;
    std::from_chars(output.data() + 7, output.data() + output.size(), ending);
    // The grace is half a second; the measurement takes FFTW many seconds.
    EXPECT_LT(exited.count() - ending, 3000) << output;

    const std::string kept = file_text(folder / "wisdom-before-end");
    EXPECT_EQ(kept.rfind("(fftw-3", 0), 0u) << kept;
    EXPECT_EQ(file_text(folder / "fftw-wisdom-double"), kept);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace brellix
