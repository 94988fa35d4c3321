// One log and its stored object: keys in their order, optional keys only when
// set, the reader's failing keys, and values of unexpected JSON types kept as
// they were.
#include "logbook/log_entry.h"

#include <gtest/gtest.h>

#include "platform/json_reader.h"
#include "platform/json_writer.h"

namespace brellix {
namespace {

using Json = nlohmann::ordered_json;

// Goes through the program's own reader, which accepts NaN and Infinity; the parser of
// nlohmann::json refuses both, and the cases below need them.
Json parse(std::string_view text) { return parse_json_text(text); }

// An ordered_json is iterated in insertion order, so comparing these lists checks the order of the
// keys and not just their presence.
std::vector<std::string> keys_of(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

// Sets just the fields behind the six required keys. The others keep their defaults, so an
// optional key written by mistake shows up in the comparison.
LogEntry minimal_log() {
    LogEntry log;
    log.date = utc_time(2024, 3, 5, 21, 30, 45);
    log.set_frequency_khz_integer(1422);
    log.station = "R Tirana";
    log.itu_country = "ALB";
    log.language = "Albanian";
    log.qth = "Home";
    return log;
}

TEST(LogEntryStoredForm, RequiredKeysOnlyForABareLogAndAllKeysInTheirOrder) {
    LogEntry log = minimal_log();
    const Json bare = create_json_entry(log);
    EXPECT_EQ(keys_of(bare), (std::vector<std::string>{"date", "frequency_khz", "station", "country", "language", "qth"}));
    // Seconds are dropped; a typed whole frequency stays whole.
    EXPECT_EQ(json_text(bare), R"({"date": "2024-03-05 21:30", "frequency_khz": 1422, "station": "R Tirana", )"
                               R"("country": "ALB", "language": "Albanian", "qth": "Home"})");

    // The same frequency set as a double is stored as 1422.0: the stored text depends on how the
    // value was set, not on the value alone.
    log.set_frequency_khz(1422);
    log.frequency_khz_exact = "1422.0042";
    // Set before signal and snr but written after them: the writer fixes the key order, and the
    // order of assignment does not matter.
    log.sinpo = "34443";
    log.signal = "S9";
    log.snr = "18";
    log.details = "ID";
    log.details2 = "mine";
    log.lang_iso639_2 = "alb";
    log.recording = "clip.wav";
    log.phasing = make_phasing(0, 0);
    log.add_upload("MWLIST");
    // Neither id nor fmlist_id appears among the stored keys below, although both are set.
    log.id = 5;
    log.fmlist_id = "77";
    const Json full = create_json_entry(log);
    EXPECT_EQ(keys_of(full), (std::vector<std::string>{"date", "frequency_khz", "station", "country", "language", "qth",
                                                       "frequency_khz_exact", "signal", "snr", "sinpo", "details",
                                                       "details2", "lang_iso639_2", "recording", "phasing", "upload"}));
    EXPECT_EQ(json_text(full["frequency_khz"]), "1422.0");
    // Zeros are values: a phasing of 0 and 0 is written, and the integers are not turned into 0.0.
    EXPECT_EQ(json_text(full["phasing"]), R"({"phase": 0, "balance": 0})");
}

TEST(LogEntryStoredForm, SinpoIsLeftOutOnlyWhenItMeansNoCode) {
    LogEntry log = minimal_log();
    EXPECT_FALSE(create_json_entry(log).contains("sinpo"));
    // An empty text is not the same as no code and is written as it is. A text of another shape,
    // such as 5-4-3, is kept unchanged too.
    log.sinpo = "";
    EXPECT_EQ(create_json_entry(log)["sinpo"], "");
    log.sinpo = "5-4-3";
    EXPECT_EQ(create_json_entry(log)["sinpo"], "5-4-3");
}

TEST(LogEntryStoredForm, ReadingFillsDefaultsAndReadsBackWhatWasWritten) {
    LogEntry log;
    // One log with several special cases: the frequency is a text, the upload list is empty, an id
    // is stored, and sinpo is absent.
    ASSERT_TRUE(read_from_json(log, parse(R"({"date": "2024-03-05 21:30", "frequency_khz": "6070", "station": "A",
        "country": "D", "language": "German", "qth": "Home", "upload": [], "id": 9, "phasing": {"phase": 1.5, "balance": "B"}})")).success);
    // An absent code becomes five dashes in memory. A log in this state is written without the
    // key, so reading and writing does not add one.
    EXPECT_EQ(log.sinpo.text(), "-----");
    EXPECT_TRUE(log.upload.empty());
    EXPECT_EQ(log.frequency_khz, 6070.0);
    // A frequency read from a file counts as a double even when it is whole: 6070 is written back
    // as 6070.0.
    EXPECT_FALSE(log.frequency_khz_is_integer);
    EXPECT_FALSE(log.id.has_value());
    const Json written = create_json_entry(log);
    // An empty list is treated like an absent one and is not written back.
    EXPECT_FALSE(written.contains("upload"));
    // A stored "id" is no identity of this run: it stays a member of the object
    // the log came from and is written back after the known keys.
    EXPECT_EQ(keys_of(written).back(), "id");
    EXPECT_EQ(written["id"], 9);
    EXPECT_EQ(json_text(written["phasing"]), R"({"phase": 1.5, "balance": "B"})");
    EXPECT_EQ(written["frequency_khz"], 6070.0);
}

TEST(LogEntryStoredForm, TheReaderNamesTheStepThatFailed) {
    // Valid values for the remaining keys, so that a case which uses it fails because of the one
    // value it changes.
    const std::string good_tail = R"("station": "A", "country": "D", "language": "L", "qth": "Q")";
    struct Case {
        std::string text;
        std::string failing_key;
    };
    // The date needs the exact form with minutes and a day that exists: seconds, a leading space
    // and 30 February fail. Values that are not objects fail at "date", the first key to be read.
    // A frequency may be a text, but it has to be a finite number. For an upload of the wrong type
    // the result carries a short message in place of the key.
    const Case cases[] = {
        {R"({"date": "2024-03-05 21:30:15", "frequency_khz": 1, )" + good_tail + "}", "date"},
        {R"({"date": " 2024-03-05 21:30", "frequency_khz": 1, )" + good_tail + "}", "date"},
        {R"({"date": "2024-02-30 21:30", "frequency_khz": 1, )" + good_tail + "}", "date"},
        {R"({"date": 5, "frequency_khz": 1, )" + good_tail + "}", "date"},
        {R"({"date": "2024-03-05 21:30", "frequency_khz": null, )" + good_tail + "}", "frequency_khz"},
        {R"({"date": "2024-03-05 21:30", "frequency_khz": "abc", )" + good_tail + "}", "frequency_khz"},
        {R"({"date": "2024-03-05 21:30", "frequency_khz": "inf", )" + good_tail + "}", "frequency_khz"},
        {R"({"date": "2024-03-05 21:30", "frequency_khz": true, )" + good_tail + "}", "frequency_khz"},
        {R"({"date": "2024-03-05 21:30", "frequency_khz": 1, "station": "A", "country": "D", "language": "L"})", "qth"},
        {R"({"date": "2024-03-05 21:30", "frequency_khz": 1, )" + good_tail + R"(, "upload": "MWLIST"})", "upload not an array"},
        {R"({"date": "2024-03-05 21:30", "frequency_khz": 1, )" + good_tail + R"(, "upload": 3})", "upload not an array"},
        {"17", "date"},
        {R"("text")", "date"},
        {"[]", "date"},
        {"null", "date"},
    };
    for (const Case& c : cases) {
        // A new log for each case, so that nothing read in an earlier one remains in it.
        LogEntry log;
        const LogReadResult result = read_from_json(log, parse(c.text));
        EXPECT_FALSE(result.success) << c.text;
        EXPECT_EQ(result.failing_key, c.failing_key) << c.text;
    }
}

// Numbers that no receiver, player or panel can take fail their step: before,
// any JSON number was read, and Set Player cast a phase of 1e300 to an integer.
TEST(LogEntryStoredForm, NumbersBeyondWhatThePlayerTakesFailTheirStep) {
    // Both arguments are inserted as raw JSON, so a case can supply a number, a quoted text, null,
    // an object or NaN.
    const auto log_with = [](const std::string& frequency, const std::string& phasing) {
        return R"({"date": "2024-03-05 21:30", "frequency_khz": )" + frequency +
               R"(, "station": "A", "country": "D", "language": "L", "qth": "Q", "phasing": )" + phasing + "}";
    };
    // The limits are inclusive: frequencies of 10000000 and -10000000, phases of 180 and -180 and
    // a balance of -10 pass, while 10000000.5, 180.5 and 10.01 fail. NaN has cases of its own
    // because a comparison such as x > limit is false for it and would let it pass. A letter as
    // balance has no range to keep, but the phase beside it is still checked.
    const struct {
        std::string frequency;
        std::string phasing;
        const char* failing_key;  // empty: read
    } cases[] = {
        {"1e300", "null", "frequency_khz"},
        {"-1e300", "null", "frequency_khz"},
        {"NaN", "null", "frequency_khz"},
        {"Infinity", "null", "frequency_khz"},
        {"10000000.5", "null", "frequency_khz"},
        {"10000000", "null", ""},
        {"\"-10000000\"", "null", ""},
        {"1020", R"({"phase": 1e300, "balance": 0})", "phasing"},
        {"1020", R"({"phase": -Infinity, "balance": 0})", "phasing"},
        {"1020", R"({"phase": NaN, "balance": "A"})", "phasing"},
        {"1020", R"({"phase": 180.5, "balance": "A"})", "phasing"},
        {"1020", R"({"phase": 0, "balance": -1e300})", "phasing"},
        {"1020", R"({"phase": 0, "balance": NaN})", "phasing"},
        {"1020", R"({"phase": 0, "balance": 10.01})", "phasing"},
        {"1020", R"({"phase": -180, "balance": -10})", ""},
        {"1020", R"({"phase": 180, "balance": "B"})", ""},
        // What is no number stays as it was written, as before.
        {"1020", R"({"phase": "far", "balance": "C"})", ""},
        {"1020", "[1e300]", ""},
    };
    for (const auto& c : cases) {
        const std::string text = log_with(c.frequency, c.phasing);
        LogEntry log;
        const LogReadResult result = read_from_json(log, parse(text));
        // An empty key in the table stands for a log that is read, so one column covers both
        // outcomes.
        EXPECT_EQ(result.success, std::string(c.failing_key).empty()) << text;
        EXPECT_EQ(result.failing_key, c.failing_key) << text;
    }
}

TEST(LogEntryStoredForm, ValuesOfOtherTypesAreKeptAndShownAsText) {
    LogEntry log;
    ASSERT_TRUE(read_from_json(log, parse(R"({"date": "2024-03-05 21:30", "frequency_khz": 1, "station": 42,
        "country": "D", "language": "L", "qth": null, "snr": 12.5, "sinpo": 34443})")).success);
    EXPECT_EQ(log.station.text(), "42");
    EXPECT_EQ(log.qth.text(), "");
    // null has no text to show, but the field still holds a value. Code that asks empty() must not
    // take it for an unset field, and it is written back as null below.
    EXPECT_FALSE(log.qth.empty());
    EXPECT_EQ(log.snr.text(), "12.5");
    const Json written = create_json_entry(log);
    // Only the frequency changes its form, from 1 to 1.0. The number as station, the null and the
    // number as sinpo come back with their JSON types.
    EXPECT_EQ(json_text(written), R"({"date": "2024-03-05 21:30", "frequency_khz": 1.0, "station": 42, "country": "D", )"
                                  R"("language": "L", "qth": null, "snr": 12.5, "sinpo": 34443})");
    // Once edited the field is a text again.
    log.station = "Radio 42";
    EXPECT_EQ(create_json_entry(log)["station"], "Radio 42");
}

// The members the program does not know are read and written through an index of
// their keys (a log of many of them was read and written in quadratic time): they
// keep their order, stay after the known keys, and never replace a known one.
TEST(LogEntryStoredForm, UnknownMembersKeepTheirOrderAndNeverReplaceKnownKeys) {
    std::string text = R"({"zeta": 1, "date": "2024-03-05 21:30", "frequency_khz": 1422, "station": "A", )"
                       R"("country": "D", "language": "L", "alpha": [1, 2], "qth": "Q", "mid": {"x": null})";
    // In the text these three lie among the known keys; the order in which they appear is the one
    // that must be kept.
    std::vector<std::string> expected_unknown = {"zeta", "alpha", "mid"};
    // 7919 and 2000 have no common factor, so (i * 7919) % 2000 meets each number from 0 to 1999
    // once and no key is repeated. The series starts with k0, k1919 and k1838.
    for (int i = 0; i < 2000; ++i) {
        // Keys in an order no sorting gives back.
        const std::string key = "k" + std::to_string((i * 7919) % 2000);
        text += ", \"" + key + "\": " + std::to_string(i);
        expected_unknown.push_back(key);
    }
    text += "}";
    LogEntry log;
    ASSERT_TRUE(read_from_json(log, parse(text)).success);
    // A known key in this list would mean that the reader had stored the same value twice.
    EXPECT_EQ(keys_of(log.other_members), expected_unknown);
    EXPECT_EQ(log.other_members["k0"], 0);
    EXPECT_EQ(log.other_members["alpha"], Json::parse("[1, 2]"));

    const Json written = create_json_entry(log);
    // Known keys move to the front on writing, although "zeta" stood before "date" in the text
    // that was read.
    std::vector<std::string> expected = {"date", "frequency_khz", "station", "country", "language", "qth"};
    expected.insert(expected.end(), expected_unknown.begin(), expected_unknown.end());
    EXPECT_EQ(keys_of(written), expected);
    EXPECT_EQ(written["mid"], Json::parse(R"({"x": null})"));

    // Read back: the same log, the same members in the same order.
    LogEntry again;
    // The first write has reordered the members. A second round must change nothing, or the stored
    // text would differ after each save.
    ASSERT_TRUE(read_from_json(again, written).success);
    EXPECT_EQ(json_text(create_json_entry(again)), json_text(written));

    // An unknown member set by hand under a known name: the program's value stays.
    log.other_members = Json::object();
    // Two known names with an unknown one between them: dropping the known ones must not take
    // "extra" along.
    log.other_members["station"] = "other";
    log.other_members["extra"] = 1;
    log.other_members["qth"] = "elsewhere";
    // station and qth keep their fixed places and the log's own values, and neither key is written
    // a second time at the end.
    const Json mixed = create_json_entry(log);
    EXPECT_EQ(mixed["station"], "A");
    EXPECT_EQ(mixed["qth"], "Q");
    EXPECT_EQ(keys_of(mixed), (std::vector<std::string>{"date", "frequency_khz", "station", "country", "language",
                                                        "qth", "extra"}));
}

TEST(LogEntryStoredForm, UploadMarksAreAddedOnce) {
    LogEntry log = minimal_log();
    log.add_upload("MWLIST");
    log.add_upload("MWLIST");
    // The second call finds the mark present, so publishing a log again does not lengthen the
    // list.
    EXPECT_EQ(json_text(log.upload), R"(["MWLIST"])");
    EXPECT_TRUE(log.uploaded_to("MWLIST"));
}

TEST(LogEntryStoredForm, DefaultTextsOfValues) {
    EXPECT_EQ(json_default_text(Json(12.5)), "12.5");
    EXPECT_EQ(json_default_text(Json(0)), "0");
    // A double keeps its ".0" and so stays distinct from an integer. The text "B" comes without
    // its JSON quotes.
    EXPECT_EQ(json_default_text(Json(1.0)), "1.0");
    EXPECT_EQ(json_default_text(Json("B")), "B");
    LogEntry log;
    log.set_frequency_khz_integer(1422);
    // One number, two texts: 1422 set as an integer has no decimals, and set as a double it has
    // one. Titles and stored logs show the same difference.
    EXPECT_EQ(log.frequency_khz_text(), "1422");
    log.set_frequency_khz(1422);
    EXPECT_EQ(log.frequency_khz_text(), "1422.0");
}

}  // namespace
}  // namespace brellix
