/*
 * Exercises InfoData, the per-data-set state of player positions, bookmarks, offsets, carrier
 * views and phasing, and the JSON sidecar file it is loaded from and saved to. Load remembers the
 * path, drops single unusable elements and throws SidecarError when the file as a whole cannot be
 * used. Save writes to the remembered path, and after a failed load it first moves the unreadable
 * file aside. Many tests compare the saved file as exact text, so member order, spacing and number
 * spelling are part of what is checked. Each file test works in its own temporary folder, and
 * several count the folder's entries to catch leftovers.
 */
#include "model/info_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "model_fixtures.h"
#include "platform/helpers.h"
#include "support/child_process.h"
#include "support/hang_watchdog.h"

namespace brellix {
namespace {

using Json = nlohmann::ordered_json;
using test::TempDir;

// Asking about an analysis registers it: the getter for "analysis_9k" returns nothing useful yet,
// but adds the name to analysis_list and creates its data. Names stay in the order of first use,
// and setting the active analysis registers a name too.
TEST(InfoData, NewObjectAndRegistration) {
    InfoData info;
    EXPECT_FALSE(info.get_active_analysis());
    const auto [frequency, date] = info.get_player_data("analysis_9k");
    EXPECT_TRUE(frequency.is_null());
    EXPECT_FALSE(date);
    EXPECT_EQ(info.analysis_list, (std::vector<std::string>{"analysis_9k"}));
    EXPECT_EQ(info.analysis_dependent_data.count("analysis_9k"), 1u);

    const UtcTime when = utc_time(2024, 3, 5, 21, 7);
    info.set_player_data(1000, when, "analysis_10k");
    EXPECT_EQ(info.analysis_list, (std::vector<std::string>{"analysis_9k", "analysis_10k"}));
    const auto [f, d] = info.get_player_data("analysis_10k");
    EXPECT_EQ(f, 1000);
    // Integer and floating point frequencies lead to different keys and different file text, so
    // the stored number must keep its type.
    EXPECT_TRUE(f.is_number_integer());
    EXPECT_EQ(d, when);

    info.set_active_analysis("analysis_5k");
    EXPECT_EQ(info.get_active_analysis(), "analysis_5k");
    EXPECT_EQ(info.analysis_list.back(), "analysis_5k");
}

// The getters return references into the object. Callers change the lists in place and save picks
// the changes up; a getter returning a copy would lose them silently.
TEST(InfoData, LiveContainersAreShared) {
    InfoData info;
    info.get_bookmark_list("analysis_10k").push_back(999);
    EXPECT_EQ(info.get_bookmark_list("analysis_10k"), Json::array({999}));
    info.get_fsam_offset_list("analysis_10k")[frequency_key(999)] = -12.5;
    EXPECT_EQ(info.get_fsam_offset_list("analysis_10k").dump(), R"({"999":-12.5})");
    info.get_carrierview_datastorage("analysis_10k")["k"] = Json::object();
    EXPECT_EQ(info.get_carrierview_datastorage("analysis_10k").size(), 1u);
}

// A frequency becomes a text key, and its number type shows in it: 1000 and 1000.0 give two
// different keys. Whoever stores and looks up an entry must therefore use the same type. A value
// that is not a number is refused with an exception.
TEST(InfoData, FrequencyKeys) {
    EXPECT_EQ(frequency_key(1000), "1000");
    EXPECT_EQ(frequency_key(1000.0), "1000.0");
    EXPECT_EQ(frequency_key(999.5), "999.5");
    EXPECT_EQ(frequency_key(-5), "-5");
    EXPECT_EQ(frequency_key(1e16), "1e+16");
    EXPECT_THROW(frequency_key("1000"), std::invalid_argument);
}

TEST(InfoData, DefaultPhasing) {
    InfoData info;
    // A frequency without an entry of its own gets the phase and balance of the preference.
    // Balance is either a letter or a number, hence the Json type. An unknown preference behaves
    // like "ANB".
    const struct { const char* preference; Json phase, balance; } cases[] = {
        {"B", 0, "B"}, {"ANB", 180, 0}, {"AB", 0, 0}, {"A", 0, "A"}, {"other", 180, 0},
    };
    for (const auto& c : cases) {
        info.set_phasing_default(c.preference);
        const auto [phase, balance] = info.get_phasing_data(999);
        EXPECT_EQ(phase, c.phase) << c.preference;
        EXPECT_EQ(balance, c.balance) << c.preference;
    }
}

TEST(InfoData, PhasingStore) {
    InfoData info;
    info.set_phasing_default("A");
    info.set_phasing_data(999, 0, "A");
    // Values equal to the current defaults are not stored, which keeps the sidecar free of entries
    // that say nothing new.
    EXPECT_TRUE(info.phasing_data.empty());
    info.set_phasing_data(999, 30, "A");
    EXPECT_EQ(info.phasing_data.dump(), R"({"999":{"phase":30,"balance":"A"}})");
    info.set_phasing_data(999, 0, "A");  // equals the defaults: the stored entry stays
    EXPECT_EQ(info.get_phasing_data(999), std::make_pair(Json(30), Json("A")));
    info.set_phasing_default("B");  // entries keep their values, others follow at once
    EXPECT_EQ(info.get_phasing_data(999), std::make_pair(Json(30), Json("A")));
    EXPECT_EQ(info.get_phasing_data(1000), std::make_pair(Json(0), Json("B")));

    InfoData other;
    // Without a preference set the defaults are phase 0 and balance 0. The entry went in under
    // "999", so asking for 999.0 looks for "999.0" and falls back to them.
    other.set_phasing_data(999, 30, 5);
    EXPECT_EQ(other.get_phasing_data(999.0), std::make_pair(Json(0), Json(0)));  // 999 and 999.0 differ
    // The comparison with the defaults goes by numeric value, so 0.0 counts as 0 and nothing is
    // stored.
    other.set_phasing_data(998, 0.0, 0);  // 0.0 equals 0
    EXPECT_EQ(other.phasing_data.size(), 1u);
    other.set_phasing_data(997, 0, "0");  // a text is never a number
    EXPECT_EQ(other.phasing_data.size(), 2u);
}

TEST(Sidecar, NoFileYetThenSave) {
    TempDir dir;
    InfoData info;
    // A path with no file behind it is a new data set, not an error. Load still has to remember
    // the path, since save takes no argument.
    info.load((dir / "set.bri").string());
    EXPECT_EQ(info.info_file_path, (dir / "set.bri").string());
    info.save();
    // selected_analysis was not set and is left out, while the list and the phasing data are
    // written even when empty.
    EXPECT_EQ(test::read_file(dir / "set.bri"), R"({"analysis_list": [], "phasing_data": {}})");
}

TEST(Sidecar, UnsetValuesAreNotWritten) {
    TempDir dir;
    InfoData info;
    info.load((dir / "set.bri").string());
    // The call is made for its side effect of registering the analysis, so save writes a member
    // for it. Its three containers appear although empty; the player's frequency and date, being
    // unset, do not.
    info.get_bookmark_list("analysis_9k");
    info.save();
    EXPECT_EQ(test::read_file(dir / "set.bri"),
              R"({"analysis_list": ["analysis_9k"], "phasing_data": {}, )"
              R"("analysis_9k": {"bookmark_list": [], "fsam_offset_list": {}, "carrierview_datastorage": {}}})");
}

TEST(Sidecar, PlayerPositionRoundTrip) {
    TempDir dir;
    const auto path = (dir / "set.bri").string();
    // Both passes use the same file, so the second one loads the position of the first and
    // replaces it. The integer must come back as an integer and 1000.0 as a floating point number,
    // or its key would change from "1000.0" to "1000".
    for (const Json& frequency : {Json(1000), Json(1000.0)}) {
        InfoData info;
        info.load(path);
        info.set_player_data(frequency, utc_time(2024, 3, 5, 21, 7), "analysis_10k");
        info.save();
        EXPECT_NE(test::read_file(path).find(R"("player_frequency": )" + json_text(frequency) +
                                              R"(, "player_date": "2024-03-05 21:07:00.000000")"),
                  std::string::npos);
        InfoData back;
        back.load(path);
        const auto [f, d] = back.get_player_data("analysis_10k");
        EXPECT_EQ(f.is_number_integer(), frequency.is_number_integer());
        EXPECT_EQ(frequency_key(f), frequency_key(frequency));
        EXPECT_EQ(d, utc_time(2024, 3, 5, 21, 7));
    }
}

TEST(Sidecar, GoldenFileRoundTripsByteForByte) {
    TempDir dir;
    const std::string golden = test::read_file(test::model_fixture("golden.bri"));
    ASSERT_FALSE(golden.empty());
    test::write_file(dir / "set.bri", golden);
    InfoData info;
    info.load((dir / "set.bri").string());
    EXPECT_EQ(info.get_active_analysis(), "analysis_10k");
    // Const references keep operator[] from inserting a member when a key is absent, which would
    // alter what save writes below.
    const Json& storage = info.get_carrierview_datastorage("analysis_10k");
    const Json& entry = storage["cv_999_20240305"];
    // The title is compared as raw UTF-8 bytes of two, three and four per character, so text
    // outside ASCII must pass through without change.
    EXPECT_EQ(entry["title"], "R\xc3\xa9union \xe2\x80\x93 Saint-Denis \xf0\x9f\x93\xbb");
    const CarrierViewDates dates = carrier_view_dates(entry);
    EXPECT_EQ(dates.date_list.at(1), string_to_date("2024-03-05 21:00:10.5"));
    EXPECT_EQ(dates.time_end, string_to_date("2024-03-05 21:10:00.0"));
    // Both key spellings occur in the file: 1000.0 finds "1000.0" and 1602 finds "1602".
    EXPECT_EQ(info.get_phasing_data(1000.0), std::make_pair(Json(12.5), Json(0.25)));
    EXPECT_EQ(info.get_phasing_data(1602), std::make_pair(Json(-45), Json("B")));
    EXPECT_EQ(info.get_fsam_offset_list("analysis_10k")["1000.0"], 3);

    info.save();
    EXPECT_EQ(test::read_file(dir / "set.bri"), golden);
    // A second save from the same object shows that saving does not change the state it writes
    // from, for example by converting dates twice.
    info.save();
    EXPECT_EQ(test::read_file(dir / "set.bri"), golden);
    EXPECT_EQ(info.analysis_list, (std::vector<std::string>{"analysis_9k", "analysis_10k"}));  // unchanged by save
}

TEST(Sidecar, CarrierViewDatesAreNormalisedAndChecked) {
    TempDir dir;
    const auto path = dir / "set.bri";
    // Dates are read leniently and written in one form: "2024-3-5 1:2:3.5" comes back padded and
    // with six decimals. The members keep their order, time_end first, and the unknown member "x"
    // is kept.
    test::write_file(path, R"({"analysis_list": ["analysis_10k"], "phasing_data": {}, "analysis_10k": {)"
                           R"("carrierview_datastorage": {"k": {"time_end": "2024-3-5 1:2:3.5", )"
                           R"("date_list": ["2024-03-05 01:02:03.25"], "time_begin": "2024-03-05 01:02:03.0", "x": 1}}}})");
    InfoData info;
    info.load(path.string());
    info.save();
    EXPECT_EQ(test::read_file(path),
              R"({"analysis_list": ["analysis_10k"], "phasing_data": {}, "analysis_10k": {"bookmark_list": [], )"
              R"("fsam_offset_list": {}, "carrierview_datastorage": {"k": {"time_end": "2024-03-05 01:02:03.500000", )"
              R"("date_list": ["2024-03-05 01:02:03.250000"], "time_begin": "2024-03-05 01:02:03.000000", "x": 1}}}})");
    // Each of the three date members is required, so the loop removes one at a time from a
    // complete entry.
    for (const char* missing : {"date_list", "time_begin", "time_end"}) {
        Json entry = {{"date_list", Json::array()}, {"time_begin", "2024-03-05 01:02:03.0"}, {"time_end", "2024-03-05 01:02:03.0"}};
        entry.erase(missing);
        EXPECT_THROW(carrier_view_dates(entry), SidecarError) << missing;
    }
}

TEST(Sidecar, ABadCarrierViewEntryIsDroppedNeverWrittenBack) {
    TempDir dir;
    const auto path = dir / "set.bri";
    const std::string good = R"("date_list": [], "time_begin": "2024-03-05 01:02:03.000000", "time_end": "2024-03-05 01:02:03.000000")";
    // Four ways to be unusable: not an object, a date that cannot be parsed, no time_end, and no
    // date_list.
    const char* bad[] = {R"("bad": 7)",
                         R"("bad": {"date_list": ["5 March"], "time_begin": "2024-03-05 01:02:03.0", "time_end": "2024-03-05 01:02:03.0"})",
                         R"("bad": {"date_list": [], "time_begin": "2024-03-05 01:02:03.0"})",
                         R"("bad": {"time_begin": "2024-03-05 01:02:03.0", "time_end": "2024-03-05 01:02:03.0"})"};
    for (const char* entry : bad) {
        test::write_file(path, R"({"analysis_list": ["analysis_10k"], "phasing_data": {}, "analysis_10k": {)"
                               R"("carrierview_datastorage": {"good": {)" + good + "}, " + entry + "}}}");
        InfoData info;
        ASSERT_NO_THROW(info.load(path.string())) << entry;
        // A dropped entry does not make the load a failed one. Otherwise the next save would set
        // the whole file aside and a second file would appear in the folder.
        EXPECT_FALSE(info.load_failed());
        EXPECT_EQ(info.get_carrierview_datastorage("analysis_10k").size(), 1u) << entry;
        // Put back in place by a caller: still never saved.
        info.get_carrierview_datastorage("analysis_10k")["again"] = 7;
        info.save();
        EXPECT_EQ(test::read_file(path),
                  R"({"analysis_list": ["analysis_10k"], "phasing_data": {}, "analysis_10k": {"bookmark_list": [], )"
                  R"("fsam_offset_list": {}, "carrierview_datastorage": {"good": {)" + good + "}}}}");
        EXPECT_FALSE(info.unreadable_copy_path());
    }
    // Counts the entries of the folder: the sidecar alone, with no temporary file and no copy set
    // aside.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST(Sidecar, JunkInBookmarksPhasingAndOffsetsIsDroppedNeverWrittenBack) {
    TempDir dir;
    const auto path = dir / "set.bri";
    // An element is judged by itself, and its neighbours survive. In the phasing data the key must
    // be a number, the value an object, and phase and balance valid if present, so the empty
    // object under "960" stays. The phase limit includes both ends: -180 and 180.0 stay, 181 and
    // -180.5 go. NaN is not standard JSON, yet it must cost one bookmark and not the whole file.
    test::write_file(path, R"({"analysis_list": ["analysis_10k"], )"
                           R"("phasing_data": {"1000": {"phase": 90, "balance": "A"}, "zz": {"phase": 0}, "990": "zz", )"
                           R"("980": {"phase": "x"}, "970": {"balance": "C"}, "960": {}, )"
                           // Beyond the ±180° the player's phase can take.
                           R"("950": {"phase": 1e300, "balance": "A"}, "940": {"phase": 181}, "930": {"phase": -180.5}, )"
                           R"("920": {"phase": -180, "balance": 0.5}, "910": {"phase": 180.0}}, )"
                           R"("analysis_10k": {"bookmark_list": [1000, "x", {}, null, 999.5, NaN], )"
                           R"("fsam_offset_list": {"1000": 12.5, "990": "zz", "x": 1, "980": [1]}}})");
    InfoData info;
    ASSERT_NO_THROW(info.load(path.string()));
    EXPECT_FALSE(info.load_failed());
    EXPECT_EQ(info.get_bookmark_list("analysis_10k"), Json::parse("[1000, 999.5]"));
    EXPECT_EQ(info.get_fsam_offset_list("analysis_10k"), Json::parse(R"({"1000": 12.5})"));
    const std::string kept =
        R"({"1000": {"phase": 90, "balance": "A"}, "960": {}, "920": {"phase": -180, "balance": 0.5}, "910": {"phase": 180.0}})";
    // Json compares 180 and 180.0 as equal; the text comparison after the save is what shows that
    // the spelling was kept.
    EXPECT_EQ(info.phasing_data, Json::parse(kept));
    info.save();
    EXPECT_EQ(test::read_file(path),
              R"({"analysis_list": ["analysis_10k"], "phasing_data": )" + kept + R"(, )"
              R"("analysis_10k": {"bookmark_list": [1000, 999.5], "fsam_offset_list": {"1000": 12.5}, )"
              R"("carrierview_datastorage": {}}})");
}

// Numbers beyond what a data file's channels, the player's balance and a carrier
// offset within its channel reach are dropped like junk, each with a note: before,
// they were read, and the player and the panels cast them to integers.
TEST(Sidecar, NumbersBeyondTheirRangeAreDroppedWithANote) {
    TempDir dir;
    const auto path = dir / "set.bri";
    // The limits themselves are allowed: frequencies reach 10000000 either way, so the bookmark
    // -10000000 stays and 10000000.5 goes, and offsets reach 5000, so 5000 stays and -5000.5 goes.
    // Keys obey the frequency limit too, which removes the offset under "1e300" although its value
    // 1 is fine.
    test::write_file(path, R"({"analysis_list": ["analysis_10k", "analysis_9k"], )"
                           R"("phasing_data": {"1000": {"phase": 0, "balance": 1e300}, "990": {"balance": -Infinity}, )"
                           R"("980": {"phase": 10, "balance": -10}, "1e300": {"phase": 0}, "-1e300": {"phase": 0}, )"
                           R"("Infinity": {"phase": 0}, "10000000": {"phase": 1}}, )"
                           R"("analysis_10k": {"player_frequency": 1e300, )"
                           R"("bookmark_list": [1e300, -1e300, Infinity, -10000000, 10000000.5], )"
                           R"("fsam_offset_list": {"1000": 1e300, "990": NaN, "980": -Infinity, "970": 5000, "960": -5000.5, )"
                           R"("1e300": 1}}, "analysis_9k": {"player_frequency": NaN}})");
    InfoData info;
    ASSERT_NO_THROW(info.load(path.string()));
    EXPECT_EQ(info.phasing_data,
              Json::parse(R"({"980": {"phase": 10, "balance": -10}, "10000000": {"phase": 1}})"));
    EXPECT_EQ(info.get_bookmark_list("analysis_10k"), Json::parse("[-10000000]"));
    EXPECT_EQ(info.get_fsam_offset_list("analysis_10k"), Json::parse(R"({"970": 5000})"));
    EXPECT_TRUE(info.get_player_data("analysis_10k").first.is_null());
    EXPECT_TRUE(info.get_player_data("analysis_9k").first.is_null());
    // There is one note per list with a count, not one per element. Five phasing entries go: two
    // for their balance ("1000", "990") and three for their keys. The order of the notes is the
    // order in which load handles the members, with bookmarks before the player frequency although
    // the file has them the other way round.
    EXPECT_EQ(info.load_notes(),
              (std::vector<std::string>{"InfoData: 5 unusable element(s) of phasing_data dropped",
                                        "InfoData: 4 unusable element(s) of bookmark_list dropped",
                                        "InfoData: player_frequency of analysis_10k dropped: no channel of a data file",
                                        "InfoData: 5 unusable element(s) of fsam_offset_list dropped",
                                        "InfoData: player_frequency of analysis_9k dropped: no channel of a data file"}));
}

// A name in analysis_list that no analysis has, or a name listed twice, is dropped
// with a note like the other junk: kept, it was written back with a member of its
// own by every save, and a sidecar of many such names grew with each save.
TEST(Sidecar, AnalysisNamesThatNoAnalysisHasAreDroppedWithANote) {
    TempDir dir;
    const auto path = dir / "set.bri";
    // Of six names two stay. The four dropped are "junk", the second "analysis_10k",
    // "phasing_data", which is a member of the file but no analysis, and "x". The first mention of
    // a repeated name keeps its place in the list.
    test::write_file(path, R"({"selected_analysis": "analysis_9k", )"
                           R"("analysis_list": ["analysis_10k", "junk", "analysis_9k", "analysis_10k", "phasing_data", "x"], )"
                           R"("phasing_data": {}, "analysis_10k": {"bookmark_list": [1000, "x"]}, "junk": {"bookmark_list": [1]}, )"
                           R"("analysis_9k": {"player_frequency": 999}})");
    InfoData info;
    ASSERT_NO_THROW(info.load(path.string()));  // "x" has no member: no matter, it is dropped
    EXPECT_FALSE(info.load_failed());
    EXPECT_EQ(info.analysis_list, (std::vector<std::string>{"analysis_10k", "analysis_9k"}));
    EXPECT_EQ(info.load_notes(), (std::vector<std::string>{"InfoData: 4 unusable element(s) of analysis_list dropped",
                                                          "InfoData: 1 unusable element(s) of bookmark_list dropped"}));
    EXPECT_EQ(info.get_bookmark_list("analysis_10k"), Json::array({1000}));
    EXPECT_EQ(info.get_player_data("analysis_9k").first, 999);
    info.save();
    const std::string saved = test::read_file(path);
    // The member "junk" disappears together with its name, since members are written for the
    // listed analyses.
    EXPECT_EQ(saved, R"({"selected_analysis": "analysis_9k", "analysis_list": ["analysis_10k", "analysis_9k"], )"
                     R"("phasing_data": {}, "analysis_10k": {"bookmark_list": [1000], "fsam_offset_list": {}, )"
                     R"("carrierview_datastorage": {}}, "analysis_9k": {"player_frequency": 999, "bookmark_list": [], )"
                     R"("fsam_offset_list": {}, "carrierview_datastorage": {}}})");
    // Load and save again: nothing more to drop, and the file stays as it is.
    InfoData again;
    again.load(path.string());
    EXPECT_TRUE(again.load_notes().empty());
    again.save();
    EXPECT_EQ(test::read_file(path), saved);

    // Every name of an analysis counts, the legacy one too.
    test::write_file(path, R"({"analysis_list": ["analysis_10k_lowres", "analysis_fm", "analysis_5k", "analysis_1k"], )"
                           R"("analysis_10k_lowres": {}, "analysis_fm": {}, "analysis_5k": {}, "analysis_1k": {}})");
    InfoData all;
    all.load(path.string());
    EXPECT_EQ(all.analysis_list.size(), 4u);
    EXPECT_TRUE(all.load_notes().empty());
}

TEST(Sidecar, AKilledSaveLeavesACompleteFileAndTheNextSaveClearsItsTemporary) {
    TempDir dir;
    const auto path = dir / "set.bri";
    // Two states of some size, so that kills land inside saves too.
    InfoData states[2];
    std::string texts[2];
    for (int i = 0; i < 2; ++i) {
        // Setting the path directly is enough for save; a load beforehand is not needed.
        states[i].info_file_path = path.string();
        Json& bookmarks = states[i].get_bookmark_list("analysis_10k");
        // The two states differ by a shift of one, 500 to 40499 against 501 to 40500, so their
        // texts differ and a mix of both would match neither.
        for (int k = 0; k < 40000; ++k) bookmarks.push_back(500 + i + k);
        states[i].save();
        texts[i] = test::read_file(path);
    }
    // A fixed seed starts the generator from the same state in each run.
    std::mt19937 random(4321);
    long saves = 0;
    for (int round = 0; round < 30; ++round) {
        // The last round runs long enough for whole saves, however busy the machine.
        const long delay = round == 29 ? 1000000 : std::uniform_int_distribution<long>(0, 20000)(random);
        saves += test::run_forked_until_killed([&] { states[round % 2].save(); }, delay);
        const std::string now = test::read_file(path);
        // A plain comparison inside ASSERT_TRUE keeps a failure from printing texts of this size;
        // the message gives the byte count instead. Whichever moment the kill hits, the file must
        // hold one of the two complete texts.
        ASSERT_TRUE(now == texts[0] || now == texts[1]) << "round " << round << ": " << now.size() << " bytes";
        InfoData loaded;
        ASSERT_NO_THROW(loaded.load(path.string()));
        // The next save removes what the killed one left.
        states[0].save();
        ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1)
            << "round " << round;
    }
    // Guards against a run in which no save finished, where the checks above would prove little.
    EXPECT_GT(saves, 0);
}

TEST(Sidecar, FailedLoadKeepsWhatWasTaken) {
    TempDir dir;
    const auto path = dir / "set.bri";
    // "analysis_9k" is a real analysis and is listed, but has no member of its own, and that makes
    // the load fail. A name that belongs to no analysis is dropped before its member matters.
    test::write_file(path, R"({"selected_analysis": "analysis_9k", "analysis_list": ["analysis_10k", "analysis_9k"], )"
                           R"("phasing_data": {"999": {"phase": 30, "balance": "A"}}, "analysis_10k": {"bookmark_list": [999]}})");
    InfoData info;
    EXPECT_THROW(info.load(path.string()), SidecarError);
    EXPECT_TRUE(info.load_failed());
    // What was read before the failure stays in the object, so the selection, the names, the
    // phasing data and the bookmarks of the first analysis are still usable.
    EXPECT_EQ(info.get_active_analysis(), "analysis_9k");
    EXPECT_EQ(info.analysis_list, (std::vector<std::string>{"analysis_10k", "analysis_9k"}));
    EXPECT_EQ(info.phasing_data.size(), 1u);
    EXPECT_EQ(info.get_bookmark_list("analysis_10k"), Json::array({999}));
}

// analysis_list decides what is read. A member for an analysis that is not in the list is ignored
// by load and is therefore gone from the file after the next save.
TEST(Sidecar, MembersNotListedAreDropped) {
    TempDir dir;
    const auto path = dir / "set.bri";
    test::write_file(path, R"({"analysis_list": [], "phasing_data": {}, "analysis_5k": {"bookmark_list": [1]}})");
    InfoData info;
    info.load(path.string());
    EXPECT_TRUE(info.analysis_list.empty());
    info.save();
    EXPECT_EQ(test::read_file(path), R"({"analysis_list": [], "phasing_data": {}})");
}

TEST(Sidecar, UnreadableSidecarIsKeptAsideNotOverwritten) {
    TempDir dir;
    const auto path = dir / "set.bri";
    // The first two are not valid JSON and the third is valid but not an object. The fourth is an
    // object whose player_date has no fraction of a second. Its lack of phasing_data is not the
    // cause, since a file without that member loads.
    const char* broken[] = {"{\"analysis_list\": [", "not json", "[1, 2]",
                            R"({"analysis_list": ["analysis_10k"], "analysis_10k": {"player_date": "2024-03-05 21:07:00"}})"};
    for (const char* text : broken) {
        // Each text starts with an empty folder, so the count of two at the end means exactly the
        // new sidecar and one copy.
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        test::write_file(path, text);
        InfoData info;
        EXPECT_THROW(info.load(path.string()), SidecarError) << text;
        // The bookmark makes the new file recognisable, so the check below can tell it from the
        // text that was set aside.
        info.get_bookmark_list("analysis_10k").push_back(1000);
        info.save();
        ASSERT_TRUE(info.unreadable_copy_path()) << text;
        // The copy must hold the original text unchanged, so that its contents can still be
        // recovered by hand.
        EXPECT_EQ(test::read_file(*info.unreadable_copy_path()), text);
        EXPECT_NE(test::read_file(path).find("[1000]"), std::string::npos) << text;
        info.save();  // once kept aside, later saves simply replace the new file
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 2);
    }
}

std::string repeated(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

// A name near the folder's limit (255 bytes here), where "<name>.unreadable" is
// too long: the copy's name is cut short before ".bri", between characters.
// Before, the search for a free name took "too long" for "taken" and never ended.
TEST(Sidecar, AnUnreadableSidecarWithALongNameIsSetAsideUnderAShorterName) {
    const test::HangWatchdog watchdog("setting a sidecar with a long name aside");
    TempDir dir;
    const std::string e_acute = "\xc3\xa9";
    // The name has 1 + 2 * 121 + 4 = 247 bytes, and ".unreadable" adds 11, giving 258.
    const auto path = dir / ("x" + repeated(e_acute, 121) + ".bri");  // 247 bytes
    // With ".bri" and ".unreadable" 240 bytes are left for the stem. The "x" and 119 two-byte
    // characters take 239, and one more would make 241. For ".unreadable.1" 238 are left, so 118
    // characters (237 bytes) fit. Cutting by bytes alone would split a character.
    const std::pair<std::string, std::string> copies[] = {{".unreadable", "x" + repeated(e_acute, 119)},
                                                          {".unreadable.1", "x" + repeated(e_acute, 118)}};
    // The first pass leaves its copy in the folder, so the second finds that name taken and has to
    // move on to ".unreadable.1".
    for (const auto& [suffix, kept_stem] : copies) {
        SCOPED_TRACE(suffix);
        test::write_file(path, "{\"analysis_list\": [");
        InfoData info;
        EXPECT_THROW(info.load(path.string()), SidecarError);
        const auto aside = info.set_unreadable_file_aside();
        ASSERT_TRUE(aside);
        EXPECT_EQ(*aside, (dir / (kept_stem + ".bri" + suffix)).string());
        EXPECT_EQ(test::read_file(*aside), "{\"analysis_list\": [");
        // With the broken file out of the way, save writes a fresh sidecar under the original long
        // name.
        info.save();
        EXPECT_EQ(test::read_file(path), R"({"analysis_list": [], "phasing_data": {}})");
    }
}

// With every name it could be set aside under taken, an unreadable sidecar stays
// where it is, as it is, and no save writes over it.
TEST(Sidecar, AnUnreadableSidecarWithNoFreeNameLeftIsNeverWrittenOver) {
    TempDir dir;
    const auto path = dir / "set.bri";
    test::write_file(path.string() + ".unreadable", "");
    // Together with the plain ".unreadable" this takes 1000 names, the last one ending in ".999".
    for (int n = 1; n < 1000; ++n) test::write_file(path.string() + ".unreadable." + std::to_string(n), "");
    test::write_file(path, "not json");
    InfoData info;
    EXPECT_THROW(info.load(path.string()), SidecarError);
    // A try block is used because the message is compared too; ADD_FAILURE reports the case in
    // which nothing is thrown.
    try {
        info.set_unreadable_file_aside();
        ADD_FAILURE() << "set aside";
    } catch (const SidecarError& error) {
        EXPECT_EQ(std::string(error.what()), "the unreadable sidecar " + path.string() +
                                                 " could not be kept aside: no free name is left for it (.unreadable "
                                                 "to .unreadable.999 are taken)");
    }
    // Save has to set the file aside before it writes, so it fails for the same reason and leaves
    // the sidecar untouched. The search must also not go on to ".1000".
    EXPECT_THROW(info.save(), SidecarError);
    EXPECT_EQ(test::read_file(path), "not json");
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".unreadable.1000"));
}

// A sidecar larger than any real one is refused unread (no memory taken), with
// the reason; the next save keeps it aside like any unreadable sidecar.
TEST(Sidecar, AFileLargerThanAnySidecarIsRefusedUnread) {
    TempDir dir;
    const auto path = dir / "set.bri";
    test::write_file(path, R"({"analysis_list": []})");
    // Growing the file fills it with zero bytes, and one byte over the limit is enough to be
    // refused. The JSON at its start would be an acceptable sidecar, so the size is what decides.
    std::filesystem::resize_file(path, kMaxSidecarBytes + 1);
    InfoData info;
    try {
        info.load(path.string());
        ADD_FAILURE() << "loaded";
    } catch (const SidecarError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot read the sidecar: cannot read " + path.string() + " (over 1024 MiB): File too large");
    }
    EXPECT_TRUE(info.load_failed());
    info.save();
    ASSERT_TRUE(info.unreadable_copy_path());
    // The full size shows that the copy was kept whole, although the file was too large to be
    // read.
    EXPECT_EQ(std::filesystem::file_size(*info.unreadable_copy_path()), kMaxSidecarBytes + 1);
}

TEST(Sidecar, ByteOrderMarkIsAccepted) {
    TempDir dir;
    const auto path = dir / "set.bri";
    // The three bytes in front are the UTF-8 byte order mark, which some editors add. It has to be
    // skipped before parsing, as it is not part of the JSON text.
    test::write_file(path, "\xEF\xBB\xBF{\"selected_analysis\": \"analysis_9k\", \"analysis_list\": []}");
    InfoData info;
    info.load(path.string());
    EXPECT_EQ(info.get_active_analysis(), "analysis_9k");
}

TEST(Sidecar, SaveFailureIsReported) {
    TempDir dir;
    InfoData info;
    // The folder "missing" does not exist. Load takes this as a sidecar that is not there yet, and
    // the problem shows up in save, which does not create the folder.
    info.load((dir / "missing" / "set.bri").string());
    info.get_bookmark_list("analysis_10k").push_back(1);
    EXPECT_THROW(info.save(), SidecarError);
    // A failed save leaves the data in memory as it was, so a caller can try again.
    EXPECT_EQ(info.get_bookmark_list("analysis_10k"), Json::array({1}));
    // Without a load or a path set there is nowhere to write, and save reports that in the same
    // way.
    InfoData no_path;
    EXPECT_THROW(no_path.save(), SidecarError);
}

}  // namespace
}  // namespace brellix
