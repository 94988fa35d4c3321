/*
 * Shows log rows in a scroll area whose single child paints them, with no widget per row. New rows
 * go to the layout for measuring and set the child's height, which gives the scroll range.
 * Painting asks the layout for the pieces of the rows in the exposed part only, at the current
 * width. Clicks take the way back from a point on the child to a row index and on to the callback,
 * using the same margin and pitch as the painting.
 */
#include "logbook/widgets/log_row_list.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace brellix {

namespace {
const QColor kListBackground(60, 60, 60);
const QColor kSelectedRow(100, 100, 100);
constexpr int kScrollBarWidth = 7;

// Widths of texts in the list's font. Where every printable ASCII letter is a
// blank wide and a line of them all as wide as their blanks, as in a monospaced
// font, a text of them alone is told without shaping it: the thousands of rows
// of a large Find result are measured when they are handed in.
LogRowLayout::WidthOf widths_in(const QFont& font) {
    // The returned function keeps its own copy of the metrics, so it does not depend on `font`
    // living on.
    const QFontMetricsF metrics(font);
    const qreal blank = metrics.horizontalAdvance(' ');
    const auto ascii = [](const QString& text) {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= ' ' && c <= '~'; });
    };
    QString letters;
    for (char c = ' '; c <= '~'; ++c) letters += QChar(c);
    // The whole line is measured as well as each letter, because kerning or ligatures could change
    // a run whose single letters all match.
    bool cells = blank > 0 && metrics.horizontalAdvance(letters) == blank * static_cast<qreal>(letters.size());
    for (const QChar c : letters) cells = cells && metrics.horizontalAdvance(c) == blank;
    // A cell of 0 turns the shortcut off. With a cell of 8, "14:05" is 5 * 8 = 40 wide without
    // asking the metrics.
    return [metrics, cell = cells ? blank : 0, ascii](const QString& text) {
        if (cell > 0 && ascii(text)) return cell * static_cast<qreal>(text.size());
        return metrics.horizontalAdvance(text);
    };
}
}  // namespace

// The scrolled child. It keeps no rows of its own and reads the list's state at each paint, so a
// change needs only an update().
class LogRowList::Canvas : public QWidget {
public:
    explicit Canvas(LogRowList& list) : QWidget(nullptr), list_(list) {
        // Qt no longer clears the background, so each paint must fill the whole exposed rectangle
        // itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), kListBackground);
        painter.setFont(list_.font_);
        const LogRowList::Geometry& g = list_.geometry_;
        const int h = g.row_height;
        const int pitch = list_.row_pitch();
        // Only rows touching the exposed part are drawn: with margin 4 and pitch 22, a top of 100
        // starts at row 96 / 22 = 4. Without rows `last` is -1 and the loop does not run.
        const int first = std::max(0, (event->rect().top() - g.margin) / pitch);
        const int last = std::min(static_cast<int>(list_.rows_.size()) - 1, (event->rect().bottom() - g.margin) / pitch);
        const int left = g.margin;
        const int row_width = width() - 2 * g.margin;
        const int text_width = list_.text_width();
        const qreal baseline = list_.baseline();
        for (int i = first; i <= last; ++i) {
            const auto index = static_cast<std::size_t>(i);
            const LogRowView& row = list_.rows_[index];
            const int y = g.margin + i * pitch;
            if (row.selected && !row.plain) {
                // The band leaves a strip at the left, as wide as two thirds of a row.
                const int band_left = h * 2 / 3 + 3;
                // For a row 30 high and 400 wide the band starts at 20 + 3 = 23 and is 368 wide,
                // ending 9 pixels before the row does.
                painter.fillRect(QRect(left + band_left, y, row_width - 9 - band_left, h), kSelectedRow);
            }
            painter.setPen(row.text_color);
            // Each text at its own place on the font's baseline: a line of texts
            // would take its height from whatever fonts its letters come from.
            painter.setClipRect(QRect(left, y, text_width, h));
            for (const LogRowPiece& piece : list_.shown_pieces(index)) {
                // Set for each piece, as the painter keeps the direction of the one before.
                painter.setLayoutDirection(piece.right_to_left ? Qt::RightToLeft : Qt::LeftToRight);
                painter.drawText(QPointF(left + piece.x, y + baseline), piece.text);
            }
            if (!row.right_text.isEmpty()) {
                painter.setClipRect(QRect(left + text_width, y, g.right_column_width, h));
                painter.setLayoutDirection(Qt::LeftToRight);
                painter.drawText(QPointF(left + text_width, y + baseline), list_.shown_right_text(index));
            }
            // Otherwise the next row's band would be clipped to this row's rectangle.
            painter.setClipping(false);
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        // The position is relative to the canvas, so it already includes the scroll offset, as
        // row_at() expects.
        if (event->button() == Qt::LeftButton) list_.clicked(event->position().toPoint(), false);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        // Qt delivers the first press of a double click as an ordinary one, so a single click is
        // reported before the double.
        if (event->button() == Qt::LeftButton) list_.clicked(event->position().toPoint(), true);
    }

private:
    LogRowList& list_;
};

LogRowList::LogRowList(Geometry geometry, const QFont& font, QWidget* parent)
    : QScrollArea(parent),
      geometry_(geometry),
      font_(font),
      layout_(widths_in(font)) {
    // With a height of 0, row_at() would find no row at any point.
    geometry_.row_height = std::max(1, geometry_.row_height);
    setObjectName("scrlv");
    setFrameShape(QFrame::NoFrame);
    // The canvas follows the viewport's width; its minimum height alone makes the list scroll.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setStyleSheet(QString("QScrollBar:vertical { width: %1px; margin: 0px; }").arg(kScrollBarWidth));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kListBackground);
    setPalette(colours);
    setBackgroundRole(QPalette::Window);
    canvas_ = new Canvas(*this);
    canvas_->setObjectName("list_space");
    setWidget(canvas_);
}

void LogRowList::set_rows(std::vector<LogRowView> rows, std::vector<LogRowColumn> columns) {
    rows_ = std::move(rows);
    std::vector<std::vector<QString>> texts;
    texts.reserve(rows_.size());
    // A row without columns becomes a row of one text, which the layout lets run across all
    // columns.
    for (const LogRowView& row : rows_) texts.push_back(row.columns.empty() ? std::vector<QString>{row.text} : row.columns);
    layout_.set_rows(std::move(columns), std::move(texts));
    canvas_->setMinimumHeight(content_height());
    canvas_->update();
}

// Taken from the canvas at each call, so a resize is followed at once: 600 wide with margin 4 and
// a right column of 80 leaves 512.
int LogRowList::text_width() const { return canvas_->width() - 2 * geometry_.margin - geometry_.right_column_width; }

std::vector<LogRowPiece> LogRowList::shown_pieces(std::size_t row) const {
    return layout_.shown(row, text_width());
}

QString LogRowList::shown_text(std::size_t row) const {
    QStringList texts;
    for (const LogRowPiece& piece : shown_pieces(row)) texts.push_back(piece.text);
    return texts.join(' ');
}

qreal LogRowList::baseline() const {
    // Where a line of the font alone stands centred in the row.
    const QFontMetricsF metrics(font_);
    // A row of 30 with ascent 12 and descent 4 puts the baseline at 7 + 12 = 19.
    return (geometry_.row_height - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
}

QString LogRowList::shown_right_text(std::size_t row) const {
    if (row >= rows_.size()) return {};
    return QFontMetrics(font_).elidedText(rows_[row].right_text, Qt::ElideRight, geometry_.right_column_width);
}

int LogRowList::view_height() const { return viewport()->height(); }

int LogRowList::content_height() const {
    const int count = static_cast<int>(rows_.size());
    // Spacing stands between rows but not after the last: three rows at pitch 22, spacing 2 and
    // margin 4 need 8 + 66 - 2 = 72.
    return 2 * geometry_.margin + (count == 0 ? 0 : count * row_pitch() - geometry_.spacing);
}

// The scroll bar bounds the value to its current range.
void LogRowList::scroll_to(int offset) { verticalScrollBar()->setValue(offset); }

int LogRowList::scroll_offset() const { return verticalScrollBar()->value(); }

std::optional<std::size_t> LogRowList::row_at(QPoint point) const {
    const int y = point.y() - geometry_.margin;
    // The sign is tested first: in the top margin -3 % 22 is -3 and -3 / 22 is 0, which would pass
    // for row 0. The remainder rejects the gap: with height 20 and pitch 22, 41 lies in row 1 and
    // 42 in none.
    if (y < 0 || y % row_pitch() >= geometry_.row_height) return std::nullopt;
    const auto row = static_cast<std::size_t>(y / row_pitch());
    if (row >= rows_.size()) return std::nullopt;
    return row;
}

void LogRowList::clicked(QPoint point, bool twice) {
    const auto row = row_at(point);
    // Plain rows, such as notices, take no clicks.
    if (!row || rows_[*row].plain || !on_click_) return;
    Click click = Click::Single;
    if (twice) {
        const int right_edge = canvas_->width() - geometry_.margin;
        // A double click counts for the right column only where this row has a text there.
        const bool on_right = geometry_.right_column_width > 0 && point.x() >= right_edge - geometry_.right_column_width &&
                              !rows_[*row].right_text.isEmpty();
        click = on_right ? Click::DoubleOnRightColumn : Click::Double;
    }
    // Called last: nothing of the rows is read afterwards, so the callback can replace them.
    on_click_(*row, click);
}

}  // namespace brellix
