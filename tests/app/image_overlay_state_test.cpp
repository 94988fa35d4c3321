/*
 * Checks the geometry of the crosshair and the player marker that are drawn over the image. The
 * marker has a drawn centre and a committed one: moves are offsets from the committed centre, and
 * update_player_marker() makes the drawn centre the committed one. Hiding collapses a shape to
 * kHiddenPoint.
 */
#include "app/image_overlay_state.h"

#include <gtest/gtest.h>

namespace brellix::app {
namespace {

TEST(ImageOverlayState, StartsWithEverythingCollapsedOutOfSight) {
    const ImageOverlayState overlay;
    EXPECT_EQ(overlay.crosshair_h(), (OverlayLine{kHiddenPoint, kHiddenPoint}));
    EXPECT_EQ(overlay.crosshair_v(), (OverlayLine{kHiddenPoint, kHiddenPoint}));
    EXPECT_EQ(overlay.player_marker().centre, kHiddenPoint);
    EXPECT_EQ(overlay.player_marker().radius, 0.0);
    EXPECT_TRUE(overlay.player_marker_hidden());
}

TEST(ImageOverlayState, CrosshairSpansTheLayerThroughThePoint) {
    ImageOverlayState overlay;
    // The point is (10, 20) on a layer 300 wide and 200 high, so the horizontal line keeps y = 20
    // and the vertical one x = 10.
    overlay.set_crosshair(10, 20, 300, 200);
    EXPECT_EQ(overlay.crosshair_h(), (OverlayLine{{0, 20}, {300, 20}}));
    EXPECT_EQ(overlay.crosshair_v(), (OverlayLine{{10, 0}, {10, 200}}));
    overlay.hide_crosshair();
    EXPECT_EQ(overlay.crosshair_h(), (OverlayLine{kHiddenPoint, kHiddenPoint}));
}

TEST(ImageOverlayState, MarkerMovesFromItsCommittedCentreUntilCommitted) {
    ImageOverlayState overlay;
    // The last argument scales the marker: at 2 the radius is 5 × 2 = 10 and the line width 1.3 ×
    // 2 = 2.6.
    overlay.set_player_marker(100, 50, 2);
    EXPECT_EQ(overlay.player_marker(), (OverlayCircle{{100, 50}, 10, 2.6}));
    // The drawn centre moves to (115, 45) while player_marker_pos() still answers the committed
    // (100, 50).
    overlay.move_player_marker(15, -5);
    EXPECT_EQ(overlay.player_marker().centre, (OverlayPoint{115, 45}));
    EXPECT_EQ(overlay.player_marker().radius, 10);
    EXPECT_EQ(overlay.player_marker_pos(), (OverlayPoint{100, 50}));
    overlay.move_player_marker(20, 0);  // not cumulative
    EXPECT_EQ(overlay.player_marker().centre, (OverlayPoint{120, 50}));
    overlay.update_player_marker();
    // A zero offset draws the marker at its committed centre, which shows that the commit took
    // over (120, 50).
    overlay.move_player_marker(0, 0);
    EXPECT_EQ(overlay.player_marker().centre, (OverlayPoint{120, 50}));

    // Placed anew and committed without a move: it stays where it is drawn.
    overlay.set_player_marker(30, 40, 3);
    EXPECT_DOUBLE_EQ(overlay.player_marker().line_width, 3.9);
    overlay.update_player_marker();
    overlay.move_player_marker(1, 1);
    EXPECT_EQ(overlay.player_marker().centre, (OverlayPoint{31, 41}));
    EXPECT_EQ(overlay.player_marker().radius, 15);
}

TEST(ImageOverlayState, AHiddenMarkerIgnoresMovesUntilPlacedAgain) {
    ImageOverlayState overlay;
    overlay.set_player_marker(100, 50, 1);
    overlay.hide_player_marker();
    // Hiding twice must have the same result as hiding once.
    overlay.hide_player_marker();
    EXPECT_TRUE(overlay.player_marker_hidden());
    overlay.move_player_marker(5, 5);
    // A commit while hidden must not store kHiddenPoint as the position; player_marker_pos() keeps
    // (100, 50).
    overlay.update_player_marker();
    EXPECT_EQ(overlay.player_marker(), (OverlayCircle{kHiddenPoint, 0, 1.3}));
    EXPECT_EQ(overlay.player_marker_pos(), (OverlayPoint{100, 50}));
    overlay.set_player_marker(7, 8, 1);
    EXPECT_FALSE(overlay.player_marker_hidden());
    EXPECT_EQ(overlay.player_marker().centre, (OverlayPoint{7, 8}));
}

}  // namespace
}  // namespace brellix::app
