#pragma once
// The small floating "Carrier View" box shown over the overview image while a
// carrier view is open: a read-out line and a Close button. The box never
// removes itself; its owner does that in the close callback.

#include <QFrame>
#include <functional>
#include <string_view>

class QLabel;
class QPushButton;

namespace brellix::app {

class CarrierInfoBox : public QFrame {
public:
    CarrierInfoBox(std::function<void()> close_callback, QWidget* parent = nullptr);
    // Bold at size 22.
    void set_info_text(std::string_view text);
    QLabel* info_label() const { return info_; }
    QPushButton* close_button() const { return close_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> close_callback_;
    QLabel* info_;
    QPushButton* close_;
};

}  // namespace brellix::app
