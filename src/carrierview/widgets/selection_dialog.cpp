/*
 * Puts a SelectionModel on screen and carries its answers to the caller's callback. show() either
 * answers at once or opens the list; from then on a press goes to the model first and then to
 * follow(), which brings the popup into line with the model and passes on an answer if there is
 * one. The button handlers and the stop action of a pending question keep the object alive through
 * shared_from_this(), so it has to be made by make_shared.
 */
#include "carrierview/widgets/selection_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "carrierview/widgets/dialog_parts.h"
#include "view/display_density.h"

namespace brellix::carrierview {

namespace {

// One opening of the list: the model and the popup it has open. The buttons'
// handlers hold it; it goes with the last of them.
class SelectionDialog final : public std::enable_shared_from_this<SelectionDialog> {
public:
    SelectionDialog(DialogHost& host, SelectionInput input, SelectionCallback callback)
        : host_(host), model_(std::move(input)), callback_(std::move(callback)) {}

    void show() {
        // An immediate answer opens no popup, so no handler keeps the object and it ends with the
        // caller's temporary pointer.
        if (auto answer = model_.show()) {
            answer_(*answer);
            return;
        }
        open_selection();
    }

private:
    void open_selection();
    void open_view_choice();
    void add_rows(QVBoxLayout* layout, const std::vector<SelectionRow>& rows);
    // After a press: the popup the model has open is the one on screen.
    void follow(const std::optional<SelectionAnswer>& answer);
    void answer_(const SelectionAnswer& answer);

    // Kept by reference: the host has to outlive the handlers, since a later press may open the
    // chooser in it.
    DialogHost& host_;
    SelectionModel model_;
    SelectionCallback callback_;
    DialogPopup popup_;
    // The popup on screen as of the last opening or press; follow() compares it with the model's.
    SelectionModel::Popup shown_ = SelectionModel::Popup::none;
};

void SelectionDialog::add_rows(QVBoxLayout* layout, const std::vector<SelectionRow>& rows) {
    for (const SelectionRow& row : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(0);
        for (const SelectionCell& cell : row) {
            if (cell.kind == SelectionCell::Kind::placeholder) {
                // Same stretch as a button, so an empty cell keeps its column and the buttons
                // beside it do not widen.
                line->addWidget(fixed_height_spacer(35), 1);
                continue;
            }
            auto* button = button_of_height(QString::fromStdString(cell.text), 35);
            auto self = shared_from_this();
            if (cell.kind == SelectionCell::Kind::frequency)
                QObject::connect(button, &QPushButton::pressed, button,
                                 [self, f = cell.frequency_khz] { self->follow(self->model_.press_frequency(f)); });
            else
                QObject::connect(button, &QPushButton::pressed, button, [self, p = cell.position] {
                    // Only a press that yields a question gets a stop action. The action holds the
                    // object and the position, so it still works after this handler returns, and
                    // its result goes through follow() like a press.
                    auto question = self->model_.press_pending(p);
                    if (question)
                        question->message.action2 = [self, p] { self->follow(self->model_.stop_generation(p)); };
                    self->follow(question);
                });
            line->addWidget(button, 1);
        }
        layout->addLayout(line);
    }
}

void SelectionDialog::open_selection() {
    const SelectionLayout& look = model_.layout();
    auto* content = new QWidget;
    content->setObjectName(kSelectionDialogName);
    auto* layout = new QVBoxLayout(content);
    layout->setSpacing(0);
    add_rows(layout, look.frequency_rows);
    if (look.pending_label) {
        auto* label = new QLabel(SelectionModel::kPendingLabel);
        label->setFixedSize(dp_int(600), dp_int(35));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        layout->addWidget(label);
        add_rows(layout, look.pending_rows);
    }
    layout->addWidget(fixed_height_spacer(35));
    auto self = shared_from_this();
    if (look.close_view_button) {
        auto* close_view = button_of_height(SelectionModel::kCloseViewText, 35);
        QObject::connect(close_view, &QPushButton::pressed, close_view,
                         [self] { self->follow(self->model_.press_close_view()); });
        layout->addWidget(close_view);
    }
    auto* close = button_of_height("Close", 35);
    // No frequency stands for Close here and for Cancel in the chooser.
    QObject::connect(close, &QPushButton::pressed, close, [self] { self->follow(self->model_.press_frequency(std::nullopt)); });
    layout->addWidget(close);
    DialogOptions options;
    options.title = "Select existing carrier view";
    // The size comes from the model, not from the rows added above, so a new row here needs its
    // height counted there.
    options.size = DialogSize::fixed_dp(look.width_dp, look.height_dp);
    popup_ = open_dialog(host_, content, options);
    shown_ = SelectionModel::Popup::selection;
}

void SelectionDialog::open_view_choice() {
    const ViewChoice& choice = model_.view_choice();
    auto* content = new QWidget;
    content->setObjectName(kSelectionDialogName);
    auto* layout = new QVBoxLayout(content);
    layout->setSpacing(0);
    auto self = shared_from_this();
    for (const ExistingView& view : choice.views) {
        auto* button = button_of_height(QString::fromStdString(view.desc), 35);
        QObject::connect(button, &QPushButton::pressed, button,
                         [self, key = view.key] { self->follow(self->model_.press_view(key)); });
        layout->addWidget(button);
    }
    layout->addWidget(fixed_height_spacer(35));
    auto* cancel = button_of_height("Cancel", 35);
    QObject::connect(cancel, &QPushButton::pressed, cancel, [self] { self->follow(self->model_.press_frequency(std::nullopt)); });
    layout->addWidget(cancel);
    DialogOptions options;
    options.title = QString::fromStdString(choice.title);
    options.size = DialogSize::fixed_dp(choice.width_dp, choice.height_dp);
    popup_ = open_dialog(host_, content, options);
}

void SelectionDialog::follow(const std::optional<SelectionAnswer>& answer) {
    // An unchanged popup, as under a question about a pending generation, is left open. If the
    // model went from selection to view_choice, the list is closed and the chooser opened; if it
    // went to none, the popup is only closed.
    if (model_.popup() != shown_) {
        popup_.close();
        shown_ = model_.popup();
        if (shown_ == SelectionModel::Popup::view_choice) open_view_choice();
    }
    // Last, so the callback runs with the popups already settled.
    if (answer) answer_(*answer);
}

void SelectionDialog::answer_(const SelectionAnswer& answer) {
    if (callback_) callback_(answer);
}

}  // namespace

void show_selection_dialog(DialogHost& host, SelectionInput input, SelectionCallback callback) {
    std::make_shared<SelectionDialog>(host, std::move(input), std::move(callback))->show();
}

}  // namespace brellix::carrierview
