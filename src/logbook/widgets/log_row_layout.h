#pragma once
// Where the columns of a list of log rows stand, in pixels, and what of a row a
// list of some width shows. A column is as wide as its widest text, and at least
// as wide as its characters' blanks, alike in every row: so the columns line up
// whatever font a script's letters come from (a monospaced font that lacks them
// leaves them to a fallback font of other widths), and one row's texts never
// move another row's. A row too long for the list is cut at the right with an
// ellipsis; before that, a column that gives way narrows in whole blanks, down
// to its ellipsis, so that the column after it stays whole. Fitting and cutting
// use the same widths, so a column that fits is never cut by a rounding.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "logbook/log_row_text.h"

namespace brellix {

// A text as a row shows it, at `x` pixels from the row's left edge, in its own
// direction (that of its first strong letter).
struct LogRowPiece {
    QString text;
    qreal x = 0;
    bool right_to_left = false;
};

class LogRowLayout {
public:
    // The width in pixels of a text in the list's font.
    using WidthOf = std::function<qreal(const QString&)>;
    explicit LogRowLayout(WidthOf width_of);

    // The rows, each a text per column; a row of fewer texts (a notice) runs its
    // last one on to the end of the row, and that text widens no column. Rows
    // equal to the ones before at the same place are not measured again.
    void set_rows(std::vector<LogRowColumn> columns, std::vector<std::vector<QString>> rows);

    // The left edge of each column in a list `room` pixels wide.
    std::vector<qreal> column_lefts(qreal room) const;
    // What row `row` shows in a list `room` pixels wide, left to right.
    std::vector<LogRowPiece> shown(std::size_t row, qreal room) const;

private:
    struct Placed {
        std::vector<qreal> lefts;
        std::vector<qreal> widths;
    };
    Placed placed(qreal room) const;
    // The longest start of `text`, in whole characters, at most `room` wide.
    QString start_within(const QString& text, qreal room) const;

    WidthOf width_of_;
    qreal blank_;
    qreal ellipsis_;
    std::vector<LogRowColumn> columns_;
    std::vector<std::vector<QString>> rows_;
    std::vector<std::vector<qreal>> text_widths_;
    std::vector<qreal> column_widths_;
    std::optional<std::size_t> gives_way_;
    // The right end of the longest row that has a text after the column that gives way.
    qreal longest_ = 0;
};

}  // namespace brellix
