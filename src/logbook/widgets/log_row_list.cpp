#include "logbook/widgets/log_row_list.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace brellix {

namespace {
const QColor kListBackground(60, 60, 60);
const QColor kSelectedRow(100, 100, 100);
constexpr int kScrollBarWidth = 7;
}  // namespace

class LogRowList::Canvas : public QWidget {
public:
    explicit Canvas(LogRowList& list) : QWidget(nullptr), list_(list) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), kListBackground);
        painter.setFont(list_.font_);
        // Columns stand left to right, whatever the direction of the program or of
        // a row's first letters.
        painter.setLayoutDirection(Qt::LeftToRight);
        const LogRowList::Geometry& g = list_.geometry_;
        const int h = g.row_height;
        const int pitch = list_.row_pitch();
        const int first = std::max(0, (event->rect().top() - g.margin) / pitch);
        const int last = std::min(static_cast<int>(list_.rows_.size()) - 1, (event->rect().bottom() - g.margin) / pitch);
        const int left = g.margin;
        const int row_width = width() - 2 * g.margin;
        const int text_width = list_.text_width();
        for (int i = first; i <= last; ++i) {
            const LogRowView& row = list_.rows_[static_cast<std::size_t>(i)];
            const int y = g.margin + i * pitch;
            if (row.selected && !row.plain) {
                // The band leaves a strip at the left, as wide as two thirds of a row.
                const int band_left = h * 2 / 3 + 3;
                painter.fillRect(QRect(left + band_left, y, row_width - 9 - band_left, h), kSelectedRow);
            }
            painter.setPen(row.text_color);
            painter.drawText(QRect(left, y, text_width, h), Qt::AlignLeft | Qt::AlignVCenter,
                             list_.shown_text(static_cast<std::size_t>(i)));
            if (!row.right_text.isEmpty())
                painter.drawText(QRect(left + text_width, y, g.right_column_width, h),
                                 Qt::AlignLeft | Qt::AlignVCenter, list_.shown_right_text(static_cast<std::size_t>(i)));
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) list_.clicked(event->position().toPoint(), false);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) list_.clicked(event->position().toPoint(), true);
    }

private:
    LogRowList& list_;
};

LogRowList::LogRowList(Geometry geometry, const QFont& font, QWidget* parent)
    : QScrollArea(parent), geometry_(geometry), font_(font) {
    geometry_.row_height = std::max(1, geometry_.row_height);
    setObjectName("scrlv");
    setFrameShape(QFrame::NoFrame);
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

void LogRowList::set_rows(std::vector<LogRowView> rows) {
    rows_ = std::move(rows);
    canvas_->setMinimumHeight(content_height());
    canvas_->update();
}

int LogRowList::text_width() const { return canvas_->width() - 2 * geometry_.margin - geometry_.right_column_width; }

QString LogRowList::shown_text(std::size_t row) const {
    if (row >= rows_.size()) return {};
    const int width = text_width();
    const QString text = fitter_ ? fitter_(row, width) : rows_[row].text;
    return QFontMetrics(font_).elidedText(text, Qt::ElideRight, width);
}

QString LogRowList::shown_right_text(std::size_t row) const {
    if (row >= rows_.size()) return {};
    return QFontMetrics(font_).elidedText(rows_[row].right_text, Qt::ElideRight, geometry_.right_column_width);
}

int LogRowList::view_height() const { return viewport()->height(); }

int LogRowList::content_height() const {
    const int count = static_cast<int>(rows_.size());
    return 2 * geometry_.margin + (count == 0 ? 0 : count * row_pitch() - geometry_.spacing);
}

void LogRowList::scroll_to(int offset) { verticalScrollBar()->setValue(offset); }

int LogRowList::scroll_offset() const { return verticalScrollBar()->value(); }

std::optional<std::size_t> LogRowList::row_at(QPoint point) const {
    const int y = point.y() - geometry_.margin;
    if (y < 0 || y % row_pitch() >= geometry_.row_height) return std::nullopt;
    const auto row = static_cast<std::size_t>(y / row_pitch());
    if (row >= rows_.size()) return std::nullopt;
    return row;
}

void LogRowList::clicked(QPoint point, bool twice) {
    const auto row = row_at(point);
    if (!row || rows_[*row].plain || !on_click_) return;
    Click click = Click::Single;
    if (twice) {
        const int right_edge = canvas_->width() - geometry_.margin;
        const bool on_right = geometry_.right_column_width > 0 && point.x() >= right_edge - geometry_.right_column_width &&
                              !rows_[*row].right_text.isEmpty();
        click = on_right ? Click::DoubleOnRightColumn : Click::Double;
    }
    on_click_(*row, click);
}

}  // namespace brellix
