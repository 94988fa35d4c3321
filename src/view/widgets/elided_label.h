#pragma once
// A one-line plain-text label that shortens a text too wide for it in the
// middle ("Importing /home/user/rec…/2024-03-01"), so that both ends stay in
// view; the whole text is then its tool tip. full_text() is the text as given.

#include <QLabel>
#include <QString>

namespace brellix {

class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);

    const QString& full_text() const { return full_text_; }
    // As wide as the whole text would like; it gives way down to an ellipsis.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void shorten();

    QString full_text_;
};

}  // namespace brellix
