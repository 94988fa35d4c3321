#pragma once
// A scrolling list of one-line log rows in a monospaced font, painted by one
// widget (a logbook of thousands of logs makes no widget per row). A row's texts
// stand in columns that line up in pixels (logbook/widgets/log_row_layout.h),
// every row on the one baseline of the list's font, whatever fonts its letters
// come from. A row may have a short second column at its right end ("[rec]").
// The owner hands in the rows and hears of clicks; the list keeps no state of
// its own but the scroll position.

#include <QColor>
#include <QScrollArea>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "logbook/widgets/log_row_layout.h"

namespace brellix {

struct LogRowView {
    QString text;                  // the row as one line of text (a notice: what is shown)
    std::vector<QString> columns;  // the row in its columns, as shown; none: `text` alone
    QString right_text;  // empty: no second column
    QColor text_color = Qt::white;
    bool selected = false;
    bool plain = false;  // a notice: never marked, clicks ignored
};

class LogRowList : public QScrollArea {
public:
    enum class Click { Single, Double, DoubleOnRightColumn };

    // Pixels: the height of a row, the gap between rows, the margin around them and
    // the width of the second column (0: rows have no second column).
    struct Geometry {
        int row_height = 15;
        int spacing = 0;
        int margin = 0;
        int right_column_width = 0;
    };
    LogRowList(Geometry geometry, const QFont& font, QWidget* parent = nullptr);

    // The rows and the columns their texts stand in.
    void set_rows(std::vector<LogRowView> rows, std::vector<LogRowColumn> columns = {});
    const std::vector<LogRowView>& rows() const { return rows_; }
    void set_on_click(std::function<void(std::size_t row, Click click)> on_click) { on_click_ = std::move(on_click); }

    // A row's texts as the list paints them, at their distances in pixels from
    // the left edge of the rows' text: a column that gives way narrowed, and the
    // row cut with an ellipsis where the list is too narrow for it.
    std::vector<LogRowPiece> shown_pieces(std::size_t row) const;
    // The same read as one line, the pieces a blank apart.
    QString shown_text(std::size_t row) const;
    // The second column as shown, cut the same way.
    QString shown_right_text(std::size_t row) const;

    int row_height() const { return geometry_.row_height; }
    // Distance from a row's top to the baseline of its texts.
    qreal baseline() const;
    // Distance from one row's top to the next row's top.
    int row_pitch() const { return geometry_.row_height + geometry_.spacing; }
    // The visible height of the list and the height of all rows.
    int view_height() const;
    int content_height() const;
    void scroll_to(int offset);
    int scroll_offset() const;
    // The row at a point of the list's content, if any.
    std::optional<std::size_t> row_at(QPoint point) const;

private:
    class Canvas;
    void clicked(QPoint point, bool twice);
    int text_width() const;

    Geometry geometry_;
    QFont font_;
    std::vector<LogRowView> rows_;
    LogRowLayout layout_;
    std::function<void(std::size_t, Click)> on_click_;
    Canvas* canvas_;
};

}  // namespace brellix
