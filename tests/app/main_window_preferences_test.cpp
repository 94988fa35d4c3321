/*
 * Checks how preferences become window settings at start and a list of entries again at close.
 * Reading goes key by key through read_pref, which returns the stored value if its form and range
 * fit and the default otherwise, so a damaged store still gives usable settings. Closing joins the
 * settings with facts from the window into one ordered set of entries, with the version first. The
 * tests feed that set to a second start and compare its file text with a golden file.
 */
#include "app/main_window_preferences.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "app/memory_preferences.h"
#include "app/update_check_flow.h"
#include "platform/preferences_store.h"
#include "support/temp_dir.h"

namespace brellix::app {
namespace {

using MemoryStore = MemoryPreferences;

// Built for a fixed date and platform, so the expected values depend neither on the day nor on the
// system the tests run on.
const PrefValue kDefaults = config_defaults_for("2024-05-17", "Linux");

TEST(WindowPreferences, FirstStartGetsTheDefaults) {
    const MemoryStore empty;
    const WindowSettings s = read_window_settings(empty, kDefaults);
    EXPECT_EQ(s.win_size, (std::pair{1200, 800}));
    // No stored position stays without a value, rather than becoming (0, 0), which would be a real
    // place on the screen.
    EXPECT_EQ(s.win_pos, std::nullopt);
    // The first update check is due on the very date the defaults were made for.
    EXPECT_EQ(s.update_check_next, utc_time(2024, 5, 17));
    EXPECT_EQ(s.update_check_state, "ask");
    EXPECT_EQ(s.qth, "not set");
    EXPECT_EQ(s.demodulator, std::nullopt);
    EXPECT_DOUBLE_EQ(s.volume_level, 0.5);
    EXPECT_EQ(s.recording_path_selection, "Same Path as CSV");
    EXPECT_EQ(s.import_method, "f10k");
    EXPECT_EQ(s.scaling, "auto");
    EXPECT_TRUE(s.log_enable_exact_frequency);
    EXPECT_EQ(s.sdr_sampling_rate_offset_manual_absolute, 0);
    EXPECT_EQ(config_defaults_for("2024-05-17", "Windows")["cat_serial_port_name"], "COM15");
    EXPECT_EQ(kDefaults["cat_serial_port_name"], "/dev/tty1");
    EXPECT_EQ(kDefaults["flist_active_locations"], PrefValue::array({"All"}));
}

TEST(WindowPreferences, StoredValuesOfAnotherFormFallBackToTheDefault) {
    struct Case {
        std::string key;
        PrefValue stored;
        bool kept;
    };
    // Form means more than the JSON type: a pair needs exactly two numbers, a thread count must be
    // whole, and a date must exist in the calendar, which 2024-02-30 does not. Null is a proper
    // value for win_pos, while 1 is not accepted for a boolean.
    const std::vector<Case> cases = {
        {"volume", 0.8, true},
        {"volume", "loud", false},
        {"balance", -0.25, true},
        {"max_threads", 4, true},
        {"max_threads", 4.5, false},
        {"win_size", {1500, 900}, true},
        {"win_size", {1500}, false},
        {"win_size", "big", false},
        {"win_pos", nullptr, true},
        {"win_pos", {10, "x"}, false},
        {"demodulator", "USB", true},
        {"demodulator", 3, false},
        {"update_check_next", "2024-02-30", false},
        {"update_check_next", "2025-01-01", true},
        {"sdr_sampling_rate_offset_manual", {1.5, -0.25}, true},
        {"sdr_sampling_rate_offset_manual", {1.5}, false},
        {"import_path", PrefValue::array({"/a.wav", "/b.wav"}), true},
        {"import_path", PrefValue::array({1}), false},
        {"show_database", 1, false},
        {"player_parameters", PrefValue::array(), false},
        {"manual_tuning_frequency_khz", 6095.0, true},
    };
    for (const auto& c : cases) {
        MemoryStore store;
        store.entries[c.key] = c.stored;
        EXPECT_EQ(read_pref(store, c.key, kDefaults), c.kept ? c.stored : kDefaults[c.key]) << c.key << " " << c.stored;
    }
    // Reading a whole set of wrong values never throws.
    MemoryStore broken;
    // Puts an object under every key that has a default, so each reader meets a type it may not
    // expect.
    for (const auto& [key, value] : kDefaults.items()) broken.entries[key] = PrefValue::object({{"x", 1}});
    EXPECT_NO_THROW(read_window_settings(broken, kDefaults));
}

// Numbers that no control gives (a hand-edited 1e300, NaN, ...) take the default
// too, each item of a pair on its own: before, they were read, and Setup cast a
// phasing_balance_max of 1e300 to an int that cannot hold it.
TEST(WindowPreferences, NumbersBeyondTheRangeOfTheirControlFallBackToTheDefault) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* key;
        double low;  // both ends are kept
        double high;
        // Marks keys that hold two numbers, both with the same limits.
        bool pair;
    } keys[] = {
        {"volume", 0, 1, false},
        {"spikefilter", 0, 1, false},
        {"highpass", 20, 400, false},
        {"balance", -1, 1, false},
        {"phasing_balance_max", 100, 1000, false},
        {"manual_tuning_frequency_khz", -1e7, 1e7, false},
        {"win_size", 0, 16777215, true},
        {"win_pos", -16777215, 16777215, true},
        {"log_window_pos", -16777215, 16777215, true},
        {"sdr_sampling_rate_offset_manual", -499.99, 500, true},
    };
    for (const auto& k : keys) {
        // For a pair the tested value goes second, after a harmless one. The swapped order is
        // tried separately below.
        const auto stored = [&](double value, double other) {
            return k.pair ? PrefValue::array({other, value}) : PrefValue(value);
        };
        const auto read = [&](const PrefValue& value) {
            MemoryStore store;
            store.entries[k.key] = value;
            return read_pref(store, k.key, kDefaults);
        };
        for (const double end : {k.low, k.high}) {
            EXPECT_EQ(read(stored(end, k.low)), stored(end, k.low)) << k.key;
        }
        // NaN needs its own case, as every comparison with it is false: a check for "below low or
        // above high" would let it pass. The two last values lie just outside the limits, for
        // example 2 and -1 for the volume.
        for (const double beyond : {1e300, -1e300, std::nan(""), inf, -inf, k.high + 1, k.low - 1}) {
            EXPECT_EQ(read(stored(beyond, k.low)), kDefaults[k.key]) << k.key << " " << beyond;
            if (k.pair) {
                // One bad item discards the pair as a whole: {1e300, 0} for win_size gives {1200,
                // 800}, not a mix of stored and default numbers.
                EXPECT_EQ(read(PrefValue::array({beyond, k.low})), kDefaults[k.key]) << k.key << " " << beyond;
            }
        }
    }
    MemoryStore store;
    // The lower end of this range is open: -499.99 is kept above, but -500 itself falls back to
    // the default pair.
    store.entries["sdr_sampling_rate_offset_manual"] = PrefValue::array({-500.0, 0.0});
    EXPECT_EQ(read_pref(store, "sdr_sampling_rate_offset_manual", kDefaults), PrefValue::array({0, 0}));
}

TEST(WindowPreferences, AKeyOutsideTheTableIsAnError) {
    MemoryStore store;
    // The version is written at close but has no default, so there is nothing to fall back to.
    // Asking for such a key throws instead of returning a made-up value.
    store.entries["version"] = 1492;
    EXPECT_THROW(read_pref(store, "version", kDefaults), std::out_of_range);
}

TEST(WindowPreferences, WritePrefSkipsNull) {
    MemoryStore store;
    // Null means there is nothing to store. That counts as success, and the store is not touched.
    EXPECT_TRUE(write_pref(store, "demodulator", nullptr).ok());
    EXPECT_EQ(store.writes, 0);
    EXPECT_TRUE(write_pref(store, "demodulator", "AM").ok());
    EXPECT_EQ(store.entries["demodulator"], "AM");
}

TEST(WindowPreferences, CloseWritesVersionThenTheListOnce) {
    MemoryStore store;
    store.entries["qth"] = "Home";
    store.entries["sdr_sampling_rate_offset_manual"] = {2.5, -0.5};
    store.entries["volume"] = 0.123456;
    WindowSettings s = read_window_settings(store, kDefaults);
    read_cat_settings(store, s, kDefaults);
    s.presentation_mode = true;
    s.update_check_next = utc_time(2024, 5, 18);
    // Size, position and the database panel's state are passed in separately from the settings.
    // The third item comes out as show_database.
    CloseFacts facts{{1300, 820}, {40, 30}, true, false, PrefValue::array({"All", "Home"})};
    const PrefValue written = close_entries(s, facts, 1492);

    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items()) keys.push_back(key);
    std::vector<std::string> expected = {"version"};
    // The expected order is taken from close_list itself. The two keys left out have no value in
    // this test, and entries without a value are not written.
    for (const auto key : close_list())
        if (key != "demodulator" && key != "manual_tuning_frequency_khz") expected.emplace_back(key);
    EXPECT_EQ(keys, expected);
    // Since the list above is compared with itself, this count is what notices a key added or
    // lost. It has to change together with close_list.
    EXPECT_EQ(close_list().size(), 42u);
    EXPECT_EQ(written["version"], 1492);
    EXPECT_EQ(written["win_size"], PrefValue({1300, 820}));
    EXPECT_EQ(written["win_pos"], PrefValue({40, 30}));
    EXPECT_EQ(written["volume"], 0.123);
    EXPECT_EQ(written["sdr_sampling_rate_offset_manual"], PrefValue({2.5, -0.5}));
    EXPECT_EQ(written["presentation_mode"], true);
    EXPECT_EQ(written["update_check_next"], "2024-05-18");
    EXPECT_EQ(written["show_database"], true);
    EXPECT_EQ(written["flist_active_locations"], PrefValue::array({"All", "Home"}));
    // The name was stored and read, but it is not on the close list. As replace swaps the whole
    // store, the next start finds the default "not set".
    EXPECT_FALSE(written.contains("qth"));

    // The next start reads back what was written; presentation mode starts off.
    MemoryStore next;
    next.replace(written);
    const WindowSettings again = read_window_settings(next, kDefaults);
    EXPECT_EQ(again.sdr_sampling_rate_offset_manual_absolute, 2.5);
    EXPECT_EQ(again.sdr_sampling_rate_offset_manual_linear, -0.5);
    // It was written as true, so the reset happens on reading and not on writing.
    EXPECT_FALSE(again.presentation_mode);
    EXPECT_EQ(again.qth, "not set");
    EXPECT_EQ(again.win_size, (std::pair{1300, 820}));
}

TEST(WindowPreferences, VolumeIsStoredWithThreeDecimals) {
    // Halves go up: 0.0005 gives 0.001, not 0. The comparison is exact, so the result must be the
    // same double as the decimal literal, without a rounding error from the scaling.
    for (const auto& [level, stored] : std::vector<std::pair<double, double>>{
             {0.123456, 0.123}, {0.5, 0.5}, {0.0005, 0.001}, {0.0015, 0.002}, {2.675, 2.675}, {1.0, 1.0}})
        EXPECT_EQ(round_to_three_decimals(level), stored) << level;
}

}  // namespace
}  // namespace brellix::app

namespace brellix::app {
namespace {

// The whole preferences file after an orderly close, byte for byte.
TEST(WindowPreferences, GoldenFileAfterAClose) {
    MemoryStore store;
    store.entries["qth"] = "Home";
    store.entries["demodulator"] = "USB";
    store.entries["volume"] = 0.7777;
    store.entries["player_parameters"] = {{"6095", {{"bandwidth", 4000}}}};
    // Backslashes and both kinds of quotes in one value make the text writer escape them; the
    // parser must then undo it exactly.
    store.entries["recording_path"] = "C:\\Users\\dx's \"radio\"";
    store.entries["import_path"] = PrefValue::array({"/rec/a.wav", "/rec/b.wav"});
    store.entries["mwlist_email"] = "dx@example.org";
    store.entries["lru_countries"] = PrefValue::array({"NZL", "AUS"});
    WindowSettings s = read_window_settings(store, kDefaults);
    read_cat_settings(store, s, kDefaults);
    s.update_check_state = "yes";
    s.update_check_next = utc_time(2024, 5, 18);
    const CloseFacts facts{{1280, 850}, {12, 34}, false, true, PrefValue::array({"All"})};
    const PrefValue written = close_entries(s, facts, 1492);
    PreferencesStore::Entries entries;
    for (const auto& [key, value] : written.items()) entries.emplace_back(key, value);

    const std::string text = preferences_text(entries);
    // The environment variable takes precedence over the source directory fixed at build time.
    const char* data = std::getenv("BRELLIX_TEST_DATA");
    const auto golden_path =
        std::filesystem::path(data != nullptr ? data : BRELLIX_SOURCE_TEST_DATA) / "app/preferences_after_close.py";
    // Rewrites the golden file from the current result, so the comparison below only compares the
    // text with itself in such a run. Look at the changed file, then run again without the
    // variable.
    if (std::getenv("BRELLIX_WRITE_GOLDEN") != nullptr) test::write_file(golden_path, text);
    EXPECT_EQ(text, test::read_file(golden_path));
    // The file reads back as it was written.
    EXPECT_EQ(parse_preferences_text(text), entries);
}

}  // namespace
}  // namespace brellix::app
