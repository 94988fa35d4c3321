// The places of a log list's columns and what of a row a list shows, with
// widths given per character, as fonts of several widths give them: the
// columns line up in every row, a column gives way to the next one, and a row
// too long for the list is cut at the right.
#include "logbook/widgets/log_row_layout.h"

#include <gtest/gtest.h>

#include <QList>
#include <algorithm>
#include <string>
#include <vector>


namespace brellix {
namespace {

// Widths per character: a mark on the letter before it and an isolate none, a
// wide letter two, a Hebrew letter three quarters (a proportional fallback font
// beside a monospaced one), the ellipsis its own. Counts the measurements.
struct CharacterWidths {
    qreal ellipsis = 1;
    std::size_t* calls = nullptr;

    qreal operator()(const QString& text) const {
        if (calls) ++*calls;
        qreal width = 0;
        for (const uint c : text.toUcs4()) {
            const bool none = (c >= 0x300 && c < 0x370) || c == 0x2068 || c == 0x2069;
            width += c == 0x2026 ? ellipsis : none ? 0 : c >= 0x3000 ? 2 : (c >= 0x590 && c < 0x600) ? 0.75 : 1;
        }
        return width;
    }
};

std::vector<QString> panel_row(const QString& station, const QString& details = "ID") {
    return {"   700     ", "E", station, "2024-Mar-05 21:30", "35433", details};
}

const QString kDate = "2024-Mar-05 21:30";
const QString kEllipsis(QChar(0x2026));

// Left edges of the panel's columns: frequency 11 and country 3 wide, each
// column two blanks from the next.
constexpr qreal kStationLeft = 18;

TEST(LogRowLayout, ColumnsLineUpWhateverTheWidthsOfTheirLetters) {
    const QString hebrew = QString::fromUtf8("\u05e7\u05d5\u05dc \u05d9\u05e9\u05e8\u05d0\u05dc 17");  // 12 characters, 10 wide
    const QString chinese = QString::fromUtf8("\u4e2d\u592e\u4eba\u6c11\u5e7f\u64ad\u7535");             // 7 characters, 14 wide
    LogRowLayout layout(CharacterWidths{});
    const QString notice = "Failed to read /a/very/long/path/of/a/logbook/that/cannot/be/read/logbook.json";
    layout.set_rows(logbook_panel_columns(12), {panel_row("R Tirana"), panel_row(hebrew), panel_row(chinese, hebrew),
                                                {notice}});
    // The station column is as wide as its widest text (the wide letters), not
    // narrower than its 12 characters for the narrow ones.
    const std::vector<qreal> lefts = layout.column_lefts(500);
    EXPECT_EQ(lefts, (std::vector<qreal>{0, 13, kStationLeft, kStationLeft + 16, kStationLeft + 35, kStationLeft + 42}));
    for (std::size_t row = 0; row < 3; ++row) {
        const std::vector<LogRowPiece> shown = layout.shown(row, 500);
        ASSERT_EQ(shown.size(), lefts.size()) << row;
        for (std::size_t c = 0; c < shown.size(); ++c) EXPECT_EQ(shown[c].x, lefts[c]) << row << ", column " << c;
        EXPECT_EQ(shown[2].right_to_left, row == 1) << row;
        EXPECT_EQ(shown[5].right_to_left, row == 2) << row;
    }
    // A notice runs on from the left edge, cut only where the list ends.
    EXPECT_EQ(layout.shown(3, 500).front().text, notice);
    EXPECT_EQ(layout.shown(3, 500).front().x, 0);
    const std::vector<LogRowPiece> cut = layout.shown(3, 30);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].text, notice.left(29));
    EXPECT_EQ(cut[1].text, kEllipsis);
    EXPECT_EQ(cut[1].x, 29);
}

// In a list too narrow for the whole row the station gives way to the date, a
// blank at a time, down to its ellipsis alone. Widths here are characters.
TEST(LogRowLayout, AStationGivesWayToTheDate) {
    const QString long_name = "Radio Nacional de Espana Madrid";  // 31 characters
    struct Case {
        QString station;
        std::size_t column;
        qreal room;
        QString shown_station;
        qreal date_left;
        bool date_whole;
    };
    const Case cases[] = {
        {long_name, 31, 77, long_name, 51, true},                                   // the whole row fits
        {long_name, 31, 69, long_name, 51, true},                                   // the date fits beside the ellipsis
        {long_name, 31, 68, "Radio Nacional de Espana Madr\u2026", 50, true},
        {long_name, 31, 60, "Radio Nacional de Esp\u2026", 42, true},
        {"Short", 31, 60, "Short", 42, true},                                       // padding goes first
        {long_name, 31, 45, "Radio \u2026", 27, true},
        {long_name, 31, 39, "\u2026", 21, true},                                    // down to the ellipsis alone
        {long_name, 31, 38.5, "\u2026", 21, false},                                 // even that too wide: the date is cut
        {"Short", 31, 42, "Sho\u2026", 24, true},
        {"Short", 5, 25, "\u2026", 21, false},
        {"Short", 5, 44, "Short", 25, true},
        {"R", 31, 25, "R", 21, false},
        {"", 31, 25, "", 21, false},
        {"R\u00e1di\u00f3 Kossuth Budapest", 22, 52, "R\u00e1di\u00f3 Kossuth\u2026", 34, true},  // characters, not bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.station.toStdString() + " in " + std::to_string(c.room));
        LogRowLayout layout(CharacterWidths{});
        layout.set_rows(logbook_panel_columns(c.column), {panel_row(c.station, "")});
        const std::vector<LogRowPiece> shown = layout.shown(0, c.room);
        ASSERT_GE(shown.size(), 4u);
        EXPECT_EQ(shown[2].text.toStdString(), c.shown_station.toStdString());
        EXPECT_EQ(shown[3].x, c.date_left);
        EXPECT_EQ(shown[3].text == kDate, c.date_whole) << shown[3].text.toStdString();
    }
}

// The station column as narrowing it a blank at a time would leave it: the
// widest that lets the date and an ellipsis after it stay in the list, or the
// whole row, down to an ellipsis alone; also where cutting the name widens it
// (an ellipsis wider than a blank, a name that ends in marks) and with letters
// of other widths.
TEST(LogRowLayout, AStationNarrowsAsFarAsABlankAtATimeWould) {
    const QString stations[] = {"Radio Nacional de Espana Madrid", "Short", "", "ABCDEFGH",
                                QString::fromUtf8("Cafe\u0301 de la Radio\u0301\u0302"),
                                QString::fromUtf8("\u4e2d\u592e\u4eba\u6c11\u5e7f\u64ad\u7535\u53f0 Voice of China"),
                                QString::fromUtf8("\u05e7\u05d5\u05dc \u05d9\u05e9\u05e8\u05d0\u05dc")};
    for (const QString& station : stations) {
        const std::size_t length = static_cast<std::size_t>(station.toUcs4().size());
        for (const std::size_t column : {length, length + 9, std::size_t{40}, std::size_t{5}}) {
            for (const qreal ellipsis : {1.0, 3.0, 0.5}) {
                const CharacterWidths width_of{ellipsis};
                LogRowLayout layout(width_of);
                const std::vector<QString> row = panel_row(station);
                layout.set_rows(logbook_panel_columns(column), {row});
                const qreal natural = std::max(static_cast<qreal>(column), width_of(station));
                const qreal narrowest = std::min(natural, std::max<qreal>(1, ellipsis));
                const auto date_end = [&](qreal w) { return kStationLeft + w + 2 + 17; };
                const qreal after_date = 2 + 5 + 2 + width_of(row[5]);
                for (qreal room = 0; room <= 110; room += 0.5) {
                    qreal width = natural;
                    if (date_end(natural) + after_date > room) {  // the whole row does not fit
                        while (width - 1 >= narrowest && date_end(width) + ellipsis > room) --width;
                        if (date_end(width) + ellipsis > room) width = narrowest;
                    }
                    if (kStationLeft + width + 2 > room - ellipsis) continue;  // the date cut away whole
                    const std::vector<LogRowPiece> shown = layout.shown(0, room);
                    ASSERT_GE(shown.size(), 4u) << room;
                    ASSERT_EQ(shown[3].x, kStationLeft + width + 2)
                        << station.toStdString() << ", column " << column << ", ellipsis " << ellipsis << ", room " << room;
                    ASSERT_LE(width_of(shown[2].text), std::max(width, width_of(kEllipsis)));
                }
            }
        }
    }
}

// A row too long for the list keeps what ends an ellipsis short of the edge and
// the start of the first text that does not; the ellipsis follows.
TEST(LogRowLayout, ARowTooLongIsCutAtTheRight) {
    // Station 5 wide: date at 25, SINPO at 44, details at 51.
    struct Case {
        qreal room;
        std::vector<QString> texts;  // from the SINPO on
        qreal ellipsis_left;
    };
    const Case cases[] = {
        {64, {"35433", "ID at the top"}, 64},  // fits
        {60, {"35433", "ID at th", "\u2026"}, 59},
        {52, {"35433", "\u2026"}, 51},         // nothing of the details: the ellipsis where they start
        {50.5, {"35433", "\u2026"}, 49},       // the ellipsis right after the SINPO
        {48, {"354", "\u2026"}, 47},
        {45, {"\u2026"}, 44},
        {44.5, {"\u2026"}, 42},                // after the date, the SINPO's start beyond reach
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        LogRowLayout layout(CharacterWidths{});
        layout.set_rows(logbook_panel_columns(5), {panel_row("Short", "ID at the top")});
        const std::vector<LogRowPiece> shown = layout.shown(0, c.room);
        ASSERT_EQ(shown.size(), 4 + c.texts.size());
        EXPECT_EQ(shown[3].text, kDate);
        for (std::size_t i = 0; i < c.texts.size(); ++i) EXPECT_EQ(shown[4 + i].text, c.texts[i]) << i;
        if (shown.back().text == kEllipsis) {
            EXPECT_EQ(shown.back().x, c.ellipsis_left);
        }
    }
}

// Rows are measured once each; rows handed in again unchanged (a click that
// selects one) not at all, and a row that fits is shown without measuring.
TEST(LogRowLayout, MeasuresEachTextOnce) {
    std::size_t calls = 0;
    LogRowLayout layout(CharacterWidths{1, &calls});
    std::vector<std::vector<QString>> rows;
    for (int i = 0; i < 100; ++i) rows.push_back(panel_row("Station " + QString::number(i)));
    layout.set_rows(logbook_panel_columns(10), rows);
    EXPECT_LE(calls, 2 + 6 * rows.size());
    calls = 0;
    layout.set_rows(logbook_panel_columns(10), rows);
    EXPECT_EQ(calls, 0u);
    (void)layout.shown(7, 200);
    EXPECT_EQ(calls, 0u);
    // A row cut at the right and in its station: a search over each of the two cut texts.
    std::string long_name(120, 'R');
    rows[7] = panel_row(QString::fromStdString(long_name), QString::fromStdString(long_name));
    layout.set_rows(logbook_panel_columns(120), rows);
    calls = 0;
    (void)layout.shown(7, 100);
    EXPECT_LE(calls, 2u * 8 + 2);
}

}  // namespace
}  // namespace brellix
