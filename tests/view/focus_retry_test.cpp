/*
 * Drives a FocusRetry on a fake clock that moves when a test advances it, while a probe's hooks
 * count the givings and regivings and answer whether the focus holds. After a default start the
 * first giving comes at 50 ms and its check 50 ms later. A failed check regives the focus and
 * leads to the next giving, until the focus holds, the attempts run out, or a stop or destruction
 * ends the run.
 */
#include "view/focus_retry.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/fake_scheduler.h"

namespace brellix {
namespace {

using namespace std::chrono_literals;

struct FocusProbe {
    int givings = 0;
    int regivings = 0;
    // The focus holds from this giving on (0: never).
    int holds_from = 0;
    FocusRetry::Hooks hooks() {
        // The lambdas keep this probe's address, so it must stay in place and outlive the retry;
        // the tests declare it first, which destroys it after the retry.
        return {[this] { ++givings; }, [this] { ++regivings; },
                [this] { return holds_from > 0 && givings >= holds_from; }, {}};
    }
};

TEST(FocusRetry, GivesAfterFiftyMillisecondsAndStopsOnceTheFocusHolds) {
    test::FakeScheduler clock;
    FocusProbe probe;
    probe.holds_from = 1;
    FocusRetry retry(clock, probe.hooks());
    retry.start();
    clock.advance(49ms);
    EXPECT_EQ(probe.givings, 0);
    clock.advance(1ms);
    EXPECT_EQ(probe.givings, 1);
    clock.advance(50ms);  // the check finds the focus held
    EXPECT_TRUE(retry.held());
    EXPECT_FALSE(retry.active());
    clock.advance(1s);
    EXPECT_EQ(probe.givings, 1);
    EXPECT_EQ(probe.regivings, 0);
    EXPECT_EQ(clock.pending(), 0u);
}

TEST(FocusRetry, AlternatesGivingAndCheckingUntilTheFocusHolds) {
    test::FakeScheduler clock;
    FocusProbe probe;
    probe.holds_from = 3;
    FocusRetry retry(clock, probe.hooks());
    retry.start();
    // Givings fall at 50, 150 and 250 ms, failed checks at 100 and 200 ms, and the check at 300 ms
    // finds the third giving held.
    clock.advance(50ms + 100ms + 100ms + 50ms);
    EXPECT_EQ(probe.givings, 3);
    EXPECT_EQ(probe.regivings, 2);  // each failed check gives the focus itself
    EXPECT_TRUE(retry.held());
    EXPECT_FALSE(retry.active());
}

TEST(FocusRetry, GivesUpAfterAFewAttempts) {
    test::FakeScheduler clock;
    FocusProbe probe;  // never holds
    FocusRetry retry(clock, probe.hooks());
    retry.start();
    clock.advance(10s);
    EXPECT_EQ(probe.givings, FocusRetry::max_attempts);
    EXPECT_EQ(probe.regivings, FocusRetry::max_attempts);
    EXPECT_FALSE(retry.active());
    EXPECT_EQ(clock.pending(), 0u);
}

TEST(FocusRetry, StopAndDestructionCancelThePendingStep) {
    test::FakeScheduler clock;
    FocusProbe probe;
    FocusRetry retry(clock, probe.hooks());
    retry.start();
    clock.advance(50ms);
    // What is pending here is the check due at 100 ms. The probe never holds, so that check would
    // have counted a regiving.
    retry.stop();
    clock.advance(1s);
    EXPECT_EQ(probe.givings, 1);
    EXPECT_EQ(probe.regivings, 0);

    auto owned = std::make_unique<FocusRetry>(clock, probe.hooks());
    owned->start();
    owned.reset();  // the dialog is gone before the first giving
    clock.advance(1s);
    EXPECT_EQ(probe.givings, 1);
    EXPECT_EQ(clock.pending(), 0u);
}

TEST(FocusRetry, ARestartCountsAfreshFromItsOwnDelay) {
    test::FakeScheduler clock;
    FocusProbe probe;
    FocusRetry retry(clock, probe.hooks());
    retry.start();
    clock.advance(10s);
    ASSERT_EQ(retry.attempts(), FocusRetry::max_attempts);
    retry.start(200ms);  // an Enter without a single match hands the focus back later
    clock.advance(199ms);
    // Zero here shows that the new start cleared the used-up count before its first giving.
    EXPECT_EQ(retry.attempts(), 0);
    clock.advance(1ms);
    EXPECT_EQ(retry.attempts(), 1);
    EXPECT_TRUE(retry.active());
}

}  // namespace
}  // namespace brellix
