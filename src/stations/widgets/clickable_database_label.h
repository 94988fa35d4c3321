#pragma once
// One row of the station database panel: the row text in the fixed-width font,
// shortened at its right end, on a background that marks the selection, with a
// green triangle at its left for a station at the measured carrier frequency.

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

namespace brellix::stations {

class ClickableDatabaseLabel : public QWidget {
public:
    // `on_click(row, open)`: `open` for the second press of a double click.
    ClickableDatabaseLabel(const QString& text, std::function<void(ClickableDatabaseLabel*, bool)> on_click,
                           QWidget* parent = nullptr);

    void set_selection_mark(bool enable);
    void set_marker(bool visible);
    void set_enabled(bool enable);

    const QString& text() const { return text_; }
    bool marker_visible() const { return arrow_color_.alpha() > 0; }
    bool selection_marked() const { return bg_color_ == kColorSel; }
    bool text_enabled() const { return text_color_ == kTextColorNormal; }

    static const QColor kColorDef;
    static const QColor kColorSel;
    static const QColor kArrowColorVisible;
    static const QColor kArrowColorHidden;
    static const QColor kTextColorNormal;
    static const QColor kTextColorDisabled;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QString text_;
    std::function<void(ClickableDatabaseLabel*, bool)> on_click_;
    QColor bg_color_ = kColorDef;
    QColor arrow_color_ = kArrowColorHidden;
    QColor text_color_ = kTextColorNormal;
};

}  // namespace brellix::stations
