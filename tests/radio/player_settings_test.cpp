/*
 * Checks that PlayerSettings, used both as held state and as a change to it, keeps an absent key
 * apart from a key present with no value.
 */
#include <gtest/gtest.h>

#include "radio/player_settings.h"

namespace brellix {
namespace {

TEST(PlayerSettings, UpdateWritesOnlyThePresentKeysAndTellsNoneFromAbsent) {
    PlayerSettings held;
    held.demodulator = "USB";
    held.bfo = ComplexTaps{{1.0, 0.0}, {0.0, 1.0}};
    held.bandstop = ComplexTaps{{0.5, 0.0}};
    held.sampling_rate_if_hz = 48000;

    PlayerSettings change;
    // The outer optional says the key is present, the inner one that it holds nothing; assigning
    // std::nullopt would make the key absent instead.
    change.bfo = std::optional<ComplexTaps>{};  // present with none: oscillator off
    change.sampling_rate_if_hz = 192000;
    held.update(change);

    EXPECT_EQ(held.demodulator, "USB");
    ASSERT_TRUE(held.bfo.has_value());
    EXPECT_FALSE(held.bfo->has_value());
    ASSERT_TRUE(held.bandstop.has_value() && held.bandstop->has_value());  // absent: kept
    EXPECT_EQ(held.bandstop->value().size(), 1u);
    EXPECT_EQ(held.sampling_rate_if_hz, 192000);
    // The order is fixed by key_names(), not by the order of assignment: bfo was set before
    // sampling_rate_if_hz.
    EXPECT_EQ(held.key_names(), (std::vector<std::string>{"demodulator", "sampling_rate_if_hz", "bfo", "bandstop"}));
}

TEST(PlayerSettings, EmptyMappingCountsNoneAsAKey) {
    PlayerSettings settings;
    EXPECT_TRUE(settings.empty());
    settings.bandstop = std::optional<ComplexTaps>{};
    EXPECT_FALSE(settings.empty());
    EXPECT_EQ(settings.key_names(), std::vector<std::string>{"bandstop"});
}

}  // namespace
}  // namespace brellix
