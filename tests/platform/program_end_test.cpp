#include <gtest/gtest.h>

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

}  // namespace
}  // namespace brellix
