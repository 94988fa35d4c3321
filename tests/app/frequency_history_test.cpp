/*
 * Checks the list of tuned frequencies and the position within it. set() adds after the current
 * entry, while previous() and next() move the position and return the entry reached, or nullopt at
 * an end. The cases cover repeated values, cutting off the forward entries, and the limit on the
 * length.
 */
#include "app/frequency_history.h"

#include <gtest/gtest.h>

namespace brellix::app {
namespace {

using List = std::vector<double>;

// Goes through set() rather than filling a list, so the last value is the current one and a value
// repeated in a row is stored once.
FrequencyHistory history_of(const List& tuned) {
    FrequencyHistory history;
    for (double f : tuned) history.set(f);
    return history;
}

TEST(FrequencyHistory, EmptyOrSingleEntryHasNothingToStepTo) {
    FrequencyHistory fresh;
    EXPECT_EQ(fresh.previous(), std::nullopt);
    EXPECT_EQ(fresh.next(), std::nullopt);

    auto one = history_of({1000, 1000});
    EXPECT_EQ(one.entries(), List{1000});
    EXPECT_EQ(one.previous(), std::nullopt);
    EXPECT_EQ(one.next(), std::nullopt);

    one.reset();
    EXPECT_TRUE(one.entries().empty());
    EXPECT_EQ(one.current(), std::nullopt);
    EXPECT_EQ(one.previous(), std::nullopt);
}

TEST(FrequencyHistory, StepsBackAndForwardAndStopsAtTheEnds) {
    auto history = history_of({600, 700, 800});
    EXPECT_EQ(history.previous(), 700);
    EXPECT_EQ(history.previous(), 600);
    // A step past the end must leave the position alone. If it moved, current() would not be 600
    // and the next step forward would not reach 700.
    EXPECT_EQ(history.previous(), std::nullopt);
    EXPECT_EQ(history.current(), 600);
    EXPECT_EQ(history.next(), 700);
    EXPECT_EQ(history.next(), 800);
    EXPECT_EQ(history.next(), std::nullopt);
    EXPECT_EQ(history.entries(), (List{600, 700, 800}));
}

TEST(FrequencyHistory, SetFromTheMiddleComparesWithTheCurrentEntryAndCutsTheForwardOnes) {
    struct Case {
        int steps_back;
        double tuned;
        List expected;
        std::optional<double> next_after;
    };
    const Case cases[] = {
        {1, 700, {600, 700, 800}, 800},   // equal to the current entry: nothing changes
        {1, 650, {600, 700, 650}, std::nullopt},
        {2, 800, {600, 800}, std::nullopt},  // equal to a later entry still appends
        {0, 600, {600, 700, 800, 600}, std::nullopt},  // equal to an older entry too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tuned);
        // Made anew for each case, because both stepping and set() change it.
        auto history = history_of({600, 700, 800});
        for (int i = 0; i < c.steps_back; ++i) history.previous();
        history.set(c.tuned);
        EXPECT_EQ(history.entries(), c.expected);
        EXPECT_EQ(history.next(), c.next_after);
    }
}

TEST(FrequencyHistory, KeepsFractionalValuesAsGivenAndAtMostNinetyNineEntries) {
    FrequencyHistory history;
    // Tunes 530.5 to 629.5, one value more than fits, so the oldest entry, 530.5, drops out and
    // 531.5 leads.
    for (int i = 0; i < 100; ++i) history.set(530.5 + i);
    ASSERT_EQ(history.entries().size(), 99u);
    EXPECT_EQ(history.entries().front(), 531.5);
    EXPECT_EQ(history.current(), 629.5);
    history.set(1.25);
    EXPECT_EQ(history.entries().size(), 99u);
    EXPECT_EQ(history.entries().front(), 532.5);
    EXPECT_EQ(history.current(), 1.25);
}

}  // namespace
}  // namespace brellix::app
