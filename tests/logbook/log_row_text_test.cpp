// Row texts of the logbook panel and the search results.
#include "logbook/log_row_text.h"

#include <gtest/gtest.h>

#include <utility>

#include "logbook/text_rules.h"
#include "logbook_test_logs.h"

namespace brellix {
namespace {

std::string plain(std::string text) { return test::without_isolates(std::move(text)); }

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
    // In columns, which a list lays out apart, the texts need no isolates; the
    // last column of a search row holds two texts of the log.
    EXPECT_EQ(logbook_panel_row_columns(log)[2], station);
    EXPECT_EQ(logbook_search_row_columns(log).back(), fsi + station + pdi + " - " + fsi + "ID" + pdi);

    // Any one text is enough; the others move no less.
    LogEntry latin = log_with("", "34443");
    EXPECT_EQ(logbook_panel_row_text(latin, 8).find(fsi), std::string::npos);
    latin.details = "\u0623\u062e\u0628\u0627\u0631";  // Arabic
    EXPECT_EQ(plain(logbook_search_row_text(latin)), "2024-Mar-05 21:30   1395      ALB 34443 R Tirana - " +
                                                         latin.details.text());
    EXPECT_NE(logbook_search_row_text(latin).find(fsi + "R Tirana" + pdi), std::string::npos);
}

// The columns a list lays out are the row text's: padded to their characters and
// joined by their gaps they read as the row (a longer text widens its column).
TEST(LogRowText, ColumnsReadAsTheRowText) {
    const auto joined = [](const std::vector<std::string>& texts, const std::vector<LogRowColumn>& columns) {
        std::string row;
        for (std::size_t c = 0; c < texts.size(); ++c)
            row += left_aligned(texts[c], columns[c].characters) + std::string(columns[c].gap, ' ');
        return row;
    };
    LogEntry full = log_with("1395.012", "34443");
    full.details = "ID at 2130";
    full.details2 = "weak";
    full.language = "Albanian";
    LogEntry bare = log_with("");
    bare.itu_country = "D";
    bare.station = "\u00d6e1";
    LogEntry long_code = log_with("1234567.12345");
    long_code.itu_country = "ALBA";
    for (const LogEntry* log : {&full, &bare, &long_code}) {
        for (const std::size_t width : {8, 12}) {
            const std::vector<LogRowColumn> columns = logbook_panel_columns(width);
            ASSERT_EQ(columns.size(), logbook_panel_row_columns(*log).size());
            EXPECT_EQ(joined(logbook_panel_row_columns(*log), columns), logbook_panel_row_text(*log, width));
            EXPECT_TRUE(columns[2].gives_way);
        }
        EXPECT_EQ(joined(logbook_search_row_columns(*log), logbook_search_columns()), logbook_search_row_text(*log));
    }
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
