#include "dialogs/widgets/text_input_dialog.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/text_input.h"
#include "view/display_density.h"
#include "view/widgets/focus_keeper.h"

namespace brellix::dialogs {

namespace {

QString caption(const std::vector<std::string>& captions, std::size_t index) {
    return index < captions.size() ? QString::fromStdString(captions[index]) : QString();
}

}  // namespace

TextInputDialog::TextInputDialog(DialogHost& host, const TextInputRequest& request, TextInputCallback callback)
    : callback_(std::move(callback)), select_all_(request.select_all), cursor_pos_(request.cursor_pos) {
    setObjectName("string_input");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(dp_int(10));
    line_ = new QLineEdit(QString::fromStdString(request.input_string), this);
    line_->setObjectName("ti_string");
    line_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(line_, &QLineEdit::returnPressed, this, [this] { on_enter(); });
    layout->addWidget(line_, 1);
    auto* row = new QWidget(this);
    auto* buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto* abort = new QPushButton(caption(request.action_list, 0), row);
    abort->setObjectName("btn_abort");
    auto* commit = new QPushButton(caption(request.action_list, 1), row);
    commit->setObjectName("btn_commit");
    for (QPushButton* button : {abort, commit}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        buttons->addWidget(button, 1);
    }
    connect(abort, &QPushButton::clicked, this, [this] { on_commit(false); });
    connect(commit, &QPushButton::clicked, this, [this] { on_commit(true); });
    layout->addWidget(row, 1);
    keeper_ = new FocusKeeper(line_, host.scheduler(), [this] { give_focus(true); }, [this] { give_focus(false); });
    keeper_->start();
}

void TextInputDialog::give_focus(bool place_cursor) {
    if (place_cursor && cursor_pos_) line_->setCursorPosition(*cursor_pos_);
    if (select_all_) line_->selectAll();
}

void TextInputDialog::on_enter() { on_commit(true); }

void TextInputDialog::on_commit(bool ok) {
    const auto answer = text_input_answer(ok, line_->text().toStdString());
    if (!answer) return;
    TextInputCallback callback = std::move(callback_);
    callback_ = nullptr;
    keeper_->stop();
    popup_.close();
    if (callback) callback(*answer);
}

TextInputDialog* show_text_input(DialogHost& host, const TextInputRequest& request, TextInputCallback callback) {
    auto* content = new TextInputDialog(host, request, std::move(callback));
    DialogOptions options;
    options.title = QString::fromStdString(request.title);
    options.size = DialogSize::fixed_dp(680, 150);
    content->set_popup(open_dialog(host, content, options));
    return content;
}

}  // namespace brellix::dialogs
