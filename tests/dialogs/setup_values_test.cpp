/*
 * Checks the conversions between stored settings and what the setup dialogs show: scaling,
 * balance, threads, list access data and sound devices. Mostly these are tables of inputs and
 * expected results, with the input printed on failure so the broken row can be found. The last
 * test uses the machine's own audio devices instead and has to poll, because the enumerator may
 * first hand out a list that is not yet current.
 */
#include "dialogs/setup_values.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace brellix::dialogs {
namespace {

TEST(SetupValues, ScalingToTheEvenTenth) {
    // The text is the position divided by 100, rounded to one decimal from its exact double value.
    // 125 is a true tie and goes to the even 1.2. The doubles for 1.05 and 2.45 lie just above the
    // tie and go up, those for 0.85 and 2.05 just below and go down. Position 75 means automatic.
    const std::pair<int, const char*> cases[] = {{75, "auto"}, {80, "0.8"}, {85, "0.8"}, {105, "1.1"},
                                                 {125, "1.2"}, {135, "1.4"}, {150, "1.5"}, {205, "2.0"},
                                                 {245, "2.5"}, {250, "2.5"}};
    for (const auto& [position, text] : cases) EXPECT_EQ(scaling_text(position), text) << position;
    EXPECT_EQ(scaling_label(75), "AUTO");
    // The label keeps the position unrounded, although 85 is stored as "0.8" and so comes back as
    // 80.
    EXPECT_EQ(scaling_label(85), "85%");
    // Reading accepts finer steps than writing produces, as 1.55 shows. Too large a value is held
    // at 250, while unreadable text, "nan" and a JSON number instead of a text fall back to
    // automatic.
    const std::pair<Json, int> stored[] = {{"auto", 75}, {"2.3", 230}, {"0.8", 80}, {"1.55", 155},
                                           {"garbage", 75}, {"9.0", 250}, {1.5, 75}, {"nan", 75}};
    for (const auto& [text, position] : stored) EXPECT_EQ(scaling_position(text), position) << text;
}

TEST(SetupValues, BalanceHalvesToEven) {
    // 0.125 gives exactly 12.5 and goes to the even 12, while 0.055 gives 5.5 and goes to 6.
    // Values beyond the range stop at the end of the slider.
    const std::pair<double, int> positions[] = {{0.0, 0}, {-1.0, -100}, {1.0, 100}, {0.125, 12},
                                                {0.135, 14}, {-0.005, 0}, {0.055, 6}, {3.0, 100}};
    for (const auto& [balance, position] : positions) EXPECT_EQ(balance_slider_position(balance), position) << balance;
    // A blank takes the place of the minus sign, so the labels keep one width.
    EXPECT_EQ(balance_label(0.0), " 0.00");
    EXPECT_EQ(balance_label(-1.0), "-1.00");
    EXPECT_EQ(balance_label(0.35), " 0.35");
}

TEST(SetupValues, ThreadButtons) {
    EXPECT_EQ(threads_value("Auto"), 0);
    EXPECT_EQ(threads_value("16"), 16);
    EXPECT_TRUE(threads_caption_matches("Auto", 0));
    // The stored value is compared as a number, so 8.0 fits "8", but a stored text "4" does not
    // fit the button "4".
    EXPECT_TRUE(threads_caption_matches("8", 8.0));
    EXPECT_FALSE(threads_caption_matches("4", 3));
    EXPECT_FALSE(threads_caption_matches("4", "4"));
}

TEST(SetupValues, MwlistAccessChecks) {
    // An empty message means accepted. Blank fields pass, and a lone "@" is enough for the
    // address. With both fields wrong, the address is reported. Blanks are trimmed at the ends but
    // not inside, so "1 2" fails.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"", "", ""}, {"   ", "\t", ""}, {" me@example.org ", " 0042 ", ""}, {"@", "1", ""},
        {"me.example.org", "", "Invalid value for EMAIL."}, {"bad", "x", "Invalid value for EMAIL."},
        {"a@b", "12a", "Invalid value for OMID."}, {"a@b", "1 2", "Invalid value for OMID."},
    };
    for (const auto& [email, omid, message] : cases) {
        const auto checked = check_mwlist_access(email, omid);
        EXPECT_EQ(checked ? std::string() : checked.message(), message) << email << "/" << omid;
    }
    const auto trimmed = check_mwlist_access(" me@example.org ", " 0042 ").value();
    EXPECT_EQ(trimmed.email, "me@example.org");
    // The number stays text, which keeps its leading zeros.
    EXPECT_EQ(trimmed.omid, "0042");
}

TEST(SetupValues, SoundDeviceEntries) {
    const std::vector<AudioDevice> devices = {
        {"Mono", "ALSA", 1},           {"Speakers", "ALSA", 2},        {"Surround", "ALSA", 8},
        {"Speakers", "PulseAudio", 2}, {"Microphone", "ALSA", 0},      {"Headset", "Windows DirectSound", 2},
    };
    // Devices with 1, 8 or 0 as their last value drop out, which leaves three entries behind the
    // default one.
    const auto entries = sound_device_entries(devices, false);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].caption, "Default Device");
    EXPECT_EQ(entries[0].name, "");
    EXPECT_EQ(entries[1].caption, "Speakers");
    EXPECT_EQ(entries[1].host_api, "ALSA");
    EXPECT_EQ(entries[2].host_api, "PulseAudio");
    // With the flag set, the ALSA and PulseAudio devices go too and the default entry gets another
    // caption.
    const auto windows = sound_device_entries(devices, true);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].caption, "Windows Default Device");
    EXPECT_EQ(windows[1].name, "Headset");
    EXPECT_EQ(sound_device_entries({}, false).size(), 1u);
    EXPECT_EQ(sound_device_popup_height_px(1), 135);

    // The stored pair marks its own entry; a name kept without its host API marks both.
    EXPECT_TRUE(sound_device_entry_marked(entries[2], "Speakers", "PulseAudio"));
    EXPECT_FALSE(sound_device_entry_marked(entries[1], "Speakers", "PulseAudio"));
    EXPECT_TRUE(sound_device_entry_marked(entries[1], "Speakers", ""));
    EXPECT_TRUE(sound_device_entry_marked(entries[0], "", ""));
    EXPECT_FALSE(sound_device_entry_marked(entries[0], "Gone", "ALSA"));
    EXPECT_EQ(sound_device_button_text("", false), "Default Device");
    // A stored name is shown even if no such device is listed.
    EXPECT_EQ(sound_device_button_text("Gone", false), "Gone");
}

// The devices once the reading asked for when the list was made has come.
std::vector<AudioDevice> read_real_devices() {
    const auto enumerator = make_portaudio_enumerator();
    // The steady clock keeps the limit at 20 seconds even if the system time is changed meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    AudioDeviceList listed = enumerator->devices();
    while (!listed.current && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        listed = enumerator->devices();
    }
    // An ASSERT would not compile here, since it returns without a value from a function that has
    // to return one.
    EXPECT_TRUE(listed.current);
    return listed.devices;
}

TEST(SetupValues, TheRealDeviceListCanBeRead) {
    // Whatever this machine has (often nothing): the list is read without failing.
    const auto devices = read_real_devices();
    const auto entries = sound_device_entries(devices);
    ASSERT_FALSE(entries.empty());
    // Starts at 1 because entry 0 is the default device rather than one that was read.
    for (std::size_t i = 1; i < entries.size(); ++i) EXPECT_FALSE(entries[i].host_api.empty());
    // Asked again, afresh.
    EXPECT_EQ(read_real_devices().size(), devices.size());
}

}  // namespace
}  // namespace brellix::dialogs
