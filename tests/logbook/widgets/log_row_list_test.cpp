// The rows of the logbook panel and of the Find results as the list paints them,
// with stations and remarks in right-to-left scripts and in letters that the
// monospaced font lacks, which come from whatever font the machine falls back
// to (a proportional one for Hebrew, a taller one for the directional
// isolates): every column stands where the columns before it put it, in every
// row alike, and every text on the one baseline of the list's font. Pictures
// are compared by where their ink lies, not pixel by pixel.
#include "logbook/widgets/log_row_list.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <string>
#include <vector>

#include "logbook/log_row_text.h"
#include "logbook/text_rules.h"
#include "platform/osapi_fontname.h"
#include "view/widgets/font_files.h"

namespace brellix {
namespace {

const QColor kBackground(60, 60, 60);

// The smallest rectangle of `region` that holds every pixel not of the background.
QRect ink(const QImage& image, QRect region) {
    QRect box;
    region &= image.rect();
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (image.pixelColor(x, y) != kBackground) box |= QRect(x, y, 1, 1);
    return box;
}

// Each text of the rows drawn on its own, in its own direction, at the left edge
// of its column and on the font's baseline centred in its row, and cut at the
// row's top and bottom.
QImage drawn_apart(const std::vector<std::vector<QString>>& rows, const std::vector<qreal>& lefts, const QFont& font,
                   QSize size, int row_height) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(kBackground);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QFontMetricsF metrics(font);
    const qreal baseline = (row_height - metrics.height()) / 2 + metrics.ascent();
    for (std::size_t row = 0; row < rows.size(); ++row) {
        painter.setClipRect(QRect(0, static_cast<int>(row) * row_height, size.width(), row_height));
        for (std::size_t c = 0; c < rows[row].size(); ++c) {
            const QString& text = rows[row][c];
            painter.setLayoutDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
            painter.drawText(QPointF(lefts[c], static_cast<qreal>(row) * row_height + baseline), text);
        }
    }
    return image;
}

// The columns' left edges as the design fixes them: each column as wide as its
// characters' blanks or its widest text, whichever is wider, and its gap after it.
std::vector<qreal> column_lefts(const std::vector<std::vector<QString>>& rows, const std::vector<LogRowColumn>& columns,
                                const QFontMetricsF& metrics) {
    std::vector<qreal> lefts{0};
    const qreal blank = metrics.horizontalAdvance(' ');
    for (std::size_t c = 0; c + 1 < columns.size(); ++c) {
        qreal width = static_cast<qreal>(columns[c].characters) * blank;
        for (const auto& row : rows) width = std::max(width, metrics.horizontalAdvance(row[c]));
        lefts.push_back(lefts.back() + width + static_cast<qreal>(columns[c].gap) * blank);
    }
    return lefts;
}

void save_artefact(const QImage& image, const QString& name) {
    QDir().mkpath(BRELLIX_TEST_OUTPUT_DIR);
    EXPECT_TRUE(image.save(QString(BRELLIX_TEST_OUTPUT_DIR) + "/" + name));
}

std::vector<QString> q_strings(const std::vector<std::string>& texts) {
    std::vector<QString> strings;
    for (const std::string& text : texts) strings.push_back(QString::fromStdString(text));
    return strings;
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
        {"\u05e7\u05d5\u05dc \u05d9\u05e9\u05e8\u05d0\u05dc 17", "ISR", "pips, 1 kHz"},
        {"\u05e7\u05d5\u05dc \u05d9\u05e9\u05e8\u05d0\u05dc", "ISR", "\u0623\u062e\u0628\u0627\u0631 21"},
        {"\u4e2d\u592e\u4eba\u6c11\u5e7f\u64ad\u7535\u53f0", "CHN", "\u65b0\u95fb"},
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

    // The program's font, also as large as at a scaling of 2.
    for (const int pixels : {13, 26}) {
        SCOPED_TRACE(pixels);
        const QFont font = font_from_file(get_fixed_font_name(), pixels, true);
        const QFontMetricsF metrics(font);
        const int row_height = pixels * 15 / 13;
        struct List {
            const char* name;
            std::vector<LogRowColumn> columns;
            std::vector<std::vector<QString>> rows;
        };
        List lists[] = {{"panel", logbook_panel_columns(station_width), {}}, {"find", logbook_search_columns(), {}}};
        for (const LogEntry& log : logs) {
            lists[0].rows.push_back(q_strings(logbook_panel_row_columns(log)));
            lists[1].rows.push_back(q_strings(logbook_search_row_columns(log)));
        }
        for (const List& list : lists) {
            SCOPED_TRACE(list.name);
            const QSize size(pixels * 120, row_height * static_cast<int>(logs.size()));
            LogRowList::Geometry geometry;
            geometry.row_height = row_height;
            LogRowList painted_list(geometry, font);
            std::vector<LogRowView> views;
            for (const auto& row : list.rows) views.emplace_back().columns = row;
            painted_list.set_rows(views, list.columns);
            painted_list.resize(size.width(), size.height() + 40);
            painted_list.show();
            QApplication::processEvents();

            const std::vector<qreal> lefts = column_lefts(list.rows, list.columns, metrics);
            const QImage painted = painted_list.widget()->grab(QRect(QPoint(0, 0), size)).toImage();
            const QImage expected = drawn_apart(list.rows, lefts, font, size, row_height);
            save_artefact(painted, QString("log_rows_scripts_%1_%2px.png").arg(list.name).arg(pixels));
            // A column's ink lies between the middles of the gaps beside it.
            const qreal blank = metrics.horizontalAdvance(' ');
            bool alike = true;
            for (std::size_t row = 0; row < list.rows.size(); ++row) {
                for (std::size_t c = 0; c < lefts.size(); ++c) {
                    const int from = static_cast<int>(std::floor(lefts[c] - blank / 2));
                    const int to = c + 1 < lefts.size() ? static_cast<int>(std::floor(lefts[c + 1] - blank / 2)) : size.width();
                    const QRect region(from, static_cast<int>(row) * row_height, to - from, row_height);
                    const QRect at = ink(painted, region);
                    EXPECT_EQ(at, ink(expected, region)) << "row " << row << ", column " << c << ": "
                                                         << list.rows[row][c].toStdString();
                    alike = alike && at == ink(expected, region);
                }
            }
            if (!alike) save_artefact(expected, QString("log_rows_scripts_%1_%2px_expected.png").arg(list.name).arg(pixels));
        }
    }
}

}  // namespace
}  // namespace brellix
