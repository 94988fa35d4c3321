/*
 * Drives setup_dialog_callback with a key and an optional value, and checks the value returned,
 * the WindowSettings field behind it and the effects passed on. A recording double takes the place
 * of the real effects and logs them as text in call order. The first test leads one settings
 * object and one log through a sequence, so the order of its steps matters; the second builds both
 * afresh for each table row.
 */
#include "app/setup_accessor.h"

#include <gtest/gtest.h>

namespace brellix::app {
namespace {

// Logs an effect instead of performing it. Only the sound device and message box entries keep
// their arguments; the others are fixed words, so they prove that a call came, not what it
// carried.
class RecordingEffects : public SetupEffects {
public:
    std::vector<std::string> calls;
    // Answer of data_loaded(). It starts false, so a test that needs a loaded file must set it
    // before the call.
    bool loaded = false;
    void set_sound_device(const std::string& name, const std::string& api) override {
        calls.push_back("sound '" + name + "' '" + api + "'");
    }
    void apply_balance(double) override { calls.push_back("balance"); }
    void set_carrier_view_max_threads(std::int64_t) override { calls.push_back("max threads"); }
    void open_cat_serial_port() override { calls.push_back("open port"); }
    void set_window_minimum_size() override { calls.push_back("minimum size"); }
    void set_player_frequency_resolution(const std::string&) override { calls.push_back("resolution"); }
    void set_phasing_default(const std::string&) override { calls.push_back("phasing default"); }
    void set_player_phasing_balance_max(const PrefValue&) override { calls.push_back("balance max"); }
    void show_qth_manager() override { calls.push_back("qth manager"); }
    void message_box(const std::string& title, const std::string& text) override {
        calls.push_back(title + ": " + text);
    }
    bool data_loaded() const override { return loaded; }
};

TEST(SetupAccessor, ReadsWritesAndPassesOn) {
    WindowSettings s;
    s.update_check_state = "ask";
    s.csv_folder = "/data";
    s.cat_serial_port_mode = "OFF";
    RecordingEffects effects;
    // Leaving out the value makes the call a read. The settings and effects are captured by
    // reference, so each call sees what earlier ones left.
    auto call = [&](std::string_view key, std::optional<PrefValue> value = std::nullopt) {
        return setup_dialog_callback(s, effects, key, value);
    };

    EXPECT_EQ(call("check_for_updates"), false);  // "ask" reads as false
    // Writing false changes the state even though it already read as false: "ask" becomes "no", so
    // the question is settled.
    EXPECT_EQ(call("check_for_updates", false), false);
    EXPECT_EQ(s.update_check_state, "no");
    EXPECT_EQ(call("check_for_updates", true), true);
    EXPECT_EQ(s.update_check_state, "yes");

    EXPECT_EQ(call("sound_device", PrefValue::array({"", ""})), PrefValue::array({"", ""}));
    EXPECT_EQ(effects.calls.back(), "sound '' ''");

    // A new CAT mode alone does not touch the port; the port name does.
    const auto before = effects.calls.size();
    EXPECT_EQ(call("cat", "RadioLog"), "RadioLog");
    EXPECT_EQ(effects.calls.size(), before);
    EXPECT_EQ(call("cat_comport", "/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(effects.calls.back(), "open port");

    // The folder is already "/data", yet it reads as "" until data is loaded. The write below then
    // returns "/data", because this key does not take the value given.
    EXPECT_EQ(call("csv_path"), "");
    effects.loaded = true;
    EXPECT_EQ(call("csv_path", "/ignored"), "/data");

    EXPECT_EQ(call("presentation_mode", true), true);
    EXPECT_EQ(effects.calls.back(), "minimum size");
    EXPECT_EQ(call("scaling", "1.5"), "1.5");
    EXPECT_EQ(call("mwlist", PrefValue::array({"dx@example.org", "42"})), PrefValue::array({"dx@example.org", "42"}));
    EXPECT_EQ(s.mwlist_omid, "42");

    EXPECT_TRUE(call("manage_qth").is_null());
    EXPECT_EQ(effects.calls.back(), "qth manager");
    EXPECT_TRUE(call("error", "Invalid value for EMAIL.").is_null());
    EXPECT_EQ(effects.calls.back(), "Error: Invalid value for EMAIL.");
    // An unknown key gives null even when a value comes with it, rather than echoing the value.
    EXPECT_TRUE(call("no_such_setting", 3).is_null());
    EXPECT_EQ(call("max_threads", 8), 8);
    EXPECT_EQ(s.max_threads, 8);
}

TEST(SetupAccessor, EveryOtherSettingReadsBackWhatWasWrittenAndPassesItOn) {
    struct Case {
        std::string_view key;
        PrefValue value;
        // Compared as a whole after one write and one read, so a missing or doubled entry fails,
        // and so does a read that logs anything.
        std::vector<std::string> effects;  // what the write passes on
    };
    const Case cases[] = {
        {"balance", -0.25, {"balance"}},
        {"recording_file_format", "FLAC", {}},
        {"enable_offset_logging", false, {}},
        {"frequency_resolution", "0.1", {"resolution"}},
        {"recording_path_selection", "Custom Path", {}},
        {"recording_path", "/rec", {}},
        {"phasing_default", "B", {"phasing default"}},
        {"phasing_balance_max", 150, {"balance max"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key));
        WindowSettings s;
        RecordingEffects effects;
        // The phasing_default row needs this: without loaded data its write reaches no effect.
        effects.loaded = true;
        EXPECT_EQ(setup_dialog_callback(s, effects, c.key, c.value), c.value);
        EXPECT_EQ(setup_dialog_callback(s, effects, c.key), c.value);
        EXPECT_EQ(effects.calls, c.effects);
        // A null value reads, it never clears.
        EXPECT_EQ(setup_dialog_callback(s, effects, c.key, PrefValue()), c.value);
    }
    // Without a data file the phasing default is only kept.
    WindowSettings s;
    RecordingEffects effects;
    setup_dialog_callback(s, effects, "phasing_default", "A");
    EXPECT_TRUE(effects.calls.empty());
    EXPECT_EQ(s.phasing_default, "A");
}

}  // namespace
}  // namespace brellix::app
