#pragma once
// A plain-text label whose text is never cut off: it wraps at spaces, breaks a
// long path after its separators ("/" and "\"), and breaks a word that is wider
// than the label wherever it must. Each line break of the text starts a new
// line; the lines are aligned as the label's alignment says and the block stands
// centred in the label's height. text() stays the text as given.

#include <QLabel>
#include <QStringList>

namespace brellix {

class WrappedLabel : public QLabel {
public:
    explicit WrappedLabel(const QString& text, QWidget* parent = nullptr);

    // The lines the text takes at a width in pixels, as they are shown.
    QStringList lines_at(int width) const;
    int line_count_at(int width) const { return static_cast<int>(lines_at(width).size()); }
    // The widest line at that width, in pixels.
    int widest_line_at(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace brellix
