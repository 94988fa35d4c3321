#include "app/panel_arrangement.h"

#include <gtest/gtest.h>

#include "view/display_density.h"

namespace brellix::app {
namespace {

TEST(PanelArrangement, TheLogbookMovesBesideTheDatabaseFrom1920PixelsAndOnlyWhileBothAreOpen) {
    struct Step {
        bool database_open;
        bool logbook_open;
        int width;
        PanelMove move;
        PanelAlignment after;
    };
    constexpr auto V = PanelAlignment::Vertical;
    constexpr auto H = PanelAlignment::Horizontal;
    const Step steps[] = {
        {true, false, 2500, PanelMove::None, V},                  // one panel: each in its own row
        {false, true, 2500, PanelMove::None, V},
        {true, true, 1919, PanelMove::None, V},                   // already stacked
        {true, true, 1920, PanelMove::LogbookIntoDatabaseRow, H},
        {true, true, 3000, PanelMove::None, H},                   // already side by side
        {true, true, 1, PanelMove::LogbookIntoOwnRow, V},         // before a panel is dropped
        {true, true, 1920, PanelMove::LogbookIntoDatabaseRow, H},
        {true, true, 1919, PanelMove::LogbookIntoOwnRow, V},
    };
    PanelArrangement arrangement;
    int number = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(++number);
        EXPECT_EQ(arrangement.arrange(step.database_open, step.logbook_open, step.width), step.move);
        EXPECT_EQ(arrangement.alignment(), step.after);
    }
}

// At scaling 2 the two panels side by side in 1920 pixels would have 480 dp
// each: they stand side by side only from 1920 dp on.
TEST(PanelArrangement, AtScalingTwoTheLogbookMovesBesideTheDatabaseFrom1920Dp) {
    set_display_density(2.0);
    PanelArrangement arrangement;
    EXPECT_EQ(arrangement.arrange(true, true, 2048), PanelMove::None);
    EXPECT_EQ(arrangement.arrange(true, true, 3839), PanelMove::None);
    EXPECT_EQ(arrangement.arrange(true, true, 3840), PanelMove::LogbookIntoDatabaseRow);
    set_display_density(1.0);
}

}  // namespace
}  // namespace brellix::app
