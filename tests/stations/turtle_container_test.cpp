/*
 * Exercises the reader of the fixed-column station list, from raw bytes to rows grouped by
 * channel. Some tests load the shared fixture file, others build single rows with a helper that
 * puts each text at its column. Parsing is all or nothing: a wrong header or one bad line leaves
 * the store without rows. The checks also pin how missing values are told apart from zeros, how
 * rows of a channel are sorted, and which line ends count.
 */
#include "stations/turtle_container.h"

#include <gtest/gtest.h>

#include <set>

#include "stations/country_container.h"
#include "stations/table_file.h"
#include "support/station_list_fixture.h"
#include "support/temp_dir.h"

namespace brellix::stations {
namespace {

// A std::string, so that the tests can join it to literals and rows with + and alter single bytes
// in copies.
const std::string kHeader(kTurtleHeader);

std::string fixture_bytes() { return test::read_file(test::station_list_fixture()); }

// A row with its fields placed at their columns.
std::string row(const std::string& khz, const std::string& itu, const std::string& names,
                const std::string& exact = "", const std::string& day = "", const std::string& night = "",
                const std::string& schedule = "", const std::string& remarks = "", const std::string& id = "") {
    // The blank line is as long as the last column needs: the ID starts at 347 and eight
    // characters end at 355. Each put overwrites as many blanks as its text has characters, so the
    // later columns stay where they are. A text wider than its field would run into the next one:
    // the exact frequency, for example, has the ten places from 56 to 65.
    std::string line(355, ' ');
    const auto put = [&](std::size_t first, const std::string& text) { line.replace(first, text.size(), text); };
    put(0, "MW");
    put(3, khz);
    put(10, itu);
    put(15, names);
    put(56, exact);
    put(66, day);
    put(73, night);
    put(100, schedule);
    put(126, remarks);
    put(347, id);
    return line;
}

// The size check doesn't stop the test, because a gtest ASSERT can't be used in a function that
// returns a value. Callers must assert that the parse succeeded first, as front() on an empty list
// is undefined. The reference points into the store.
const TurtleDataset& only_row(const TurtleContainer& store) {
    EXPECT_EQ(store.turtle_list().size(), 1u);
    return store.turtle_list().front();
}

TEST(StationList, FixtureRowsFields) {
    TurtleContainer store;
    ASSERT_TRUE(store.load(test::station_list_fixture()));
    // The row count and the indexes below are tied to the fixture's content. A row inserted near
    // its top shifts all the expectations after it.
    EXPECT_EQ(store.turtle_list().size(), 51u);

    const auto& radio_nord = store.turtle_list()[0];
    EXPECT_EQ(radio_nord.frequency_norm, 531);
    EXPECT_EQ(radio_nord.country_itu, "D");
    EXPECT_EQ(radio_nord.station, "Radio Nord");
    EXPECT_EQ(radio_nord.location, "Burg");
    EXPECT_EQ(radio_nord.area, "Sachsen-Anhalt");
    EXPECT_EQ(radio_nord.frequency_exact, 531.0);
    // Precision is the number of decimals written in the exact frequency: none for this row, three
    // for "530.995" further down.
    EXPECT_EQ(radio_nord.frequency_precision, 0);
    EXPECT_EQ(radio_nord.power_kw_day, 100.0);
    EXPECT_EQ(radio_nord.power_kw_night, 10.0);
    EXPECT_EQ(radio_nord.time_on, "0000");
    EXPECT_EQ(radio_nord.time_on_minutes, 0);
    // 1439 is 23 * 60 + 59, the last minute of the day.
    EXPECT_EQ(radio_nord.time_off_minutes, 1439);
    EXPECT_EQ(radio_nord.fmlist_id, "10000001");
    EXPECT_TRUE(radio_nord.callsign.empty());

    // Latin-1 letters arrive as the same characters.
    const auto& faroe = store.turtle_list()[2];
    EXPECT_EQ(faroe.station, "\u00datvarp F\u00f8roya");
    EXPECT_EQ(faroe.location, "T\u00f3rshavn");
    EXPECT_EQ(faroe.power_kw_day, 0.5);
    EXPECT_EQ(faroe.info, "Relay");
    EXPECT_TRUE(faroe.star);

    const auto& relay = store.turtle_list()[1];
    // The bracketed range keeps its brackets and is cut out of the remarks, so info holds just
    // "Relay". The star is likewise taken out and kept as a flag.
    EXPECT_EQ(relay.frequency_range_str, "[530-540]");
    EXPECT_EQ(relay.info, "Relay");
    EXPECT_TRUE(relay.star);
    EXPECT_EQ(relay.frequency_exact_str, "530.995");
    EXPECT_EQ(relay.frequency_precision, 3);

    const auto& lone_star = store.turtle_list()[3];
    EXPECT_EQ(lone_star.power_kw_day, 10.0);  // "1e1"
    // Remarks made up of the star alone leave an empty info text, not "*".
    EXPECT_EQ(lone_star.info, "");
    EXPECT_TRUE(lone_star.star);
    EXPECT_EQ(lone_star.time_on_minutes, 1320);
    // The end lies below the start here: 1320 is 22:00 and 359 is 5:59. A schedule across midnight
    // is stored as it is, so code that tests a time against it has to handle the wrap.
    EXPECT_EQ(lone_star.time_off_minutes, 359);

    const auto& no_exact = store.turtle_list()[4];
    // Without an exact frequency the text falls back to the channel while the number stays 0.0. A
    // 0.0 therefore means "not given", and the text is the one to display.
    EXPECT_EQ(no_exact.frequency_exact_str, "531");
    EXPECT_EQ(no_exact.frequency_exact, 0.0);
    // The end is stored as the last minute before the written time: 0000 gives 0 * 60 - 1 = -1. It
    // is not wrapped round to 1439.
    EXPECT_EQ(no_exact.time_off_minutes, -1);  // 1200-0000
    EXPECT_EQ(no_exact.station, "Radio Espa\u00f1a");

    const auto& short_schedule = store.turtle_list()[5];
    EXPECT_EQ(short_schedule.time_on, "0000");
    // An end of two digits is kept as text, but it yields minute 0, neither 24 hours nor -1.
    EXPECT_EQ(short_schedule.time_off, "24");
    EXPECT_EQ(short_schedule.time_on_minutes, 0);
    EXPECT_EQ(short_schedule.time_off_minutes, 0);

    // A row that ends after the station column.
    const auto& short_row = store.turtle_list()[8];
    EXPECT_EQ(short_row.frequency_exact_str, "594");
    EXPECT_EQ(short_row.power_kw_day, 0.0);
    EXPECT_EQ(short_row.power_kw_night, 0.0);
    // Minutes of 0 are also what a start at midnight gives, so only the empty optional tells that
    // a row has no schedule.
    EXPECT_FALSE(short_row.time_on.has_value());
    EXPECT_FALSE(short_row.time_off.has_value());
    EXPECT_EQ(short_row.time_off_minutes, 0);
    EXPECT_EQ(short_row.info, "");
    EXPECT_FALSE(short_row.star);
    EXPECT_EQ(short_row.fmlist_id, "");

    // Empty station parts count; parts after the third are dropped.
    EXPECT_EQ(store.turtle_list()[9].location, "Lyon");
    EXPECT_EQ(store.turtle_list()[9].area, "");
    EXPECT_EQ(store.turtle_list()[10].station, "Radio One");
    EXPECT_EQ(store.turtle_list()[10].location, "");
    EXPECT_EQ(store.turtle_list()[10].area, "Region");
    EXPECT_EQ(store.turtle_list()[11].location, "Town");
    EXPECT_EQ(store.turtle_list()[11].area, "Region");
}

// Padding that was not stripped would show up in the exact text or make the ID longer than its
// eight characters.
TEST(StationList, RowsPaddedWithEveryWhitespaceByte) {
    TurtleContainer store;
    ASSERT_TRUE(store.load(test::station_list_fixture()));
    for (const int channel : {1611, 1620, 1629, 1638}) {
        const auto& rows = store.get_entries(channel);
        // An ASSERT, because the lines after it index the first row.
        ASSERT_EQ(rows.size(), 1u) << channel;
        EXPECT_EQ(rows[0]->frequency_exact_str, channel == 1629 ? "1629.9" : std::to_string(channel));
        EXPECT_FALSE(rows[0]->station.empty());
        EXPECT_EQ(rows[0]->fmlist_id.size(), 8u);
    }
    EXPECT_EQ(store.get_entries(1611)[0]->power_kw_day, 3.0);
    // Two blanks in front shift the whole row two places.
    ASSERT_EQ(store.get_entries(918).size(), 1u);
    EXPECT_EQ(store.get_entries(918)[0]->station, "Radio Slovenija");
    EXPECT_EQ(store.get_entries(918)[0]->power_kw_day, 600.0);
}

TEST(StationList, ChannelsAreOrderedByTheirExactText) {
    TurtleContainer store;
    ASSERT_TRUE(store.load(test::station_list_fixture()));
    std::vector<std::string> texts;
    std::vector<std::string> ids;
    for (const auto* entry : store.get_entries(531)) {
        texts.push_back(entry->frequency_exact_str);
        ids.push_back(entry->fmlist_id);
    }
    // Rows are grouped by their nominal channel, not by the rounded or cut exact frequency:
    // 530.995 and 531.5 both belong to 531.
    EXPECT_EQ(texts, (std::vector<std::string>{"530.995", "531", "531", "531", "531.5"}));
    EXPECT_EQ(ids[1], "10000001");  // equal texts keep file order
    EXPECT_EQ(ids[2], "10000004");
    EXPECT_EQ(ids[3], "10000005");
    // The order is that of text, not of numbers: "1000" comes before "999.99" because '1' sorts
    // before '9'.
    EXPECT_EQ(store.get_entries(1000)[0]->frequency_exact_str, "1000");
    EXPECT_EQ(store.get_entries(1000)[1]->frequency_exact_str, "999.99");
    EXPECT_TRUE(store.get_entries(530).empty());
    // Compares addresses: two calls hand out the same list object, not a fresh copy each time.
    EXPECT_EQ(&store.get_entries(531), &store.get_entries(531));
}

TEST(StationList, LineEndStylesReadAlike) {
    std::string lf = fixture_bytes();
    std::string unified;
    // Turns "a\r\nb\rc" into "a\nb\nc". The pair must be taken as one line end, or it would leave
    // an extra blank line behind. The bound is tested before looking ahead, in case a CR is the
    // very last byte.
    for (std::size_t i = 0; i < lf.size(); ++i) {  // every line end to LF
        if (lf[i] == '\r') {
            unified += '\n';
            if (i + 1 < lf.size() && lf[i + 1] == '\n') ++i;
        } else {
            unified += lf[i];
        }
    }
    std::string crlf, cr;
    for (const char c : unified) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    TurtleContainer mixed, only_lf, only_crlf, only_cr;
    ASSERT_TRUE(mixed.parse(lf));
    const std::pair<TurtleContainer*, const std::string*> variants[] = {
        {&only_lf, &unified}, {&only_crlf, &crlf}, {&only_cr, &cr}};
    for (const auto& [store, bytes] : variants) {
        ASSERT_TRUE(store->parse(*bytes));
        // Sizes are compared first, as the loop below uses one list's indexes on the other.
        ASSERT_EQ(store->turtle_list().size(), mixed.turtle_list().size());
        for (std::size_t i = 0; i < mixed.turtle_list().size(); ++i)
            EXPECT_EQ(store->turtle_list()[i].fmlist_id, mixed.turtle_list()[i].fmlist_id);
    }
}

TEST(StationList, HeaderMustBeginWithTheFixedBytes) {
    TurtleContainer store;
    // The header only has to be a prefix of the first line. A list without any row still parses,
    // and yields an empty store rather than an error.
    EXPECT_TRUE(store.parse(kHeader + " whatever follows\n"));
    EXPECT_TRUE(store.turtle_list().empty());
    EXPECT_TRUE(store.get_entries(531).empty());
    std::string blank_for_bullet = kHeader;
    blank_for_bullet[3] = ' ';
    // In turn: one byte changed, the last byte cut off, a UTF-8 byte order mark in front, and
    // nothing at all. The row that follows is a good one, so the refusal can only come from the
    // header.
    for (const std::string& header :
         {blank_for_bullet, kHeader.substr(0, kHeader.size() - 1) + "\n", "\xEF\xBB\xBF" + kHeader, std::string()}) {
        EXPECT_FALSE(store.parse(header + "\n" + row("531", "D", "Radio"))) << header;
        EXPECT_TRUE(store.turtle_list().empty());
    }
}

TEST(StationList, ColumnConversions) {
    const struct {
        std::string line;
        double exact;
        int precision;
        std::string exact_text;
    } cases[] = {
        {row("531", "D", "R", "531"), 531.0, 0, "531"},
        {row("531", "D", "R", "531.25"), 531.25, 2, "531.25"},
        {row("531", "D", "R", "531."), 531.0, 0, "531."},
        {row("531", "D", "R", ""), 0.0, 0, "531"},
        {row("+531", "D", "R", "+531.1"), 531.1, 1, "+531.1"},
    };
    // The number and its text are kept apart: "531." counts no decimals yet keeps its point, and
    // "+531.1" keeps its sign in the text while the value is plain 531.1.
    for (const auto& c : cases) {
        TurtleContainer store;
        ASSERT_TRUE(store.parse(kHeader + "\n" + c.line)) << c.line;
        EXPECT_EQ(only_row(store).frequency_exact, c.exact);
        EXPECT_EQ(only_row(store).frequency_precision, c.precision);
        EXPECT_EQ(only_row(store).frequency_exact_str, c.exact_text);
    }
    TurtleContainer store;
    // Blanks around a power are ignored, and both exponents and negative values are accepted.
    ASSERT_TRUE(store.parse(kHeader + "\n" + row("999", "G", "R", "", " 0.25 ", "-2E1")));
    EXPECT_EQ(only_row(store).power_kw_day, 0.25);
    EXPECT_EQ(only_row(store).power_kw_night, -20.0);
    // The store is used again on purpose. Each parse replaces the rows of the one before,
    // otherwise only_row would count two.
    ASSERT_TRUE(store.parse(kHeader + "\n" + row("999", "G", "R", "", "", "", "")));
    EXPECT_FALSE(only_row(store).time_on.has_value());
    // Only a bracket at the start of the remarks is the range; "[c]" further on stays in the info.
    ASSERT_TRUE(store.parse(kHeader + "\n" + row("999", "G", "R", "", "", "", "", "[a]b [c] *", "7")));
    EXPECT_EQ(only_row(store).frequency_range_str, "[a]");
    EXPECT_EQ(only_row(store).info, "b [c]");
}

TEST(StationList, OneBadLineRejectsTheWholeFile) {
    const std::string good = row("531", "D", "Radio Nord") + "\n";
    const std::string bad_lines[] = {
        row("", "D", "No channel"),
        row("53a", "D", "Letter in channel"),
        row("5_31", "D", "Separator in channel"),
        row("531", "D", "R", "531,5"),
        row("531", "D", "R", "nan"),
        row("531", "D", "R", "", "10kW"),
        row("531", "D", "R", "", "", "x"),
        row("531", "D", "R", "", "", "", "00-12-24"),
        row("531", "D", "R", "", "", "", "", "[530-540 Relay"),
    };
    for (const auto& bad : bad_lines) {
        TurtleContainer store;
        // A good row stands before and after the bad one, so rows already read must be dropped
        // again. The message is cut at 140 characters, which still shows the remarks starting at
        // column 126 without the long run of blanks.
        EXPECT_FALSE(store.parse(kHeader + "\n" + good + bad + "\n" + good)) << bad.substr(0, 140);
        EXPECT_TRUE(store.turtle_list().empty());
        EXPECT_TRUE(store.get_entries(531).empty());
    }
}

// A number that no station has (beyond 10 GHz, a gigawatt, or beyond a double:
// 1e999) is a bad line like any other, and the message says which column.
TEST(StationList, NumbersBeyondAnyStationRejectTheFile) {
    const std::string good = row("531", "D", "Radio Nord") + "\n";
    const struct {
        std::string line;
        const char* message;
    } cases[] = {
        {row("531", "D", "R", "1e300"), "line 3: exact frequency is out of range"},
        {row("531", "D", "R", "-1e300"), "line 3: exact frequency is out of range"},
        {row("531", "D", "R", "1e999"), "line 3: exact frequency is out of range"},
        {row("531", "D", "R", "10000001"), "line 3: exact frequency is out of range"},
        {row("531", "D", "R", "", "1e300"), "line 3: power is out of range"},
        {row("531", "D", "R", "", "", "-1e300"), "line 3: power is out of range"},
        {row("531", "D", "R", "", "-1e999"), "line 3: power is out of range"},
        {row("531", "D", "R", "", "", "2e6"), "line 3: power is out of range"},
    };
    for (const auto& c : cases) {
        TurtleContainer store;
        const Status parsed = store.parse(kHeader + "\n" + good + c.line + "\n" + good);
        EXPECT_FALSE(parsed) << c.line.substr(0, 80);
        EXPECT_EQ(parsed.message(), c.message);
        EXPECT_TRUE(store.turtle_list().empty());
    }
    TurtleContainer store;
    // The limits themselves are allowed, for power with either sign: 10000000 passes where
    // 10000001 above is refused.
    EXPECT_TRUE(store.parse(kHeader + "\n" + row("999", "G", "R", "10000000", "1e6", "-1e6")));
}

TEST(StationList, ContainerIsNullForAFileThatCannotBeUsed) {
    test::TempDir folder;
    EXPECT_EQ(turtle_container(folder / "turtle.txt"), nullptr);
    test::write_file(folder / "turtle.txt", "");
    EXPECT_EQ(turtle_container(folder / "turtle.txt"), nullptr);
    test::write_file(folder / "turtle.txt", kHeader + "\n" + row("", "D", "R"));
    EXPECT_EQ(turtle_container(folder / "turtle.txt"), nullptr);
    const auto store = turtle_container(test::station_list_fixture());
    ASSERT_NE(store, nullptr);
    // The first container is still held, so the second can't get the same address by chance.
    EXPECT_NE(turtle_container(test::station_list_fixture()), store);  // read afresh every time
}

// Every country of the test list is in the shipped country table, so a log started
// from any of its stations names a known country.
TEST(StationList, EveryCountryOfTheTestListIsInTheShippedTable) {
    const auto countries = CountryContainer::load(resources_folder() / kCountryTableFileName);
    ASSERT_TRUE(countries) << countries.message();
    TurtleContainer store;
    ASSERT_TRUE(store.load(test::station_list_fixture()));
    std::set<std::string> symbols;
    for (const auto& entry : store.turtle_list()) symbols.insert(entry.country_itu);
    // Guards the loop below, which would pass without checking anything if the set were empty.
    EXPECT_GT(symbols.size(), 30u);
    for (const auto& symbol : symbols) EXPECT_NE(countries.value().get_entry(symbol), nullptr) << symbol;
}

}  // namespace
}  // namespace brellix::stations
