/*
 * Checks debug printing by running a probe program under chosen environment variables and
 * comparing its output, and checks version values by direct calls with different build texts.
 */
#include "platform/constants.h"
#include "platform/debug.h"
#include "platform/version.h"

#include <gtest/gtest.h>

#include "support/child_process.h"

namespace brellix {
namespace {

std::string probe_output(const std::map<std::string, std::string>& set,
                         const std::vector<std::string>& unset) {
    const auto result = test::run_child({test::own_program_folder() + "/debug_print_probe"}, set, unset);
    // A non-zero exit is recorded without stopping, so the caller still compares whatever output
    // came back.
    EXPECT_EQ(result.exit_code, 0);
    return result.standard_output;
}

TEST(DebugPrint, IsSwitchedByThePresenceOfAVariable) {
    // Either variable is enough, even when empty or "0"; the other is unset so that an inherited
    // one cannot cause the output.
    EXPECT_EQ(probe_output({{kDebugVariable, ""}}, {kDevelopmentRunVariable}), "probe 42 2.5\n");
    EXPECT_EQ(probe_output({{kDevelopmentRunVariable, "0"}}, {kDebugVariable}), "probe 42 2.5\n");
    EXPECT_EQ(probe_output({}, {kDebugVariable, kDevelopmentRunVariable}), "");
}

TEST(Version, ReleaseAndDevelopmentValues) {
    const auto release = version::version_from_build_text("1492");
    EXPECT_EQ(release.program_build, 1492);
    EXPECT_EQ(release.program_version, "rev. 1492");
    EXPECT_TRUE(release.is_release);

    // No text, "1492a" and "" give the same development values: leading digits alone do not make a
    // release.
    for (const auto& text : {std::optional<std::string_view>{}, std::optional<std::string_view>{"1492a"},
                             std::optional<std::string_view>{""}}) {
        const auto dev = version::version_from_build_text(text);
        EXPECT_EQ(dev.program_build, 999999999);
        EXPECT_EQ(dev.program_version, "development version");
        EXPECT_FALSE(dev.is_release);
    }
}

}  // namespace
}  // namespace brellix
