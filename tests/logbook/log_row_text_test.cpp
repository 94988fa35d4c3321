// Row texts of the logbook panel and the search results.
#include "logbook/log_row_text.h"

#include <gtest/gtest.h>

#include <utility>

#include "logbook/text_rules.h"
#include "logbook_test_logs.h"
#include "platform/utf8.h"

namespace brellix {
namespace {

std::string plain(std::string text) { return test::without_isolates(std::move(text)); }

// Widths in characters, the isolates of none, as a font gives them.
double width_in_characters(std::string_view text) { return static_cast<double>(character_count(plain(std::string(text)))); }

LogEntry log_with(std::string exact, std::string sinpo = "-----") {
    LogEntry log;
    log.date = utc_time(2024, 3, 5, 21, 30);
    log.set_frequency_khz(1395);
    log.station = "R Tirana";
    log.itu_country = "ALB";
    log.frequency_khz_exact = std::move(exact);
    log.sinpo = std::move(sinpo);
    return log;
}

TEST(LogRowText, FrequencyColumn) {
    struct Case {
        std::string exact;
        double khz;
        std::string column;
    };
    const Case cases[] = {
        {"1395.012", 1395, "  1395.012 "},
        {"1395", 1395, "  1395     "},
        {"", 1395.9, "  1395     "},
        {"530.5", 530, "   530.5   "},
        {"5980.012", 5980, "  5980.012 "},
        {"1.2.3", 1, "     1.2   "},
        {"1234567.12345", 1, "1234567.12345"},
    };
    for (const Case& c : cases) {
        LogEntry log = log_with(c.exact);
        log.set_frequency_khz(c.khz);
        EXPECT_EQ(log_frequency_column(log), c.column) << c.exact;
    }
}

TEST(LogRowText, DetailsColumn) {
    struct Case {
        std::string details, details2, language, code, signal, snr, column;
    };
    const Case cases[] = {
        {"ID at 2130", "", "Albanian", "", "", "18", "ID at 2130, Albanian, 18dB"},
        {"a", "b", "", "", "", "", "a - b"},
        {"", "b", "", "", "", "", "b"},
        {"", "", "", "alb", "", "", "alb"},
        {"", "", "Albanian", "alb", "S9", "", "Albanian, S9"},
        {"", "", "", "", "", "18", "18dB"},
        {"", "", "", "", "S9", "18", "S9, 18dB"},
        {"", "", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        LogEntry log = log_with("");
        log.details = c.details;
        log.details2 = c.details2;
        log.language = c.language;
        log.lang_iso639_2 = c.code;
        log.signal = c.signal;
        log.snr = c.snr;
        EXPECT_EQ(log_details_column(log), c.column);
    }
}

TEST(LogRowText, PanelAndSearchRows) {
    LogEntry log = log_with("1395.012", "34443");
    log.details = "ID at 2130";
    log.language = "Albanian";
    log.snr = "18";
    EXPECT_EQ(logbook_panel_row_text(log, 12),
              "  1395.012   ALB  R Tirana      2024-Mar-05 21:30  34443  ID at 2130, Albanian, 18dB");
    EXPECT_EQ(logbook_search_row_text(log), "2024-Mar-05 21:30   1395.012  ALB 34443 R Tirana - ID at 2130, Albanian, 18dB");

    LogEntry bare = log_with("");
    bare.itu_country = "D";
    bare.station = "Öe1";
    EXPECT_EQ(logbook_search_row_text(bare), "2024-Mar-05 21:30   1395      D         Öe1 - ");
    // Widths count characters, not bytes.
    EXPECT_EQ(logbook_panel_row_text(bare, 5), "  1395       D    Öe1    2024-Mar-05 21:30         ");
}

// In a row with a text that may read right to left, every column that holds a
// text of the log stands in isolates, its padding after them; the date, which the
// program writes, needs none. A row of left-to-right texts has none.
TEST(LogRowText, EachTextOfTheLogStandsInIsolatesWhereOneReadsRightToLeft) {
    LogEntry log = log_with("1395.012", "34443");
    log.station = "\u05e7\u05d5\u05dc";  // Hebrew, three letters
    log.details = "ID";
    const std::string fsi = "\u2068";
    const std::string pdi = "\u2069";
    const std::string station = log.station.text();
    EXPECT_EQ(logbook_panel_row_text(log, 5), fsi + "  1395.012 " + pdi + "  " + fsi + "ALB" + pdi + "  " + fsi +
                                                  station + pdi + "    2024-Mar-05 21:30  " + fsi + "34443" + pdi +
                                                  "  " + fsi + "ID" + pdi);
    EXPECT_EQ(logbook_search_row_text(log), "2024-Mar-05 21:30 " + fsi + "  1395.012 " + pdi + " " + fsi + "ALB" + pdi +
                                                " " + fsi + "34443" + pdi + " " + fsi + station + pdi + " - " + fsi +
                                                "ID" + pdi);
    // A cut name keeps its ellipsis inside, at the end of what it reads.
    EXPECT_EQ(panel_station_column(station, 2, true), fsi + "\u05e7\u2026" + pdi);
    EXPECT_EQ(panel_station_column("D", 3, true), fsi + "D" + pdi + "  ");
    EXPECT_EQ(panel_station_column("Radio", 3, false), "Ra\u2026");

    // Any one text is enough; the others move no less.
    LogEntry latin = log_with("", "34443");
    EXPECT_EQ(logbook_panel_row_parts(latin, 8).isolated, false);
    latin.details = "\u0623\u062e\u0628\u0627\u0631";  // Arabic
    EXPECT_EQ(logbook_panel_row_parts(latin, 8).isolated, true);
    EXPECT_EQ(plain(logbook_search_row_text(latin)), "2024-Mar-05 21:30   1395      ALB 34443 R Tirana - " +
                                                         latin.details.text());
    EXPECT_NE(logbook_search_row_text(latin).find(fsi + "R Tirana" + pdi), std::string::npos);
}

TEST(TextRules, TellsTextsThatMayReadRightToLeft) {
    const std::pair<const char*, bool> cases[] = {
        {"Radio Sawa", false},
        {"Rádió Kossuth, Caf\u00e9\u0301", false},
        {"\u0420\u0430\u0434\u0438\u043e \u0420\u043e\u0441\u0441\u0438\u0438", false},  // Cyrillic
        {"\u4e2d\u592e\u4eba\u6c11\u5e7f\u64ad\u7535\u53f0", false},
        {"", false},
        {"Radio Sawa \u0631\u0627\u062f\u064a\u0648", true},
        {"\u05e7\u05d5\u05dc \u05d9\u05e9\u05e8\u05d0\u05dc", true},
        {"\u0661\u0662\u0663", true},         // Arabic-Indic digits
        {"ID \u200f at", true},                 // a right-to-left mark
        {"a\u202eb", true},                     // an override
        {"\ufeb3\ufeee\ufe8e", true},          // presentation forms
        {"\xff\xfe", false},                   // no well-formed characters
    };
    for (const auto& [text, right_to_left] : cases) EXPECT_EQ(has_right_to_left_text(text), right_to_left) << text;
}

// In a list too narrow for the whole row the station gives way to the date: its
// padding first, then its end, down to its ellipsis alone. Widths here are characters.
TEST(LogRowText, AStationColumnNarrowsSoThatTheDateStaysWhole) {
    const std::string long_name = "Radio Nacional de Espana Madrid";  // 31 characters
    const std::string head = "   700       E    ";               // 18 characters
    const std::string date = "  2024-Mar-05 21:30";              // 19
    const std::string rest = "         ";                        // blank SINPO and no details
    struct Case {
        std::string station;
        std::size_t column;
        double room;
        std::string shown_station;
    };
    const Case cases[] = {
        {long_name, 31, 77, long_name},                           // the whole row fits
        {long_name, 31, 69, long_name},                           // the date fits beside the list's ellipsis
        {long_name, 31, 68, "Radio Nacional de Espana Madr\u2026"},
        {long_name, 31, 60, "Radio Nacional de Esp\u2026"},
        {"Short", 31, 60, "Short                 "},              // padding goes first
        {long_name, 31, 45, "Radio \u2026"},                      // narrower than eight where the date needs it
        {long_name, 31, 39, "\u2026"},                            // down to the ellipsis alone
        {long_name, 31, 20, "\u2026"},                            // even that too wide: the list cuts the date
        {"Short", 31, 42, "Sho\u2026"},
        {"Short", 5, 20, "\u2026"},
        {"Short", 5, 44, "Short"},
        {"R", 31, 20, "R"},
        {"", 31, 20, " "},
        {"Rádió Kossuth Budapest", 22, 52, "Rádió Kossuth\u2026"},  // characters, not bytes
    };
    for (const Case& c : cases) {
        LogEntry log;
        log.date = utc_time(2024, 3, 5, 21, 30);
        log.set_frequency_khz(700);
        log.itu_country = "E";
        log.station = c.station;
        const LogbookPanelRowParts parts = logbook_panel_row_parts(log, c.column);
        EXPECT_EQ(parts.text(), logbook_panel_row_text(log, c.column));
        EXPECT_EQ(plain(fitted_panel_row_text(parts, c.room, width_in_characters)), head + c.shown_station + date + rest)
            << c.station << " in " << c.room;
    }
}

// Widths as a font gives them to each character: a mark on the letter before it
// and an isolate none, a wide letter two, the ellipsis its own. Counts the measurements.
struct CharacterWidths {
    double ellipsis = 1;
    std::size_t* calls = nullptr;
    std::size_t* characters = nullptr;

    double operator()(std::string_view text) const {
        if (calls) ++*calls;
        if (characters) *characters += character_count(text);
        double width = 0;
        for (std::size_t i = 0; i < text.size();) {
            const Utf8Character c = decode_utf8(text, i);
            i += std::max<std::size_t>(c.length, 1);
            const bool none = (c.code >= 0x300 && c.code < 0x370) || c.code == 0x2068 || c.code == 0x2069;
            width += c.code == 0x2026 ? ellipsis : none ? 0 : c.code >= 0x3000 ? 2 : 1;
        }
        return width;
    }
};

// The station column narrowed a character at a time, the whole row measured at
// each step.
std::string narrowed_one_by_one(const LogbookPanelRowParts& row, double room, const CharacterWidths& width_of) {
    const auto column = [&](std::size_t width) {
        if (character_count(row.station) <= width) return left_aligned(row.station, width);
        return std::string(first_characters(row.station, width - 1)) + "\u2026";
    };
    const std::size_t narrowest = std::min(row.station_width, kNarrowestStationColumn);
    std::size_t width = row.station_width;
    for (; width > narrowest; --width) {
        const std::string kept = row.head + column(width) + row.date;
        if (width_of(kept + row.rest) <= room || width_of(kept + "\u2026") <= room) break;
    }
    return plain(row.head + column(width) + row.date + row.rest);
}

LogbookPanelRowParts parts_of(const std::string& station, std::size_t column) {
    LogEntry log;
    log.date = utc_time(2024, 3, 5, 21, 30);
    log.set_frequency_khz(700);
    log.itu_country = "E";
    log.station = station;
    log.sinpo = "35433";
    log.details = "ID";
    return logbook_panel_row_parts(log, column);
}

// The column comes out as narrowing it a character at a time gives, also where
// cutting the name widens it (an ellipsis wider than the two characters it takes
// the place of, a name that ends in marks) and with letters of two widths.
TEST(LogRowText, AStationColumnNarrowsAsFarAsOneCharacterAtATimeWould) {
    const std::string stations[] = {"Radio Nacional de Espana Madrid", "Short", "", "ABCDEFGH", "ABCDEFGHI",
                                    "Cafe\u0301 de la Radio\u0301\u0302", "\u4e2d\u592e\u4eba\u6c11\u5e7f\u64ad\u7535\u53f0 Voice of China",
                                    "Rádió Kossuth Budapest", "Radio Sawa \u0631\u0627\u062f\u064a\u0648 \u0633\u0648\u0627 #111"};
    for (const std::string& station : stations) {
        const std::size_t length = character_count(station);
        for (const std::size_t column : {length, length + 9, std::size_t{40}, std::size_t{5}, std::size_t{12}}) {
            for (const double ellipsis : {1.0, 3.0, 0.5}) {
                const LogbookPanelRowParts parts = parts_of(station, column);
                const CharacterWidths width_of{ellipsis};
                for (double room = 0; room <= 110; room += 0.5)
                    ASSERT_EQ(plain(fitted_panel_row_text(parts, room, width_of)),
                              narrowed_one_by_one(parts, room, width_of))
                        << station << ", column " << column << ", ellipsis " << ellipsis << ", room " << room;
            }
        }
    }
}

// Each row is measured in its parts a few times, not once per character that
// its column gives way: about as many characters as the row has, whatever its
// column; letters of no constant width take a binary search.
TEST(LogRowText, FittingARowMeasuresItAFewTimesWhateverItsColumn) {
    struct Case {
        std::string station;
        std::size_t most_calls;
        std::size_t most_rows;  // characters measured, in rows
    };
    std::string long_name = "Radio Nacional de Espana Madrid";
    while (long_name.size() < 120) long_name += " Radio Nacional";
    long_name.resize(120);
    std::string marked;  // letters of no constant width: a search
    while (character_count(marked) < 120) marked += "e\u0301";
    const Case cases[] = {{long_name, 7, 2}, {"Short", 7, 2}, {marked, 16, 4}};
    for (const Case& c : cases) {
        for (const std::size_t column : {20, 40, 60, 120}) {
            if (column < character_count(c.station)) continue;
            const LogbookPanelRowParts parts = parts_of(c.station, column);
            const std::size_t row_characters = character_count(parts.text());
            for (const double room : {40.0, 50.0, 65.0, 100.0, 180.0, 400.0}) {
                std::size_t calls = 0;
                std::size_t characters = 0;
                (void)fitted_panel_row_text(parts, room, CharacterWidths{1, &calls, &characters});
                EXPECT_LE(calls, c.most_calls) << column << " in " << room;
                EXPECT_LE(characters, c.most_rows * row_characters) << column << " in " << room;
            }
        }
    }
}

TEST(LogRowText, DatesUseEnglishMonthNames) {
    EXPECT_EQ(log_date_text(utc_time(2023, 12, 24, 8, 5, 59)), "2023-Dec-24 08:05");
    EXPECT_EQ(log_date_text(utc_time(999, 1, 2)), "0999-Jan-02 00:00");
}

TEST(TextRules, TrimsUnicodeSpacesAndCountsCharacters) {
    EXPECT_EQ(trim_spaces("\xC2\xA0 a b\t\xE3\x80\x80"), "a b");
    EXPECT_EQ(trim_spaces("\x1F" "x"), "x");
    EXPECT_EQ(trim_spaces("\xA0x"), "\xA0x");  // a stray byte is no space
    EXPECT_EQ(character_count("Stra\xC3\x9F" "e\xF0\x9F\x98\x80"), 7u);
    EXPECT_EQ(first_characters("a\xF0\x9F\x98\x80" "b", 2), "a\xF0\x9F\x98\x80");
    EXPECT_TRUE(is_ascii_digits("0999"));
    EXPECT_FALSE(is_ascii_digits(""));
    EXPECT_FALSE(is_ascii_digits("-9"));
}

}  // namespace
}  // namespace brellix
