/*
 * Lays the text out afresh with QTextLayout for each question about lines, width or height and for
 * each painting. All of them go through lay_out(), so measured and painted lines break alike at
 * the same width. Invisible break marks are put in behind path separators for the layout and
 * removed from the lines handed out.
 */
#include "view/widgets/wrapped_label.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace brellix {

namespace {

// Allows a line break where a path would otherwise run on unbroken. It takes no
// room and is taken out again before a line is handed out.
constexpr QChar kBreakHere(0x200B);

// The mark follows the separator, so "a/b" may break into "a/" and "b", with the separator ending
// the upper line.
QString with_break_points(const QString& paragraph) {
    QString marked;
    marked.reserve(paragraph.size() + paragraph.size() / 8);
    for (const QChar c : paragraph) {
        marked.append(c);
        if (c == QLatin1Char('/') || c == QLatin1Char('\\')) marked.append(kBreakHere);
    }
    return marked;
}

struct LaidOut {
    std::vector<std::unique_ptr<QTextLayout>> paragraphs;
    qreal height = 0.0;
};

// Each line of the text laid out at `width`, one below the other from 0.
LaidOut lay_out(const QString& text, const QFont& font, int width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    LaidOut result;
    // Empty parts are kept, and an empty paragraph still gets one line: "a\n\nb" takes three.
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        auto layout = std::make_unique<QTextLayout>(with_break_points(paragraph), font);
        layout->setTextOption(option);
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            // Margins wider than the label make the width zero or negative; one pixel keeps the
            // layout valid.
            line.setLineWidth(std::max(1, width));
            // The height runs on across paragraphs, so every layout can be drawn from one common
            // origin.
            line.setPosition(QPointF(0.0, result.height));
            result.height += line.height();
        }
        layout->endLayout();
        result.paragraphs.push_back(std::move(layout));
    }
    return result;
}

}  // namespace

WrappedLabel::WrappedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QStringList WrappedLabel::lines_at(int width) const {
    QStringList lines;
    const LaidOut laid_out = lay_out(text(), font(), width);
    for (const auto& layout : laid_out.paragraphs)
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // Line positions count in the marked text, so the line is cut from the layout's text
            // and not from text().
            lines.append(layout->text().mid(line.textStart(), line.textLength()).remove(kBreakHere));
        }
    return lines;
}

int WrappedLabel::widest_line_at(int width) const {
    qreal widest = 0.0;
    const LaidOut laid_out = lay_out(text(), font(), width);
    for (const auto& layout : laid_out.paragraphs)
        for (int i = 0; i < layout->lineCount(); ++i) widest = std::max(widest, layout->lineAt(i).naturalTextWidth());
    // Rounded up, so that a label of this width does not wrap its widest line for a fraction of a
    // pixel.
    return static_cast<int>(std::ceil(widest));
}

// Takes the full widget width: 200 with side margins of 10 lays the text out at 180. A text height
// of 33.2 with 5 above and below gives 34 + 10 = 44.
int WrappedLabel::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const int text_width = width - margins.left() - margins.right();
    return static_cast<int>(std::ceil(lay_out(text(), font(), text_width).height)) + margins.top() + margins.bottom();
}

QSize WrappedLabel::sizeHint() const {
    // As wide as the longest line unbroken, up to some eighty characters.
    const int widest_wanted = fontMetrics().averageCharWidth() * 80;
    const int width = std::min(widest_line_at(widest_wanted), widest_wanted) + contentsMargins().left() +
                      contentsMargins().right();
    return {width, heightForWidth(width)};
}

QSize WrappedLabel::minimumSizeHint() const {
    // The height at a given width comes from heightForWidth; at least one line.
    const QMargins margins = contentsMargins();
    return {fontMetrics().averageCharWidth() * 4 + margins.left() + margins.right(),
            fontMetrics().lineSpacing() + margins.top() + margins.bottom()};
}

void WrappedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QRect area = contentsRect();
    LaidOut laid_out = lay_out(text(), font(), area.width());
    const Qt::Alignment align = alignment();
    qreal top = area.top() + (area.height() - laid_out.height) / 2.0;
    if (align & Qt::AlignTop) top = area.top();
    // QRect::bottom() is the last row inside, hence the 1: a block of 40 in rows 0 to 99 starts at
    // 60, while centring starts it at 30.
    if (align & Qt::AlignBottom) top = area.bottom() + 1 - laid_out.height;
    for (auto& layout : laid_out.paragraphs) {
        for (int i = 0; i < layout->lineCount(); ++i) {
            QTextLine line = layout->lineAt(i);
            const qreal spare = area.width() - line.naturalTextWidth();
            qreal x = 0.0;
            if (align & Qt::AlignHCenter) x = spare / 2.0;
            if (align & Qt::AlignRight) x = spare;
            // Only x changes; y keeps the line's place in the whole block. A line wider than the
            // area starts at its left edge, so its beginning stays visible.
            line.setPosition(QPointF(std::max(0.0, x), line.y()));
        }
        layout->draw(&painter, QPointF(area.left(), top));
    }
}

}  // namespace brellix
