/*
 * Feeds batch task strings to parse_batch_task and checks what comes back: a configuration,
 * present when the task is accepted and absent when it is refused, and the log lines written on
 * the way. The fixture provides a QTH container with one entry and a callback that looks names up
 * in it, so a test needs just a task string and, in some cases, a JSON set of stored settings. Two
 * tables cover accepted and refused tasks; the other tests pin down logging, the checks on stored
 * settings and the layering of defaults, stored settings and options. Log lines are compared whole
 * and in order, so rewording or reordering a message in the parser means changing the expectations
 * here.
 */
#include "batch/batch_task.h"

#include <gtest/gtest.h>


#include "analysis/import_constants.h"
#include "stations/qth_container.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

using Json = nlohmann::ordered_json;

class BatchTaskParsing : public ::testing::Test {
protected:
    BatchTaskParsing() : locations(folder / "qth.json") {
        // EXPECT and not ASSERT: a fatal assertion returns from the enclosing function, which a
        // constructor does not allow.
        EXPECT_TRUE(locations.add_qth_entry("Home"));
        // Relies on the entry just added being first in the list. The locator is set so that the
        // "qth=HOME" case can show that it reaches the configuration as qth_locator.
        locations.qth_list()[0]->locator = "JO31ab";
    }

    // Leaving out `stored` stands for a program without stored settings. The callback searches by
    // name alone, passing nothing for the other key of get_entry.
    BatchTask parse(const std::string& task, const std::optional<Json>& stored = std::nullopt) {
        return parse_batch_task(task, stored, [this](std::string_view name) {
            return locations.get_entry(std::nullopt, name);
        });
    }

    // Must stay above `locations`: members are initialised in declaration order, and the
    // container's path is built from this folder. Destruction runs the other way, so the container
    // goes before the folder.
    test::TempDir folder;
    QthContainer locations;
};

// `expected` is a subset: keys of the configuration that it does not name are not compared, so a
// row mentions just what its options are meant to change.
struct Accepted {
    const char* task;
    const char* expected;  // JSON object of the entries the options set
};

// Rules shown by the rows: command, option names and calibration methods match in any case,
// underscores in title and file_suffix become spaces, and the last of two equal options wins, so
// path=/a,path=/b gives "/b". Leading zeros are dropped (0240 is 240). Calibration "off" tolerates
// surplus arguments, as in off:1:2, while "passive" does not. An unknown QTH name is no error but
// leaves qth_name at "not set".
TEST_F(BatchTaskParsing, AcceptedTasksSetTheirEntries) {
    const Accepted cases[] = {
        {"-IMPORT=FMW,PATH=/Rec/Night", R"({"command": "fmw", "import_path": "/Rec/Night"})"},
        {"-import=f10k,title=Night_scan_at_home,file_suffix=band_a,path=/r",
         R"({"title": "Night scan at home", "file_suffix": "band a"})"},
        {"-import=f10k,measurements_per_minute=24,path=/r", R"({"measurements_per_minute": 24})"},
        {"-import=f10k,measurements_per_minute=240,path=/r", R"({"measurements_per_minute": 240})"},
        {"-import=f10k,measurements_per_minute=0240,path=/r", R"({"measurements_per_minute": 240})"},
        {"-import=ffm,measurements_per_minute=120,path=/r", R"({"measurements_per_minute": 120})"},
        {"-import=ffm,measurements_per_minute=600,path=/r", R"({"measurements_per_minute": 600})"},  // the FM default
        {"-import=f10k,calibration=off:1:2,path=/r", R"({"calibration_method": "OFF"})"},
        {"-import=f10k,calibration=passive,path=/r", R"({"calibration_method": "Passive"})"},
        {"-import=f10k,calibration=KNOWN_2:531000:1602000,path=/r",
         R"({"calibration_method": "Known_2", "calibration_reference1_hz": 531000, "calibration_reference2_hz": 1602000})"},
        {"-import=f10k,calibration=known_1:460000:0.5,path=/r",
         R"({"calibration_method": "Known_1", "calibration_reference1_hz": 460000, "calibration_sdr_clock_deviation": 0.5})"},
        {"-import=f10k,calibration=known_1:460000:1.25,path=/r",
         R"({"calibration_method": "Known_1", "calibration_reference1_hz": 460000, "calibration_sdr_clock_deviation": 1.25})"},
        {"-import=f10k,qth=HOME,path=/r", R"({"qth_name": "Home", "qth_locator": "JO31ab"})"},
        {"-import=f10k,qth=Nowhere,path=/r", R"({"qth_name": "not set"})"},
        {"-import=f10k,path=/a,path=/b", R"({"import_path": "/b"})"},
        {"-import=f10k,path=/x,title=", R"({"title": "", "qth_name": "not set"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.task);
        const BatchTask task = parse(c.task);
        // Fatal, because the loop below dereferences the optional. A failure here also ends the
        // test, so later rows are not tried.
        ASSERT_TRUE(task.configuration);
        const Json expected = Json::parse(c.expected);
        for (const auto& [key, value] : expected.items()) EXPECT_EQ((*task.configuration)[key], value) << key;
    }
}

// Options are split at commas and not trimmed. " path=/x" keeps its leading space, therefore does
// not count as path, and import_path stays "/Rec". The trailing comma yields an empty option,
// which is logged as the bare four-space indent.
TEST_F(BatchTaskParsing, OptionsAreLoggedAsGivenAndUnknownOnesIgnored) {
    const BatchTask task = parse("-import=f10k,path=/Rec,Bogus=1, path=/x,");
    EXPECT_EQ(task.log_lines, (std::vector<std::string>{"    path=/Rec", "    Bogus=1", "     path=/x", "    "}));
    ASSERT_TRUE(task.configuration);
    EXPECT_EQ((*task.configuration)["import_path"], "/Rec");
    EXPECT_FALSE(task.configuration->contains("Bogus"));
    // Without a qth option these two keys are left out altogether, not set to an empty or null
    // value.
    EXPECT_FALSE(task.configuration->contains("qth_locator"));
    EXPECT_FALSE(task.configuration->contains("qth_uuid"));
}

// `log_lines` is the complete expected log, not an extract: one line too many fails the row as
// well.
struct Refused {
    const char* task;
    std::vector<std::string> log_lines;
};

// An option is logged before it is judged, so the offending option stands right above its message
// and nothing after it appears; title=never_seen proves that. A bad command or method ends the
// task before any option line. The option line keeps the typed spelling, while the message shows
// the value as parsed: ABC becomes abc, and 0241 becomes 241.
TEST_F(BatchTaskParsing, RefusalsStopAtTheFirstProblem) {
    // 23 and 241 lie just outside the 24 to 240 accepted for f10k. Reference frequencies must be
    // plain digits, so 1.6e6 and -5 are "not a number", whereas 05310531000160 reads as
    // 5310531000160 and fails on range instead. The deviation may have a fraction but must be
    // finite.
    const Refused cases[] = {
        {"import=f10k", {"  Illegal import command, aborting", std::string(batch_task_syntax[0]), std::string(batch_task_syntax[1])}},
        {"-import=f2k,path=/x", {"illegal analysis import method: f2k"}},
        {"-import=", {"illegal analysis import method: "}},
        {"-import=f10k,measurements_per_minute=23", {"    measurements_per_minute=23", "measurements_per_minute out of range: 23"}},
        {"-import=f10k,measurements_per_minute=0241", {"    measurements_per_minute=0241", "measurements_per_minute out of range: 241"}},
        {"-import=f10k,measurements_per_minute=+60", {"    measurements_per_minute=+60", "illegal measurements_per_minute: +60"}},
        {"-import=f10k,measurements_per_minute=60.0", {"    measurements_per_minute=60.0", "illegal measurements_per_minute: 60.0"}},
        {"-import=f10k,measurements_per_minute=", {"    measurements_per_minute=", "illegal measurements_per_minute: "}},
        {"-import=f10k,measurements_per_minute=6 0", {"    measurements_per_minute=6 0", "illegal measurements_per_minute: 6 0"}},
        {"-import=f10k,Measurements_Per_Minute=ABC", {"    Measurements_Per_Minute=ABC", "illegal measurements_per_minute: abc"}},
        {"-import=f10k,calibration=known_1:460000",
         {"    calibration=known_1:460000", "calibration illegal number of arguments: ['known_1', '460000']"}},
        {"-import=f10k,calibration=passive:5", {"    calibration=passive:5", "calibration illegal number of arguments: ['passive', '5']"}},
        {"-import=f10k,calibration=known_2:531000:1.6e6",
         {"    calibration=known_2:531000:1.6e6", "calibration_reference2_hz not a number: 1.6e6"}},
        {"-import=f10k,calibration=known_1:-5:1.0", {"    calibration=known_1:-5:1.0", "calibration_reference1_hz not a number: -5"}},
        // Not-a-number and the infinities are no deviation.
        {"-import=f10k,calibration=known_1:460000:nan",
         {"    calibration=known_1:460000:nan", "calibration_sdr_clock_deviation not a number: nan"}},
        {"-import=f10k,calibration=known_1:460000:-inf",
         {"    calibration=known_1:460000:-inf", "calibration_sdr_clock_deviation not a number: -inf"}},
        {"-import=f10k,calibration=SDR_HW", {"    calibration=SDR_HW", "calibration illegal method: sdr_hw"}},
        {"-import=f10k,calibration=known_2:531000:05310531000160",
         {"    calibration=known_2:531000:05310531000160", "calibration_reference2_hz out of range: 5310531000160"}},
        {"-import=f10k,calibration=", {"    calibration=", "calibration illegal method: "}},
        {"-import=f10k,path=/x,calibration=x,title=never_seen", {"    path=/x", "    calibration=x", "calibration illegal method: x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.task);
        const BatchTask task = parse(c.task);
        EXPECT_FALSE(task.configuration);
        EXPECT_EQ(task.log_lines, c.log_lines);
    }
}

// A mistyped value leaves `failure` and `illegal_command` unset, so callers can tell it from those
// two outcomes. The path accepted earlier in the task is lost with the configuration.
TEST_F(BatchTaskParsing, AKnown1DeviationThatIsNoNumberIsRefusedAsATypo) {
    const BatchTask task = parse("-import=f10k,path=/r,calibration=known_1:945000:abc,title=x");
    EXPECT_FALSE(task.configuration);
    EXPECT_FALSE(task.failure);
    EXPECT_FALSE(task.illegal_command);
    EXPECT_EQ(task.log_lines, (std::vector<std::string>{"    path=/r", "    calibration=known_1:945000:abc",
                                                        "calibration_sdr_clock_deviation not a number: abc"}));
}

// An unusable stored value does not refuse the task, as a typed one would: the method's default
// takes its place and a log line says why. These lines come before those of the options.
TEST_F(BatchTaskParsing, StoredSettingsKeepTheRulesOfTypedOnes) {
    // Each bad value breaks a different rule: range, known name, type, path separator, foreign
    // key, list content. The rate is the largest signed 64-bit integer and has to appear undamaged
    // in the message.
    const Json stored = Json::parse(R"({"f10k": {
        "measurements_per_minute": 9223372036854775807, "fft_resolution_hz": 0.000001, "time_interval_ms": 1000,
        "calibration_method": "Sometimes", "title": 5, "file_suffix": "../up", "import_path": "/elsewhere",
        "hidden_channels_10k_khz": [540, "x"], "contrast_minimum_10k": 4.5}})");
    const BatchTask task = parse("-import=f10k,path=/r", stored);
    ASSERT_TRUE(task.configuration);
    const Json& configuration = *task.configuration;
    // The values are compared with the live defaults, but the messages below spell out 120, 50 and
    // the channel list. Changing a default of f10k therefore means editing those strings too.
    const Json& defaults = *default_parameters_of("f10k");
    for (const char* key : {"measurements_per_minute", "fft_resolution_hz", "calibration_method", "title",
                            "file_suffix", "hidden_channels_10k_khz"})
        EXPECT_EQ(configuration[key], defaults[key]) << key;
    EXPECT_EQ(configuration["time_interval_ms"], 1000);      // within its rule: kept
    EXPECT_EQ(configuration["contrast_minimum_10k"], 4.5);  // any number serves
    EXPECT_EQ(configuration["import_path"], "/r");
    // The complaints follow the order of the keys in the stored object, which ordered_json
    // preserves. The two values that were kept, time_interval_ms and contrast_minimum_10k, leave
    // no line.
    EXPECT_EQ(task.log_lines,
              (std::vector<std::string>{
                  "  stored import parameter measurements_per_minute of f10k must lie between 24 and 240 "
                  "(9223372036854775807): the default 120 is used",
                  "  stored import parameter fft_resolution_hz of f10k must lie between 1 and 100000 (1e-06): the "
                  "default 50 is used",
                  "  stored import parameter calibration_method of f10k names no calibration method ('Sometimes'): the "
                  "default 'OFF' is used",
                  "  stored import parameter title of f10k must be a text (5): the default '' is used",
                  "  stored import parameter file_suffix of f10k must not contain a path separator ('../up'): the "
                  "default '' is used",
                  "  stored import parameter import_path of f10k is not one of the method's: ignored",
                  "  stored import parameter hidden_channels_10k_khz of f10k must hold numbers only ([540, 'x']): the "
                  "default [540, 630, 720, 810, 900, 990, 1080, 1170, 1260, 1350, 1440, 1530] is used",
                  "    path=/r"}));
    // The FM method's own rate lies above the typed limit and is kept.
    const BatchTask fm = parse("-import=ffm,path=/r", Json::parse(R"({"ffm": {"measurements_per_minute": 600}})"));
    ASSERT_TRUE(fm.configuration);
    EXPECT_EQ((*fm.configuration)["measurements_per_minute"], 600);
    EXPECT_EQ(fm.log_lines, std::vector<std::string>{"    path=/r"});
}

// Later layers override earlier ones. For title the default '' gives way to the stored "Kept
// title" and that to the typed "Given"; the rate stops at the stored 60, and fft_resolution_hz
// stays at the default.
TEST_F(BatchTaskParsing, ConfigurationLayersDefaultsStoredSettingsThenOptions) {
    // Stored settings hold one section per method. The f9k section is there to show that its rate
    // of 30 does not leak into an f10k task, even though import_method names f9k.
    const Json stored = Json::parse(R"({
        "import_method": "f9k",
        "advanced_settings": {"sdrsharp_filenametime_mode": true},
        "f10k": {"measurements_per_minute": 60, "calibration_method": "Passive", "title": "Kept title"},
        "f9k": {"measurements_per_minute": 30}})");
    const BatchTask task = parse("-import=f10k,path=/r,title=Given", stored);
    ASSERT_TRUE(task.configuration);
    const Json& configuration = *task.configuration;
    const Json& defaults = *default_parameters_of("f10k");
    // ordered_json iterates in insertion order, so this checks the position of the key and not
    // just its presence.
    EXPECT_EQ(configuration.begin().key(), "advanced_settings");
    EXPECT_EQ(configuration["advanced_settings"], stored["advanced_settings"]);
    EXPECT_EQ(configuration["command"], "f10k");
    EXPECT_EQ(configuration["measurements_per_minute"], 60);   // stored for the method
    EXPECT_EQ(configuration["calibration_method"], "Passive");  // stored, not the default
    EXPECT_EQ(configuration["title"], "Given");                 // the option wins
    EXPECT_EQ(configuration["fft_resolution_hz"], defaults["fft_resolution_hz"]);
    // The method comes from the task alone and is recorded under "command"; the stored choice is
    // not carried over.
    EXPECT_FALSE(configuration.contains("import_method"));

    // No stored set, or one without advanced settings or of the wrong kind: the defaults.
    for (const std::optional<Json>& none : {std::optional<Json>(), std::optional<Json>(Json::object()),
                                            std::optional<Json>(Json::array())}) {
        // An array has no sections to look up, and is treated like an absent set instead of
        // refusing the task.
        const BatchTask plain = parse("-import=f5k,path=/r", none);
        ASSERT_TRUE(plain.configuration);
        EXPECT_EQ((*plain.configuration)["advanced_settings"], import_advanced_settings());
        EXPECT_EQ((*plain.configuration)["measurements_per_minute"], (*default_parameters_of("f5k"))["measurements_per_minute"]);
        EXPECT_EQ((*plain.configuration)["qth_name"], "not set");
    }
}

}  // namespace
}  // namespace brellix
