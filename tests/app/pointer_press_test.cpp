#include "app/pointer_press.h"

#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace brellix::app {
namespace {

constexpr ViewPoint press_at{100, 200};
constexpr ViewPoint image_at{-40, 10};

struct Pan {
    ViewPoint to;
    std::optional<ViewPoint> image;  // where the move puts the image, if anywhere
};

TEST(PointerPress, MovesPanOnlyFromTwoPixelsAwayFromThePressPoint) {
    struct Case {
        const char* what;
        PointerTarget target;
        std::vector<Pan> moves;
        bool in_view;
        ReleaseAction release;
    };
    const Case cases[] = {
        {"no move", PointerTarget::image, {}, true, ReleaseAction::click},
        {"one pixel each way", PointerTarget::image, {{{101, 201}, std::nullopt}}, true, ReleaseAction::click},
        {"two right", PointerTarget::image, {{{102, 200}, ViewPoint{-38, 10}}}, true, ReleaseAction::drag_end},
        {"two down", PointerTarget::image, {{{100, 198}, ViewPoint{-40, 8}}}, true, ReleaseAction::drag_end},
        // Back to one pixel from the press point: the image stays where the
        // last pan step put it, and the press is still a drag.
        {"ten right, then back",
         PointerTarget::image,
         {{{110, 200}, ViewPoint{-30, 10}},
          {{105, 200}, ViewPoint{-35, 10}},
          {{102, 200}, ViewPoint{-38, 10}},
          {{101, 200}, std::nullopt}},
         true,
         ReleaseAction::drag_end},
        {"drag ending outside the view", PointerTarget::image, {{{150, 250}, ViewPoint{10, 60}}}, false,
         ReleaseAction::drag_end},
        {"click released outside the view", PointerTarget::image, {}, false, ReleaseAction::nothing},
        {"time strip: vertical only", PointerTarget::scale_lr, {{{130, 170}, ViewPoint{-40, -20}}}, true,
         ReleaseAction::drag_end},
        {"frequency strip: horizontal only", PointerTarget::scale_tb, {{{130, 170}, ViewPoint{-10, 10}}}, true,
         ReleaseAction::drag_end},
        {"click on a strip", PointerTarget::scale_lr, {}, true, ReleaseAction::nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PointerPress press;
        press.begin(press_at);
        press.left_press(c.target, image_at);
        for (const auto& move : c.moves) {
            const auto image = press.move(move.to);
            ASSERT_EQ(image.has_value(), move.image.has_value()) << move.to.x << "," << move.to.y;
            if (image) {
                EXPECT_EQ(image->x, move.image->x);
                EXPECT_EQ(image->y, move.image->y);
            }
        }
        EXPECT_EQ(press.release(c.in_view), c.release);
        EXPECT_EQ(press.state(), PressState::none);
        EXPECT_FALSE(press.dragging());
    }
}

TEST(PointerPress, PressesThatAreNotLeftPressesNeverPan) {
    PointerPress press;
    press.begin(press_at);  // a right press, a wheel turn, or a press off the view
    EXPECT_EQ(press.state(), PressState::none);
    EXPECT_FALSE(press.move({150, 250}));
    EXPECT_EQ(press.release(true), ReleaseAction::nothing);

    press.left_press(PointerTarget::none, image_at);
    EXPECT_EQ(press.state(), PressState::none);
}

TEST(PointerPress, EachPressForgetsTheLastOne) {
    PointerPress press;
    press.begin(press_at);
    press.left_press(PointerTarget::image, image_at);
    ASSERT_TRUE(press.move({120, 200}));
    EXPECT_EQ(press.state(), PressState::left_down_image);
    EXPECT_TRUE(press.dragging());

    // A new press before a release (the release went elsewhere) starts afresh,
    // while the image position of the last left press is kept.
    press.begin({10, 10});
    EXPECT_EQ(press.state(), PressState::none);
    EXPECT_FALSE(press.dragging());
    ASSERT_TRUE(press.image_position_at_press());
    EXPECT_EQ(press.image_position_at_press()->x, image_at.x);
}

}  // namespace
}  // namespace brellix::app
