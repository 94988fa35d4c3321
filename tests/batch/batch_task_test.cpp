#include "batch/batch_task.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "analysis/import_constants.h"
#include "stations/qth_container.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

using Json = nlohmann::ordered_json;

class BatchTaskParsing : public ::testing::Test {
protected:
    BatchTaskParsing() : locations(folder / "qth.json") {
        EXPECT_TRUE(locations.add_qth_entry("Home"));
        locations.qth_list()[0]->locator = "JO31ab";
    }

    BatchTask parse(const std::string& task, const std::optional<Json>& stored = std::nullopt) {
        return parse_batch_task(task, stored, [this](std::string_view name) {
            return locations.get_entry(std::nullopt, name);
        });
    }

    test::TempDir folder;
    QthContainer locations;
};

struct Accepted {
    const char* task;
    const char* expected;  // JSON object of the entries the options set
};

TEST_F(BatchTaskParsing, AcceptedTasksSetTheirEntries) {
    const Accepted cases[] = {
        {"-IMPORT=FMW,PATH=/Rec/Night", R"({"command": "fmw", "import_path": "/Rec/Night"})"},
        {"-import=f10k,title=Night_scan_at_home,file_suffix=band_a",
         R"({"title": "Night scan at home", "file_suffix": "band a"})"},
        {"-import=f10k,measurements_per_minute=24", R"({"measurements_per_minute": 24})"},
        {"-import=f10k,measurements_per_minute=240", R"({"measurements_per_minute": 240})"},
        {"-import=f10k,measurements_per_minute=0240", R"({"measurements_per_minute": 240})"},
        {"-import=ffm,measurements_per_minute=120", R"({"measurements_per_minute": 120})"},
        {"-import=ffm,measurements_per_minute=600", R"({"measurements_per_minute": 600})"},  // the FM default
        {"-import=f10k,calibration=off:1:2", R"({"calibration_method": "OFF"})"},
        {"-import=f10k,calibration=passive", R"({"calibration_method": "Passive"})"},
        {"-import=f10k,calibration=KNOWN_2:531000:1602000",
         R"({"calibration_method": "Known_2", "calibration_reference1_hz": 531000, "calibration_reference2_hz": 1602000})"},
        {"-import=f10k,calibration=known_1:460000:0.5",
         R"({"calibration_method": "Known_1", "calibration_reference1_hz": 460000, "calibration_sdr_clock_deviation": 0.5})"},
        {"-import=f10k,qth=HOME", R"({"qth_name": "Home", "qth_locator": "JO31ab"})"},
        {"-import=f10k,qth=Nowhere", R"({"qth_name": "not set"})"},
        {"-import=f10k,path=/a,path=/b", R"({"import_path": "/b"})"},
        {"-import=f10k, path=/x", R"({"title": "", "qth_name": "not set"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.task);
        const BatchTask task = parse(c.task);
        ASSERT_TRUE(task.configuration);
        const Json expected = Json::parse(c.expected);
        for (const auto& [key, value] : expected.items()) EXPECT_EQ((*task.configuration)[key], value) << key;
    }
}

TEST_F(BatchTaskParsing, OptionsAreLoggedAsGivenAndUnknownOnesIgnored) {
    const BatchTask task = parse("-import=f10k,path=/Rec,Bogus=1, path=/x,");
    EXPECT_EQ(task.log_lines, (std::vector<std::string>{"    path=/Rec", "    Bogus=1", "     path=/x", "    "}));
    ASSERT_TRUE(task.configuration);
    EXPECT_EQ((*task.configuration)["import_path"], "/Rec");
    EXPECT_FALSE(task.configuration->contains("Bogus"));
    EXPECT_FALSE(task.configuration->contains("qth_locator"));
    EXPECT_FALSE(task.configuration->contains("qth_uuid"));
}

struct Refused {
    const char* task;
    std::vector<std::string> log_lines;
};

TEST_F(BatchTaskParsing, RefusalsStopAtTheFirstProblem) {
    const Refused cases[] = {
        {"import=f10k", {"  Illegal import command, aborting"}},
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
        {"-import=f10k,calibration=SDR_HW", {"    calibration=SDR_HW", "calibration illegal method: sdr_hw"}},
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

TEST_F(BatchTaskParsing, AKnown1DeviationThatIsNoNumberEscapes) {
    const BatchTask task = parse("-import=f10k,path=/r,calibration=known_1:460000:fast,title=x");
    EXPECT_FALSE(task.configuration);
    EXPECT_EQ(task.log_lines, (std::vector<std::string>{"    path=/r", "    calibration=known_1:460000:fast"}));
    EXPECT_THROW(std::rethrow_exception(task.failure), std::invalid_argument);
}

TEST_F(BatchTaskParsing, ConfigurationLayersDefaultsStoredSettingsThenOptions) {
    const Json stored = Json::parse(R"({
        "import_method": "f9k",
        "advanced_settings": {"sdrsharp_filenametime_mode": true},
        "f10k": {"measurements_per_minute": 60, "calibration_method": "Passive", "title": "Kept title"},
        "f9k": {"measurements_per_minute": 30}})");
    const BatchTask task = parse("-import=f10k,path=/r,title=Given", stored);
    ASSERT_TRUE(task.configuration);
    const Json& configuration = *task.configuration;
    const Json& defaults = *default_parameters_of("f10k");
    EXPECT_EQ(configuration.begin().key(), "advanced_settings");
    EXPECT_EQ(configuration["advanced_settings"], stored["advanced_settings"]);
    EXPECT_EQ(configuration["command"], "f10k");
    EXPECT_EQ(configuration["measurements_per_minute"], 60);   // stored for the method
    EXPECT_EQ(configuration["calibration_method"], "Passive");  // stored, not the default
    EXPECT_EQ(configuration["title"], "Given");                 // the option wins
    EXPECT_EQ(configuration["fft_resolution_hz"], defaults["fft_resolution_hz"]);
    EXPECT_FALSE(configuration.contains("import_method"));

    // No stored set, or one without advanced settings or of the wrong kind: the defaults.
    for (const std::optional<Json>& none : {std::optional<Json>(), std::optional<Json>(Json::object()),
                                            std::optional<Json>(Json::array())}) {
        const BatchTask plain = parse("-import=f5k", none);
        ASSERT_TRUE(plain.configuration);
        EXPECT_EQ((*plain.configuration)["advanced_settings"], import_advanced_settings());
        EXPECT_EQ((*plain.configuration)["measurements_per_minute"], (*default_parameters_of("f5k"))["measurements_per_minute"]);
        EXPECT_FALSE(plain.configuration->contains("import_path"));
        EXPECT_EQ((*plain.configuration)["qth_name"], "not set");
    }
}

}  // namespace
}  // namespace brellix
