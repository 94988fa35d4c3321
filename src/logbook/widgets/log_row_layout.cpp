/*
 * Measures the texts of a list's rows once and answers from those widths what fits a given room.
 * New rows fix the column widths, the column that may narrow and the right end of the longest row
 * it concerns; none of this depends on the list's width. Each query then places the columns for
 * its room and cuts the row where needed, so a resized list needs no new rows.
 */
#include "logbook/widgets/log_row_layout.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

namespace brellix {

namespace {
const QString kEllipsis(QChar(0x2026));
}  // namespace

// The blank and the ellipsis are measured through `width_of_`, which the class must therefore
// declare before them.
LogRowLayout::LogRowLayout(WidthOf width_of)
    : width_of_(std::move(width_of)), blank_(width_of_(" ")), ellipsis_(width_of_(kEllipsis)) {}

void LogRowLayout::set_rows(std::vector<LogRowColumn> columns, std::vector<std::vector<QString>> rows) {
    columns_ = std::move(columns);
    std::vector<std::vector<qreal>> widths(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The old rows are still in place here, so their widths can be moved over. The comparison
        // goes by index: a row inserted at the top shifts the rest, and they are measured again
        // unless equal to their new predecessor.
        if (i < rows_.size() && rows[i] == rows_[i]) {
            widths[i] = std::move(text_widths_[i]);
            continue;
        }
        for (const QString& text : rows[i]) widths[i].push_back(width_of_(text));
    }
    rows_ = std::move(rows);
    text_widths_ = std::move(widths);

    std::size_t count = columns_.size();
    for (const auto& row : rows_) count = std::max(count, row.size());
    // A row may have more texts than there are columns; the added default columns keep every later
    // index in range.
    columns_.resize(count);
    column_widths_.assign(count, 0);
    for (std::size_t c = 0; c < count; ++c) column_widths_[c] = static_cast<qreal>(columns_[c].characters) * blank_;
    // The last text of each row is left out, in full rows too, as it may run on to the edge.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        for (std::size_t c = 0; c + 1 < rows_[i].size(); ++c)
            column_widths_[c] = std::max(column_widths_[c], text_widths_[i][c]);

    // The first column marked wins, and the last column is never taken: placed() reads the width
    // of the column after it.
    gives_way_.reset();
    for (std::size_t c = 0; c + 1 < count && !gives_way_; ++c)
        if (columns_[c].gives_way) gives_way_ = c;
    longest_ = 0;
    if (!gives_way_) return;
    const std::vector<qreal> lefts = placed(0).lefts;  // nothing narrows yet: longest_ is 0
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].size() <= *gives_way_ + 1) continue;
        const std::size_t last = rows_[i].size() - 1;
        longest_ = std::max(longest_, lefts[last] + text_widths_[i][last]);
    }
}

LogRowLayout::Placed LogRowLayout::placed(qreal room) const {
    Placed placed;
    placed.widths = column_widths_;
    if (gives_way_ && longest_ > room && blank_ > 0) {
        const std::size_t g = *gives_way_;
        // Where the column after the narrowing one would end. With blank and ellipsis 10, widths
        // 200 and 120, a gap of 1 and room 300, that is 330; 40 are over, so four blanks go, and
        // the next column ends at 290, just before a closing ellipsis.
        qreal kept_end = placed.widths[g + 1];
        for (std::size_t c = 0; c <= g; ++c)
            kept_end += placed.widths[c] + static_cast<qreal>(columns_[c].gap) * blank_;
        const qreal over = kept_end + ellipsis_ - room;
        if (over > 0) {
            // Never below the room for an ellipsis, yet never wider than the column was.
            const qreal narrowest = std::min(placed.widths[g], std::max(blank_, ellipsis_));
            placed.widths[g] = std::max(narrowest, placed.widths[g] - std::ceil(over / blank_) * blank_);
        }
    }
    qreal x = 0;
    for (std::size_t c = 0; c < placed.widths.size(); ++c) {
        placed.lefts.push_back(x);
        x += placed.widths[c] + static_cast<qreal>(columns_[c].gap) * blank_;
    }
    return placed;
}

std::vector<qreal> LogRowLayout::column_lefts(qreal room) const { return placed(room).lefts; }

std::vector<LogRowPiece> LogRowLayout::shown(std::size_t row, qreal room) const {
    if (row >= rows_.size() || rows_[row].empty()) return {};
    const Placed place = placed(room);
    const std::vector<QString>& texts = rows_[row];
    std::vector<LogRowPiece> pieces;
    std::vector<qreal> widths;
    for (std::size_t c = 0; c < texts.size(); ++c) {
        LogRowPiece piece{texts[c], place.lefts[c], texts[c].isRightToLeft()};
        qreal width = text_widths_[row][c];
        if (gives_way_ && c == *gives_way_ && c + 1 < texts.size() && width > place.widths[c]) {
            piece.text = start_within(piece.text, place.widths[c] - ellipsis_) + kEllipsis;
            width = width_of_(piece.text);
        }
        pieces.push_back(std::move(piece));
        widths.push_back(width);
    }
    // The last text stands rightmost, so its end decides for the whole row.
    if (pieces.back().x + widths.back() <= room) return pieces;

    // Cut at the right: what ends an ellipsis short of the edge stays whole; the
    // first text that does not keeps its start, and the ellipsis follows.
    const qreal limit = room - ellipsis_;
    std::vector<LogRowPiece> shown;
    qreal end = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        LogRowPiece& piece = pieces[i];
        if (piece.x + widths[i] <= limit) {
            end = piece.x + widths[i];
            shown.push_back(std::move(piece));
            continue;
        }
        // A text that starts beyond the limit shows nothing of itself, and the ellipsis moves back
        // to the end of the last whole text.
        qreal at = piece.x <= limit ? piece.x : end;
        const QString start = start_within(piece.text, limit - piece.x);
        if (!start.isEmpty()) {
            at = piece.x + width_of_(start);
            shown.push_back(LogRowPiece{start, piece.x, piece.right_to_left});
        }
        shown.push_back(LogRowPiece{kEllipsis, at, false});
        break;
    }
    return shown;
}

QString LogRowLayout::start_within(const QString& text, qreal room) const {
    if (room <= 0 || text.isEmpty()) return {};
    std::vector<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // Cutting at grapheme ends keeps a letter and its combining marks together. `ends[n - 1]` is
    // where the first n of them stop.
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) ends.push_back(end);
    // The most characters whose start fits, widths growing with the start: first
    // where a blank's width for each character puts it, then a binary search.
    std::size_t lo = 0;            // fits
    std::size_t hi = ends.size();  // the answer lies in [lo, hi]
    // Needs a count of at least 1. The search below rounds its middle up for this, and so that a
    // range of two always shrinks.
    const auto probe = [&](std::size_t count) {
        if (width_of_(text.left(ends[count - 1])) <= room) {
            lo = count;
        } else {
            hi = count - 1;
        }
    };
    // Capped before the cast, since a huge quotient might not fit the integer type.
    const qreal blanks = blank_ > 0 ? std::min<qreal>(room / blank_, 1e9) : 1;
    const std::size_t guess = std::clamp<std::size_t>(static_cast<std::size_t>(blanks), 1, hi);
    probe(guess);
    // Testing the neighbour settles a good guess in two measurements: with blank 10 and room 45, 4
    // fits, 5 does not, and the search has nothing left to do.
    if (lo == guess && guess < hi) probe(guess + 1);
    if (lo < hi && hi == guess - 1) probe(hi);
    while (lo < hi) probe((lo + hi + 1) / 2);
    return lo == 0 ? QString() : text.left(ends[lo - 1]);
}

}  // namespace brellix
