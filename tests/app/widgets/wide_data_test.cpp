// The window on data of a million channels, in a process of its own.
#include <gtest/gtest.h>

#include <string>

#include "app/overview_budget.h"
#include "support/bench_support.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace brellix::app {
namespace {

TEST(WideData, AMillionChannelsOpenAndShowTheirLargestLevelWellWithinTheBudget) {
    test::TempDir dir;
    const auto path = dir / "wide.brx";
    test::write_synthetic_data_file(path, test::wide_data_file(1'000'000, 1, dir.path().string()));
    const auto result = test::run_child({test::own_program_folder() + "/wide_data_probe", path.string()},
                                        {{"HOME", dir.path().string()}});
    ASSERT_EQ(result.exit_code, 0) << result.standard_output;
    EXPECT_NE(result.standard_output.find("shown 1"), std::string::npos) << result.standard_output;
    const auto at = result.standard_output.find("peak_kib ");
    ASSERT_NE(at, std::string::npos);
#if !defined(__SANITIZE_THREAD__)
    // ThreadSanitizer's shadow memory counts in the resident size: under it the
    // peak says nothing about the program, which is still run for its threads.
    const long peak_kib = std::stol(result.standard_output.substr(at + 9));
    // The images of its six levels are 210 MB; strips and tiles only where seen.
    EXPECT_LT(peak_kib, 600L * 1024) << "peak " << peak_kib / 1024 << " MB";
    EXPECT_LT(static_cast<std::uint64_t>(peak_kib) * 1024, kOverviewImageBudgetBytes);
#endif
}

}  // namespace
}  // namespace brellix::app
