// The window's message boxes (one popup at a time from the queue), F1's help
// page and the About box with its links.

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "app/help_page.h"
#include "app/inline_markup.h"
#include "app/widgets/main_window.h"
#include "view/display_density.h"
#include "view/widgets/popup_stack.h"
#include "view/widgets/wrapped_label.h"

namespace brellix::app {

namespace {

QString qt_text(const std::string& text) { return QString::fromStdString(text); }

// The text of a message box, as high as it asks to be while the box has room
// for it, and scrolling once the window cannot hold the box with all its lines.
class BoxText final : public QScrollArea {
public:
    BoxText(WrappedLabel* label, QWidget* parent) : QScrollArea(parent), label_(label) {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        setWidget(label);
        // The box's own background shows behind the text.
        label->setAutoFillBackground(false);
    }
    void set_wanted_height(int height) {
        wanted_height_ = height;
        updateGeometry();
    }
    QSize sizeHint() const override { return {QScrollArea::sizeHint().width(), wanted_height_}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    // The label fills the area, its lines centred in it; lines higher than the
    // area make it as high as they are, beside a scroll bar.
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        int label_height = label_->heightForWidth(width());
        if (label_height > height())
            label_height = label_->heightForWidth(width() - verticalScrollBar()->sizeHint().width());
        label_height = std::max(label_height, height());
        if (label_->height() != label_height) label_->setFixedHeight(label_height);
    }

private:
    WrappedLabel* label_;
    int wanted_height_ = 0;
};

QPushButton* popup_button(const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setFixedHeight(dp_int(40));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

}  // namespace

// Builds the popups of the message-box queue.
class MainWindow::BoxPresenter : public MessageBoxPresenter {
public:
    explicit BoxPresenter(MainWindow& window) : window_(window) {}

    void show(const std::shared_ptr<OpenMessageBox>& box) override {
        const MessageBoxRequest& request = box->request;
        const bool two_buttons = request.button2_text.has_value();
        const double window_width_dp = window_.width() / display_density();
        const MessageBoxSize unwrapped = message_box_size(window_width_dp, request.text, two_buttons);
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* label = new WrappedLabel(qt_text(request.text));
        label->setObjectName("message_box_text");
        label->setAlignment(Qt::AlignCenter);
        auto* text = new BoxText(label, content);
        layout->addWidget(text);
        layout->addSpacing(dp_int(20));
        if (two_buttons) {
            auto* second = popup_button(qt_text(*request.button2_text), content);
            second->setObjectName("message_box_button2");
            QObject::connect(second, &QPushButton::pressed, content, [this, box] { window_.message_boxes_->press(box, 2); });
            layout->addWidget(second);
        }
        auto* first = popup_button(qt_text(request.button1_text), content);
        first->setObjectName("message_box_button1");
        QObject::connect(first, &QPushButton::pressed, content, [this, box] { window_.message_boxes_->press(box, 1); });
        layout->addWidget(first);
        layout->addStretch(1);
        PopupOptions options;
        options.title = qt_text(request.title);
        options.size = QSize(dp_int(unwrapped.width_dp), dp_int(unwrapped.height_dp));
        options.auto_dismiss = false;
        Popup* popup = window_.popups_->open(content, options);
        popups_[box.get()] = popup;
        // The text wraps to the box's width, and the box grows by the lines that
        // adds (within the window; beyond it the text scrolls).
        const MessageBoxSize wrapped =
            message_box_size(window_width_dp, label->line_count_at(popup->content_width()), two_buttons);
        text->set_wanted_height(dp_int(wrapped.label_height_dp));
        window_.popups_->resize_popup(popup, QSize(dp_int(wrapped.width_dp), dp_int(wrapped.height_dp)));
        // At once, not on the next pass of the event loop: the box is up now.
        layout->activate();
        // A box with one button takes Enter as its press; with two the user picks
        // one, since the first may be the one that throws input away.
        if (!two_buttons) {
            first->setAutoDefault(true);
            first->setFocus(Qt::OtherFocusReason);
        }
    }

    void dismiss(const std::shared_ptr<OpenMessageBox>& box) override {
        const auto found = popups_.find(box.get());
        if (found == popups_.end()) return;
        window_.popups_->dismiss(found->second);
        popups_.erase(found);
    }

    Popup* current() const { return popups_.empty() ? nullptr : popups_.begin()->second; }

private:
    MainWindow& window_;
    std::map<const OpenMessageBox*, Popup*> popups_;
};

void MainWindow::install_message_boxes() {
    box_presenter_ = std::make_unique<BoxPresenter>(*this);
    message_boxes_ = std::make_unique<MessageBoxQueue>(*box_presenter_);
}

void MainWindow::message_box(const std::string& title, const std::string& text) {
    message_boxes_->message_box(title, text);
}

void MainWindow::message_box(MessageBoxRequest request) { message_boxes_->message_box(std::move(request)); }

Popup* MainWindow::message_box_popup() const { return static_cast<const BoxPresenter&>(*box_presenter_).current(); }

void MainWindow::open_settings() {
    const std::string_view page = help_page_for(popups_->topmost_content(), seams_.log_editor.is_open());
    const std::string path = (std::filesystem::path(services_.resources_folder) / page).string();
    if (!services_.open_generic || !services_.open_generic(path)) message_box("Error", "Could not open help.");
}

void MainWindow::on_button_about() {
    auto* content = new QWidget;
    content->setObjectName("about_box");
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    auto* label = new QLabel(content);
    label->setTextFormat(Qt::RichText);
    label->setAlignment(Qt::AlignCenter);
    label->setText(qt_text(markup_to_rich_text("[size=24dp]Brellix " + services_.program_version +
                                               "[/size]\nMade by the Brellix developers\n\n"
                                               "This software is provided free of charge.")));
    label->setMinimumHeight(dp_int(40));
    layout->addWidget(label);
    layout->addStretch(1);
    auto* help = popup_button("Help", content);
    auto* licenses = popup_button("Licenses", content);
    auto* homepage = popup_button("Brellix Homepage", content);
    auto* close = popup_button("Close", content);
    for (QPushButton* button : {help, licenses, homepage, close}) layout->addWidget(button);
    PopupOptions options;
    options.title = "About Brellix";
    options.size = QSize(dp_int(about_box_width_dp), dp_int(about_box_height_dp));
    options.auto_dismiss = true;
    Popup* popup = popups_->open(content, options);
    QObject::connect(help, &QPushButton::pressed, this, [this] { open_settings(); });
    QObject::connect(licenses, &QPushButton::pressed, this, [this] { about_show_licenses(); });
    QObject::connect(homepage, &QPushButton::pressed, this, [this] { open_brellix_homepage(); });
    QObject::connect(close, &QPushButton::pressed, this, [this, popup] { popups_->dismiss(popup); });
}

void MainWindow::about_show_licenses() {
    const std::string path = (std::filesystem::path(services_.resources_folder) / "license.txt").string();
    if (!services_.open_generic || !services_.open_generic(path)) message_box("Error", "Could not open license file.");
}

void MainWindow::open_brellix_homepage() {
    if (!services_.open_generic || !services_.open_generic(services_.homepage_address))
        message_box("Error", "Could not open browser.");
}

}  // namespace brellix::app
