// The logbook panel's rows fitted in the program's fixed font, at every list
// width: the same station column as narrowing it a character at a time with the
// whole row measured gives, and the date whole in the row the list then shows.
#include "logbook/widgets/panel_row_fitter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <string>
#include <vector>

#include "logbook/text_rules.h"
#include "logbook/widgets/log_row_list.h"
#include "platform/osapi_fontname.h"
#include "view/widgets/font_files.h"

namespace brellix {
namespace {

// A row as it reads, without the directional isolates around its columns.
QString plain(QString text) { return text.remove(QChar(0x2068)).remove(QChar(0x2069)); }
QString plain(const std::string& text) { return plain(QString::fromStdString(text)); }

// A station column as the panel shows it: padded, or cut to end in "…".
std::string column(const LogbookPanelRowParts& row, std::size_t width) {
    if (character_count(row.station) <= width) return left_aligned(row.station, width);
    return std::string(first_characters(row.station, width - 1)) + "\u2026";
}

// The row as the list shows it `room` wide: the station column narrowed a
// character at a time until the list, cutting the row at the right, keeps the date.
QString narrowed_one_by_one(const LogbookPanelRowParts& row, int room, const QFontMetrics& metrics) {
    const auto shown = [&](std::size_t width) {
        return plain(metrics.elidedText(plain(row.head + column(row, width) + row.date + row.rest), Qt::ElideRight, room));
    };
    const std::size_t narrowest = std::min(row.station_width, kNarrowestStationColumn);
    std::size_t width = row.station_width;
    while (width > narrowest && !shown(width).startsWith(plain(row.head + column(row, width) + row.date))) --width;
    return shown(width);
}

TEST(PanelRowFitter, TheDateStaysWholeAtEveryListWidth) {
    const char* const stations[] = {"Radio Nacional de Espana Madrid, Radio Exterior, Onda Media, Arganda del Rey",
                                    "Rádió Kossuth Budapest", "BBC World Service", "RNE5", "Short",
                                    "Radio Sawa \u0631\u0627\u062f\u064a\u0648 \u0633\u0648\u0627 #111",
                                    "\u05e7\u05d5\u05dc \u05d9\u05e9\u05e8\u05d0\u05dc \u05e8\u05e9\u05ea \u05d1"};
    std::vector<LogbookPanelRowParts> rows;
    std::vector<LogRowView> views;
    for (const char* station : stations) {
        LogEntry log;
        log.date = utc_time(2024, 3, 5, 21, 30);
        log.set_frequency_khz(585);
        log.itu_country = "E";
        log.station = station;
        log.sinpo = "35433";
        log.details = "ID at the top of the hour";
        rows.push_back(logbook_panel_row_parts(log, character_count(stations[0])));
        LogRowView view;
        view.text = QString::fromStdString(rows.back().text());
        views.push_back(view);
    }
    const QFont font = font_from_file(get_fixed_font_name(), 13, true);
    const QFontMetrics metrics(font);
    LogRowList list({}, font);
    list.set_rows(views);
    list.set_fitter(panel_row_fitter(font, [&](std::size_t row) { return &rows[row]; }));
    list.show();
    // The date stays whole wherever it does beside the station's ellipsis alone and
    // the list's at the end.
    const QString date = "2024-Mar-05 21:30";
    const int room_for_date = metrics.horizontalAdvance(plain(rows[0].head + "\u2026" + rows[0].date + "\u2026"));
    int dates_whole = 0;
    for (int width = 250; width <= 900; ++width) {
        list.resize(width, 200);
        QApplication::processEvents();
        ASSERT_EQ(list.widget()->width(), width);
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const QString shown = plain(list.shown_text(row));
            EXPECT_EQ(shown.toStdString(), narrowed_one_by_one(rows[row], width, metrics).toStdString())
                << width << " px";
            if (width > room_for_date) {
                EXPECT_TRUE(shown.contains(date)) << width << " px: " << shown.toStdString();
            }
            dates_whole += shown.contains(date);
        }
    }
    EXPECT_GE(dates_whole, static_cast<int>(rows.size()) * (900 - room_for_date));
}

}  // namespace
}  // namespace brellix
