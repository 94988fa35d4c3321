#pragma once
// A scrolling list of one-line log rows in a monospaced font, painted by one
// widget (a logbook of thousands of logs makes no widget per row). A row may have
// a short second column at its right end ("[rec]"). The owner hands in the rows
// and hears of clicks; the list keeps no state of its own but the scroll position.

#include <QColor>
#include <QScrollArea>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace brellix {

struct LogRowView {
    QString text;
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

    void set_rows(std::vector<LogRowView> rows);
    const std::vector<LogRowView>& rows() const { return rows_; }
    void set_on_click(std::function<void(std::size_t row, Click click)> on_click) { on_click_ = std::move(on_click); }
    // Gives a row's text for a width in pixels, before the list cuts what is
    // still too long at its right end (none: the text as it is).
    using Fitter = std::function<QString(std::size_t row, int width)>;
    void set_fitter(Fitter fitter) { fitter_ = std::move(fitter); }

    // The text of a row as the list shows it: fitted, then cut with an ellipsis
    // where the row is too narrow for it.
    QString shown_text(std::size_t row) const;
    // The second column as shown, cut the same way.
    QString shown_right_text(std::size_t row) const;

    int row_height() const { return geometry_.row_height; }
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
    std::function<void(std::size_t, Click)> on_click_;
    Fitter fitter_;
    Canvas* canvas_;
};

}  // namespace brellix
