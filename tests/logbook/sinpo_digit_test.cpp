// The SINPO digit's text rule and steps, the step label's one step per press,
// and the editor's placement and drag arithmetic.
#include "logbook/sinpo_digit.h"

#include <gtest/gtest.h>

namespace brellix {
namespace {

TEST(SinpoDigit, TypedTextFollowsTheRule) {
    struct Case {
        std::string typed;
        bool has_next;
        std::string field;
        bool select_all;
        bool focus_next;
    };
    // The last character alone decides: "1" to "5" and "-" stay, anything else turns into a
    // selected "-". So "3x" does not fall back to the 3. The focus moves on whenever there is a
    // next digit, even after a refusal.
    const Case cases[] = {
        {"3", true, "3", false, true},
        {"3", false, "3", false, false},
        // A key typed before an existing digit: the last character stays.
        {"73", true, "3", false, true},
        {"-", true, "-", false, true},
        // A refused character (or a deleted one) gives "-" selected, which is accepted.
        {"x", true, "-", true, true},
        {"", true, "-", true, true},
        {"6", false, "-", true, false},
        {"3x", true, "-", true, true},
        {"3\xC3\xA4", true, "-", true, true},
    };
    for (const Case& c : cases) {
        SinpoDigit digit(c.has_next);
        const SinpoDigit::Effects effects = digit.on_text(c.typed);
        EXPECT_EQ(digit.field(), c.field) << c.typed;
        EXPECT_EQ(effects.select_all, c.select_all) << c.typed;
        EXPECT_EQ(effects.focus_next, c.focus_next) << c.typed;
    }
}

TEST(SinpoDigit, StepsWrapAroundAndNeverMoveTheFocus) {
    // A new digit shows "-", and the cycle has six places, so seven steps go once round and one
    // further. The downward run starts from the "1" the upward run left, which is why it begins
    // with "-".
    SinpoDigit digit(true);
    std::string seen;
    for (int i = 0; i < 7; ++i) {
        EXPECT_FALSE(digit.on_change(1).focus_next);
        seen += digit.field();
    }
    EXPECT_EQ(seen, "12345-1");
    seen.clear();
    for (int i = 0; i < 7; ++i) {
        EXPECT_FALSE(digit.on_change(-1).focus_next);
        seen += digit.field();
    }
    EXPECT_EQ(seen, "-54321-");
    EXPECT_EQ(digit.text(), "-");
    // After a step, typing hands the focus on again.
    EXPECT_TRUE(digit.on_text("4").focus_next);
}

TEST(SinpoDigit, ProgramWrittenValuesFollowTheRuleOnlyWhenTheyChangeTheField) {
    SinpoDigit digit(true);
    // The field already shows "-", so nothing changes and no effect follows. "4" does change it
    // and hands the focus on as typing would; the same "4" again does not.
    EXPECT_FALSE(digit.set_text("-").focus_next);
    EXPECT_TRUE(digit.set_text("4").focus_next);
    EXPECT_EQ(digit.get_text(), "4");
    EXPECT_FALSE(digit.set_text("4").focus_next);
    const SinpoDigit::Effects refused = digit.set_text("9");
    EXPECT_EQ(digit.field(), "-");
    EXPECT_TRUE(refused.select_all);
}

TEST(StepLabel, OnePressStepsOnce) {
    StepLabelPress press;
    EXPECT_TRUE(press.touch_down(true));
    // Without a touch_up in between, a second touch_down belongs to the same press and gives no
    // step.
    EXPECT_FALSE(press.touch_down(true));
    press.touch_up();
    EXPECT_FALSE(press.touch_down(false));
    press.touch_up();
    EXPECT_TRUE(press.touch_down(true));
}

TEST(EditorPlacement, TheEditorStaysInsideTheWindow) {
    // The largest position is window less editor: 1200 - 720 = 480 and 800 - 380 = 420. Fractions
    // are dropped, and where the window is smaller than the editor, 0 wins over the negative
    // limit, so the top left corner stays visible.
    EXPECT_EQ(clamp_editor_position(5000, 5000, 1200, 800, 720, 380), (EditorPosition{480, 420}));
    EXPECT_EQ(clamp_editor_position(-30, 100.7, 1200, 800, 720, 380), (EditorPosition{0, 100}));
    EXPECT_EQ(clamp_editor_position(100, 100, 600, 300, 720, 380), (EditorPosition{0, 0}));
}

TEST(EditorPlacement, DragOffsetsCountFromWhereTheDragBegan) {
    TitleDrag drag;
    EXPECT_TRUE(drag.touch_down(true, 100, 410, EditorPosition{50, 40}));
    // The editor's start plus the pointer's way since the touch: 50 + (130 - 100) = 80 and 40 +
    // (340 - 410) = -30. The target is not clamped here, and returning the pointer gives the exact
    // start again.
    EXPECT_EQ(drag.target(130, 340), (std::pair<double, double>{80, -30}));
    EXPECT_EQ(drag.target(100, 410), (std::pair<double, double>{50, 40}));
    drag.touch_up();
    EXPECT_FALSE(drag.dragging());
    EXPECT_FALSE(drag.touch_down(false, 100, 300, EditorPosition{50, 40}));
    EXPECT_FALSE(drag.dragging());
}

}  // namespace
}  // namespace brellix
