/*
 * Checks how the import dialog fills in, uses and trims the saved import parameters. The model
 * works on the caller's own JSON object: construction completes it with the defaults, the tests
 * then edit it directly as the parameter pages would, and confirming first builds one
 * configuration for the chosen method and then cuts the object down to what differs from the
 * defaults. Reading the object before and after confirming therefore gives different contents. The
 * last test covers the two time zone buttons of the advanced settings.
 */
#include "dialogs/import_dialog_model.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/import_constants.h"
#include "dialogs/import_parameters.h"
#include "platform/json_writer.h"
#include "stations/qth_container.h"
#include "support/temp_dir.h"

namespace brellix::dialogs {
namespace {

struct ImportDialogModelTest : ::testing::Test {
    // Must stay ahead of the locations, because members are built in this order and the
    // container's file path comes from it.
    test::TempDir dir;
    QthContainer locations{dir / "qth.json"};

    void SetUp() override {
        ASSERT_TRUE(locations.add_qth_entry("Home", "123"));
        ASSERT_TRUE(locations.add_qth_entry("Cottage"));
        locations.qth_list()[1]->locator = "JO59";
        ASSERT_TRUE(locations.save_qth_list());
    }
    // 0 is Home and 1 is Cottage, in the order they were added.
    std::string uuid(std::size_t i) const { return locations.qth_list()[i]->uuid_text(); }
};

TEST_F(ImportDialogModelTest, FirstUseCompletesTheSavedParameters) {
    // An empty object stands for a first start with nothing saved.
    Json parameters = Json::object();
    // With an empty location id the first entry, Home, is chosen.
    ImportDialogModel model(parameters, std::string("."), "f10k", locations, "");
    EXPECT_EQ(model.source_text(), ".");
    EXPECT_FALSE(model.source_read_only());
    EXPECT_EQ(model.selected_row(), 0u);
    EXPECT_EQ(model.location().name, "Home");
    for (const auto& [method, defaults] : DefaultParameters().items()) EXPECT_EQ(parameters[method], defaults);
    EXPECT_EQ(parameters["import_method"], "f10k");
    EXPECT_EQ(parameters["advanced_settings"], import_advanced_settings());
    // No zone is chosen yet: the mode holds a boolean until one of the texts "UTC" or "LOCAL"
    // replaces it.
    EXPECT_TRUE(parameters["advanced_settings"]["sdrsharp_filenametime_mode"].is_boolean());
}

TEST_F(ImportDialogModelTest, CompletionKeepsWhatIsThere) {
    // Covers the partly filled cases together: a set with one changed and one unknown key, a
    // method already stored, an advanced setting already made, and a text where a set should be.
    Json parameters = {{"f9k", {{"measurements_per_minute", 100}, {"own", 1}}},
                       {"import_method", "f5k"},
                       {"advanced_settings", {{"sdrsharp_filenametime_mode", "UTC"}}},
                       {"ffm", "not a set"}};
    ImportDialogModel model(parameters, std::string("/rec"), "f9k", locations, uuid(1));
    EXPECT_EQ(parameters["f9k"]["measurements_per_minute"], 100);
    EXPECT_EQ(parameters["f9k"]["own"], 1);
    // The missing key is filled in beside the existing ones, so completion works key by key and
    // not set by set.
    EXPECT_EQ(parameters["f9k"]["contrast_minimum_9k"], 4);
    // A value that is not an object cannot be completed, so the full defaults replace it.
    EXPECT_EQ(parameters["ffm"], *default_parameters_of("ffm"));
    // The stored method survives although the dialog opens on f9k. Confirming is what writes the
    // new choice.
    EXPECT_EQ(parameters["import_method"], "f5k");
    EXPECT_EQ(parameters["advanced_settings"]["sdrsharp_filenametime_mode"], "UTC");
    EXPECT_EQ(model.selected_method(), "f9k");
    EXPECT_EQ(model.selected_row(), 2u);
    EXPECT_EQ(model.location().name, "Cottage");
    EXPECT_EQ(model.location().locator, "JO59");
}

TEST_F(ImportDialogModelTest, UnofferedMethodOrUnknownLocationFallsBackToTheFirst) {
    // f1k does have a stored set, but the dialog does not offer it, so it is treated like an
    // unknown name.
    for (const char* method : {"f1k", "bogus", ""}) {
        Json parameters = Json::object();
        ImportDialogModel model(parameters, std::string("."), method, locations, "no-such-uuid");
        EXPECT_EQ(model.selected_method(), "f10k");
        EXPECT_EQ(model.location().uuid, uuid(0));
    }
}

TEST_F(ImportDialogModelTest, SourceTextsAndBrowserStart) {
    Json parameters = Json::object();
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i) paths.push_back("/rec/part" + std::to_string(i) + ".wav");
    ImportDialogModel model(parameters, paths, "f10k", locations, "");
    // The text gives the number of files and their folder. It is a description and not a path,
    // which is why the field is read-only.
    EXPECT_EQ(model.source_text(), "Selection of 12 recordings from /rec");
    EXPECT_TRUE(model.source_read_only());
    // Answers that no path is a folder, so a single path counts as a file and the browser starts
    // in the part before its last separator.
    const auto never_folder = [](const std::string&) { return false; };
    EXPECT_EQ(model.browser_start_folder(never_folder), "/rec");
    model.set_source(std::string("/data/night/a.wav"));
    EXPECT_FALSE(model.source_read_only());
    EXPECT_EQ(model.browser_start_folder(never_folder), "/data/night");
    model.set_source(std::string("/data/night"));
    EXPECT_EQ(model.browser_start_folder([](const std::string& p) { return p == "/data/night"; }), "/data/night");
    EXPECT_EQ(folder_part("a.wav"), "");
    EXPECT_EQ(folder_part("/a.wav"), "/");
    // Just the last separator and what follows it are cut off. The double one inside stays, since
    // nothing is normalised.
    EXPECT_EQ(folder_part("/x//y/"), "/x//y");
}

TEST_F(ImportDialogModelTest, ConfirmBuildsTheConfigurationThenPrunes) {
    Json parameters = Json::object();
    ImportDialogModel model(parameters, std::string("."), "f10k", locations, uuid(1));
    // The model opened on f10k. The changes below go to f5k, and the configuration must follow the
    // row, not the opening method.
    model.select_row(3);  // f5k
    parameters["f5k"]["title"] = "Night";
    parameters["f5k"]["own_key"] = 7;
    parameters["f5k"]["contrast_maximum_sw"] = 40;
    // JSON numbers compare by value, so a floating 120.0 equals an integer 120. The entry is
    // pruned and f10k ends up empty.
    parameters["f10k"]["measurements_per_minute"] = 120.0;  // equal in value to the default
    // The title and own_key reach the configuration but are gone from the parameters afterwards,
    // so the configuration has to be built before the pruning. The typed path is passed on with
    // its blanks.
    const Json configuration = model.confirm(" /data/typed ");

    // The full set of the method in the set's order, then the six named keys.
    std::vector<std::string> keys;
    for (const auto& [key, value] : configuration.items()) keys.push_back(key);
    // The named keys are appended after the method's set, so their order at the end is fixed.
    const std::vector<std::string> tail(keys.end() - 6, keys.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"advanced_settings", "command", "import_path", "qth_name",
                                              "qth_locator", "qth_uuid"}));
    EXPECT_EQ(keys.front(), "time_interval_ms");
    EXPECT_EQ(configuration["title"], "Night");
    EXPECT_EQ(configuration["own_key"], 7);
    EXPECT_EQ(configuration["fft_resolution_hz"], 100);
    EXPECT_EQ(configuration["command"], "f5k");
    EXPECT_EQ(configuration["import_path"], " /data/typed ");
    EXPECT_EQ(configuration["qth_name"], "Cottage");
    EXPECT_EQ(configuration["qth_locator"], "JO59");
    EXPECT_EQ(configuration["qth_uuid"], uuid(1));
    EXPECT_EQ(configuration["advanced_settings"], import_advanced_settings());

    // Only what differs from the defaults is kept.
    EXPECT_EQ(json_text(parameters["f5k"]), "{\"contrast_maximum_sw\": 40}");
    for (const char* method : {"f10k", "f9k", "fmw", "f1k", "ffm"}) EXPECT_EQ(parameters[method], Json::object());
    EXPECT_EQ(parameters["import_method"], "f5k");
    EXPECT_EQ(parameters["advanced_settings"], import_advanced_settings());
}

// Pruning gathers the kept keys in one pass (erasing them one by one from the
// ordered object was quadratic): what differs from its default stays, in the set's
// own order; unknown keys, keys equal to their default and keys never kept go.
TEST(ImportParameters, PruneKeepsWhatDiffersInTheSetsOrder) {
    const Json& defaults = DefaultParameters()["f10k"];
    std::vector<std::string> default_keys;
    for (const auto& [key, value] : defaults.items()) default_keys.push_back(key);
    Json set = Json::object();
    std::vector<std::string> kept;
    // The default keys backwards, every second one changed, unknown keys between.
    for (auto key = default_keys.rbegin(); key != default_keys.rend(); ++key) {
        const Json& value = defaults[*key];
        // Counted from the last default key: the first visited is changed, the second keeps its
        // default, and so on.
        const bool change = (key - default_keys.rbegin()) % 2 == 0;
        // Filling the set backwards makes its order differ from that of the defaults, so a pruning
        // that walked the defaults would return the keys in the wrong order and fail.
        set[*key] = change ? Json("changed") : value;
        set["unknown_" + *key] = 1;
        const bool never_kept = std::find(DoNotSaveParameterKeys.begin(), DoNotSaveParameterKeys.end(), *key) !=
                                DoNotSaveParameterKeys.end();
        // Mirrors the rule under test. A default that is itself "changed" would not differ, and
        // keys on the do-not-save list are dropped even when changed.
        if (change && value != Json("changed") && !never_kept) kept.push_back(*key);
    }
    // With fewer keys left, the comparison of their order would prove little.
    ASSERT_GE(kept.size(), 3u);
    // The method name and the advanced settings are not method sets; pruning has to leave both as
    // they are.
    Json parameters = {{"f10k", set}, {"import_method", "f10k"}, {"advanced_settings", {{"a", 1}}}};
    prune_import_parameters(parameters);
    std::vector<std::string> keys;
    for (const auto& [key, value] : parameters["f10k"].items()) {
        keys.push_back(key);
        EXPECT_EQ(value, "changed") << key;
    }
    EXPECT_EQ(keys, kept);
    EXPECT_EQ(parameters["import_method"], "f10k");
    EXPECT_EQ(parameters["advanced_settings"], Json({{"a", 1}}));
    // Pruning again changes nothing.
    const Json once = parameters;
    prune_import_parameters(parameters);
    EXPECT_EQ(json_text(parameters), json_text(once));
}

TEST_F(ImportDialogModelTest, AListSourceIsTheImportPath) {
    Json parameters = Json::object();
    const std::vector<std::string> paths = {"/rec/a.wav", "/rec/b.wav"};
    ImportDialogModel model(parameters, paths, "fmw", locations, "");
    // For a list the text of the field is ignored: it is the read-only description, and the paths
    // themselves go into the configuration.
    const Json configuration = model.confirm("Selection of 2 recordings from /rec");
    EXPECT_EQ(configuration["import_path"], Json(paths));
    EXPECT_EQ(configuration["command"], "fmw");
}

TEST_F(ImportDialogModelTest, ALocationPickedIsUsedButNotStored) {
    Json parameters = Json::object();
    ImportDialogModel model(parameters, std::string("."), "f10k", locations, "");
    // Replaces the location for this run. The configuration carries its id, but the saved
    // parameters get no such key.
    model.set_location(*locations.qth_list()[1]);
    EXPECT_EQ(model.confirm(".")["qth_uuid"], uuid(1));
    EXPECT_FALSE(parameters.contains("qth_uuid"));
}

TEST(AdvancedImportSettings, ButtonsFollowTheStoredZone) {
    Json settings = import_advanced_settings();
    // The boolean of the defaults is neither zone, so both buttons start up.
    EXPECT_FALSE(advanced_buttons(settings).local);
    EXPECT_FALSE(advanced_buttons(settings).utc);
    set_sdrsharp_time_mode(settings, sdrsharp_time::UTC);
    EXPECT_TRUE(advanced_buttons(settings).utc);
    // Overwrites the single stored value, so choosing LOCAL releases UTC without a separate step.
    set_sdrsharp_time_mode(settings, sdrsharp_time::LOCAL);
    EXPECT_TRUE(advanced_buttons(settings).local);
    EXPECT_FALSE(advanced_buttons(settings).utc);
    EXPECT_EQ(settings["sdrsharp_filenametime_mode"], "LOCAL");
    // The zone is matched by exact case, and a missing key, as in the line below, reads as no
    // choice.
    EXPECT_FALSE(advanced_buttons(Json{{"sdrsharp_filenametime_mode", "local"}}).local);
    EXPECT_FALSE(advanced_buttons(Json::object()).local);
}

}  // namespace
}  // namespace brellix::dialogs
