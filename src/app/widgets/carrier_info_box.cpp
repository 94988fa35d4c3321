/*
 * Builds a fixed-size box of three rows over a translucent background that it paints itself. The
 * owner sets the read-out through set_info_text(), and a press on Close goes straight to the
 * owner's callback.
 */
#include "app/widgets/carrier_info_box.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "view/display_density.h"
#include "app/inline_markup.h"

namespace brellix::app {

CarrierInfoBox::CarrierInfoBox(std::function<void()> close_callback, QWidget* parent)
    : QFrame(parent), close_callback_(std::move(close_callback)) {
    setObjectName("carrier_info_box");
    setFixedSize(dp_int(200), dp_int(90));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(3);
    auto* title = new QLabel(QString::fromStdString(markup_to_rich_text("Carrier View")), this);
    title->setTextFormat(Qt::RichText);
    info_ = new QLabel(this);
    info_->setObjectName("carrier_view_infotext");
    info_->setTextFormat(Qt::RichText);
    close_ = new QPushButton("Close", this);
    close_->setObjectName("close_button");
    close_->setStyleSheet("background-color: rgba(204, 204, 204, 204);");
    // An ignored vertical size hint together with equal stretch gives the three rows the same
    // share of the height, whatever their text needs.
    for (QWidget* child : {static_cast<QWidget*>(title), static_cast<QWidget*>(info_), static_cast<QWidget*>(close_)}) {
        child->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
        layout->addWidget(child, 1);
    }
    QObject::connect(close_, &QPushButton::pressed, this, [this] {
        // An empty callback is allowed; the press then does nothing.
        if (close_callback_) close_callback_();
    });
}

void CarrierInfoBox::set_info_text(std::string_view text) {
    // The text is joined in before the conversion, so markup inside it takes effect too.
    info_->setText(QString::fromStdString(markup_to_rich_text("[size=22][b]" + std::string(text) + "[/b]")));
}

void CarrierInfoBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Filled before the frame is drawn, so the frame stays on top; at 0.6 opacity the image behind
    // shows through.
    painter.fillRect(rect(), QColor::fromRgbF(0.1f, 0.4f, 0.4f, 0.6f));
    QFrame::paintEvent(event);
}

}  // namespace brellix::app
