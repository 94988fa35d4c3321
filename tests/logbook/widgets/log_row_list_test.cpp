// The rows of the logbook panel and of the Find results as the list paints them,
// with stations and remarks in right-to-left scripts: every column stands where
// it stands in a row of left-to-right texts, and reads as it reads alone.
#include "logbook/widgets/log_row_list.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

#include "logbook/log_row_text.h"
#include "logbook/text_rules.h"
#include "logbook/widgets/panel_row_fitter.h"
#include "platform/osapi_fontname.h"
#include "view/widgets/font_files.h"

namespace brellix {
namespace {

// One column of a row: its text, unpadded, and the blanks that pad it.
struct Column {
    std::string text;
    std::size_t padding = 0;
};

std::vector<Column> panel_columns(const LogEntry& log, std::size_t station_width) {
    const std::string& country = log.itu_country.text();
    const std::string& station = log.station.text();
    const auto pad = [](const std::string& text, std::size_t width) {
        return width > character_count(text) ? width - character_count(text) : 0;
    };
    return {{log_frequency_column(log)}, {"  "}, {country, pad(country, 3)}, {"  "},
            {station, pad(station, station_width)}, {"  "}, {log_date_text(*log.date)}, {"  "},
            {log_sinpo_column(log)}, {"  "}, {log_details_column(log)}};
}

std::vector<Column> search_columns(const LogEntry& log) {
    const std::string& country = log.itu_country.text();
    return {{log_date_text(*log.date)}, {" "}, {log_frequency_column(log)}, {" "},
            {country, country.size() < 3 ? 3 - country.size() : 0}, {" "}, {log_sinpo_column(log)}, {" "},
            {log.station.text()}, {" - "}, {log_details_column(log)}};
}

// The rows as the list would paint them with each column drawn on its own, in
// its own direction, where the columns before it end.
QImage columns_drawn_apart(const std::vector<std::vector<Column>>& rows, const QFont& font, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(60, 60, 60));
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QFontMetricsF metrics(font);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        qreal x = 0;
        for (const Column& column : rows[row]) {
            const QString text = QString::fromStdString(column.text);
            painter.setLayoutDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
            painter.drawText(QRectF(x, 15.0 * static_cast<qreal>(row), size.width(), 15),
                             Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter, text);
            x += metrics.horizontalAdvance(text + QString(static_cast<qsizetype>(column.padding), ' '));
        }
    }
    return image;
}

// The first row whose painted pixels differ, or -1.
int first_differing_row(const QImage& painted, const QImage& expected, int rows) {
    for (int row = 0; row < rows; ++row)
        for (int y = row * 15; y < row * 15 + 15; ++y)
            for (int x = 0; x < expected.width(); ++x)
                if (painted.pixel(x, y) != expected.pixel(x, y)) return row;
    return -1;
}

void save_artefact(const QImage& image, const QString& name) {
    QDir().mkpath(BRELLIX_TEST_OUTPUT_DIR);
    EXPECT_TRUE(image.save(QString(BRELLIX_TEST_OUTPUT_DIR) + "/" + name));
}

TEST(LogRowList, EveryColumnKeepsItsPlaceWhateverTheScript) {
    struct Case {
        const char* station;
        const char* country;
        const char* details;
    };
    const Case cases[] = {
        {"Radio Sawa \u0631\u0627\u062f\u064a\u0648 \u0633\u0648\u0627 #111", "IRQ", "ID at the top of the hour"},
        {"\u0631\u0627\u062f\u064a\u0648 \u0633\u0648\u0627", "", "\u05e9\u05d9\u05d3\u05d5\u05e8 12 \u05d1\u05e2\u05e8\u05d1"},
        {"\u05e7\u05d5\u05dc \u05d9\u05e9\u05e8\u05d0\u05dc 3", "ISR", "pips, 1 kHz"},
        {"\u05e7\u05d5\u05dc \u05d9\u05e9\u05e8\u05d0\u05dc", "ISR", "\u0623\u062e\u0628\u0627\u0631 21"},
        {"Radio Alpha", "D", "pips"},
    };
    std::vector<LogEntry> logs;
    for (const Case& c : cases) {
        LogEntry log;
        log.date = utc_time(2024, 3, 28, 15, 51);
        log.set_frequency_khz(1431);
        log.itu_country = c.country;
        log.station = c.station;
        log.sinpo = "35433";
        log.details = c.details;
        logs.push_back(log);
    }
    std::size_t station_width = 0;
    for (const LogEntry& log : logs) station_width = std::max(station_width, character_count(log.station.text()));

    const QFont font = font_from_file(get_fixed_font_name(), 13, true);
    const QSize size(1400, static_cast<int>(15 * logs.size()));
    // The panel's rows, fitted as the panel fits them, and the Find results.
    std::vector<LogbookPanelRowParts> parts;
    std::vector<LogRowView> panel_rows;
    std::vector<LogRowView> search_rows;
    std::vector<std::vector<Column>> panel_expected;
    std::vector<std::vector<Column>> search_expected;
    for (const LogEntry& log : logs) {
        parts.push_back(logbook_panel_row_parts(log, station_width));
        panel_rows.emplace_back().text = QString::fromStdString(parts.back().text());
        search_rows.emplace_back().text = QString::fromStdString(logbook_search_row_text(log));
        panel_expected.push_back(panel_columns(log, station_width));
        search_expected.push_back(search_columns(log));
    }
    LogRowList panel({}, font);
    panel.set_rows(panel_rows);
    panel.set_fitter(panel_row_fitter(font, [&](std::size_t row) { return &parts[row]; }));
    LogRowList search({}, font);
    search.set_rows(search_rows);
    for (LogRowList* list : {&panel, &search}) {
        list->resize(size.width(), size.height() + 40);
        list->show();
    }
    QApplication::processEvents();

    const struct {
        const char* name;
        LogRowList& list;
        const std::vector<std::vector<Column>>& expected;
    } lists[] = {{"panel", panel, panel_expected}, {"find", search, search_expected}};
    for (const auto& list : lists) {
        const QImage painted = list.list.widget()->grab(QRect(QPoint(0, 0), size)).toImage();
        const QImage expected = columns_drawn_apart(list.expected, font, size);
        save_artefact(painted, QString("log_rows_right_to_left_%1.png").arg(list.name));
        const int row = first_differing_row(painted, expected, static_cast<int>(logs.size()));
        EXPECT_EQ(row, -1) << list.name << ": " << list.list.shown_text(static_cast<std::size_t>(std::max(row, 0))).toStdString();
        if (row != -1) save_artefact(expected, QString("log_rows_right_to_left_%1_expected.png").arg(list.name));
    }
}

}  // namespace
}  // namespace brellix
