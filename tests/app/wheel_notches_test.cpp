/*
 * Feeds runs of wheel deltas to WheelNotches and compares what each add call returns, which pins
 * when a step falls as well as how many there are.
 */
#include "app/wheel_notches.h"

#include <gtest/gtest.h>

#include <vector>

namespace brellix::app {
namespace {

struct WheelCase {
    const char* what;
    std::vector<int> deltas;
    // One entry per delta, zeros included, because whole vectors are compared.
    std::vector<int> notches;
};

TEST(WheelNotches, MakeOneStepPerNotchWhateverTheWheelReports) {
    // A step takes 120: 50+50+50 reaches it on the third delta. After 90, the -30 starts afresh,
    // so -30-90 gives -1; a kept 90 would leave -30 and no step.
    const WheelCase cases[] = {
        {"notched wheel, away", {120, 120}, {1, 1}},
        {"notched wheel, towards", {-120}, {-1}},
        {"fast notched wheel", {240}, {2}},
        {"touchpad swipe", {30, 30, 30, 30, 30, 30, 30, 30}, {0, 0, 0, 1, 0, 0, 0, 1}},
        {"high-resolution wheel", {50, 50, 50}, {0, 0, 1}},
        {"turn back drops the partial sum", {90, -30, -90}, {0, 0, -1}},
        {"no movement", {0}, {0}},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so no partial sum carries over.
        WheelNotches wheel;
        std::vector<int> got;
        for (const int delta : c.deltas) got.push_back(wheel.add(delta));
        EXPECT_EQ(got, c.notches) << c.what;
    }
}

}  // namespace
}  // namespace brellix::app
