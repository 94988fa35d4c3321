/*
 * Joins a path line, a file list, a bar of buttons and an action row to one FileBrowserModel that
 * holds the folder and the selection. Clicks, double clicks and bar presses change the model first
 * and redraw from it afterwards, so the model decides what is shown and which actions are enabled.
 * The file, folder and list actions all end in finish, which closes the popup and then calls the
 * caller's callback. The popup handle has to be set once the dialog has been opened, because
 * finish and cancel both close through it.
 */
#include "dialogs/widgets/file_browser_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/widgets/file_list_view.h"
#include "dialogs/widgets/multi_file_dialog.h"
#include "platform/osapi_fontname.h"
#include "view/display_density.h"
#include "view/widgets/font_files.h"
#include "view/widgets/toggle_row.h"

namespace brellix::dialogs {

namespace {

QString qt_text(const std::string& text) { return QString::fromStdString(text); }

QWidget* blank(int width, QWidget* parent) {
    auto* space = new QWidget(parent);
    space->setFixedWidth(width);
    return space;
}

}  // namespace

// The vertical layout has to exist before the build steps run: each of them fetches it through
// layout() and appends its row, so the order of the calls is the order on screen. The first
// listing comes last, when all widgets are there.
FileBrowserDialog::FileBrowserDialog(DialogHost& host, BrowserRequest request, ChooserCallback callback,
                                     const PlaceSystem& places)
    : host_(host), model_(std::move(request), places), callback_(std::move(callback)) {
    setObjectName("file_browser");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    build_path_line();
    listing_ = new FileListView(this);
    listing_->setFont(font_from_file(get_local_text_font()));
    listing_->set_on_click([this](const std::string& path) { on_click(path); });
    listing_->set_on_open([this](const std::string& path) { on_open(path); });
    // A submitted file is selected first, so that load_file asks the model for a result with this
    // file as the selection.
    listing_->set_on_submit([this](const std::string& path) {
        on_click(path);
        load_file();
    });
    // The only stretch in the column: the other rows have fixed heights, so the list takes all the
    // height that is left.
    layout->addWidget(listing_, 1);
    build_bar();
    build_action_row();
    listing_->show_listing(model_);
}

void FileBrowserDialog::build_path_line() {
    auto* row = new QWidget(this);
    row->setFixedHeight(dp_int(40));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(blank(dp_int(20), row));
    auto* label = new QLabel("Path:", row);
    label->setFixedSize(dp_int(50), dp_int(30));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    line->addWidget(label);
    path_line_ = new QLineEdit(qt_text(model_.path_line()), row);
    path_line_->setObjectName("ti_pathname");
    path_line_->setFont(font_from_file(get_local_text_font()));
    path_line_->setFixedHeight(dp_int(30));
    connect(path_line_, &QLineEdit::returnPressed, this, [this] { on_path_input(); });
    line->addWidget(path_line_, 1);
    // Balances the left side, where the 20 dp gap and the 50 dp label also add up to 70 dp, so the
    // input stands about in the middle.
    line->addWidget(blank(dp_int(70), row));
    static_cast<QVBoxLayout*>(layout())->addWidget(row);
}

void FileBrowserDialog::build_bar() {
    bar_ = new QWidget(this);
    bar_->setObjectName("drive_button_space");
    bar_->setFixedHeight(dp_int(30));
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const std::vector<std::string> captions = model_.bar_captions();
    // With places the bar is a ToggleRow that can show buttons as held down; otherwise it is a row
    // of plain buttons of equal width. Both report the index of the caption, so the order of
    // bar_captions is what open_bar_button relies on.
    if (model_.has_places()) {
        places_row_ = new ToggleRow({}, bar_);
        for (const std::string& caption : captions) places_row_->add_button(qt_text(caption));
        places_row_->set_on_press([this](int index) { open_bar_button(static_cast<std::size_t>(index)); });
        places_row_->set_down_where([this](int i) { return model_.bar_down()[static_cast<std::size_t>(i)]; });
        row->addWidget(places_row_);
    } else {
        const QFont font = font_from_file(get_local_text_font());
        for (std::size_t i = 0; i < captions.size(); ++i) {
            auto* button = new QPushButton(qt_text(captions[i]), bar_);
            button->setFont(font);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            connect(button, &QPushButton::pressed, this, [this, i] { open_bar_button(i); });
            row->addWidget(button, 1);
        }
    }
    static_cast<QVBoxLayout*>(layout())->addWidget(bar_);
}

void FileBrowserDialog::build_action_row() {
    button_box_ = new QWidget(this);
    button_box_->setObjectName("button_box");
    button_box_->setFixedHeight(dp_int(40));
    auto* row = new QHBoxLayout(button_box_);
    row->setContentsMargins(0, 0, 0, 0);
    // Appends one button, each with the same stretch, so the row is shared equally whether it ends
    // up with two, three or four buttons.
    const auto add = [&](const QString& text, const char* name) {
        auto* button = new QPushButton(text, button_box_);
        button->setObjectName(name);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        row->addWidget(button, 1);
        return button;
    };
    // "Cancel" acts on release, the others on press.
    connect(add("Cancel", "button_cancel"), &QPushButton::clicked, this, [this] { cancel(); });
    button_file_ = add(qt_text(model_.file_caption()), "button_file");
    // Stays disabled until the first show_selection asks the model whether the file action is
    // possible.
    button_file_->setEnabled(false);
    connect(button_file_, &QPushButton::pressed, this, [this] { load_file(); });
    if (model_.has_list_button())
        connect(add("Select multiple files", "button_list"), &QPushButton::pressed, this, [this] { select_list(); });
    // Without a folder action button_folder_ stays null, which show_selection checks before it
    // touches the button.
    if (model_.has_folder_button()) {
        button_folder_ = add(qt_text(model_.folder_caption()), "button_folder");
        button_folder_->setEnabled(false);
        connect(button_folder_, &QPushButton::pressed, this, [this] { load_folder(); });
    }
    static_cast<QVBoxLayout*>(layout())->addWidget(button_box_);
}

void FileBrowserDialog::show_selection() {
    path_line_->setText(qt_text(model_.path_line()));
    button_file_->setEnabled(model_.file_enabled());
    if (button_folder_ != nullptr) button_folder_->setEnabled(model_.folder_enabled());
}

void FileBrowserDialog::on_path_input() {
    model_.enter_path(path_line_->text().toStdString());
    listing_->show_listing(model_);
}

// The new folder is listed before the path line and the action buttons are refreshed; places_row_
// is null when the bar shows plain buttons.
void FileBrowserDialog::open_bar_button(std::size_t index) {
    model_.press_bar_button(index);
    if (places_row_ != nullptr)
        places_row_->set_down_where([this](int i) { return model_.bar_down()[static_cast<std::size_t>(i)]; });
    listing_->show_listing(model_);
    show_selection();
}

// Only the marks in the list change here, the entries are not listed again, so a click keeps the
// items and the scroll range.
void FileBrowserDialog::on_click(const std::string& path) {
    model_.select(path);
    listing_->show_selection(model_);
    show_selection();
}

// When the model opens the folder everything is redrawn. When it refuses, the entries stay and
// only their marks are renewed; the path line and the buttons are left as they were.
void FileBrowserDialog::on_open(const std::string& path) {
    if (model_.open(path)) {
        listing_->show_listing(model_);
        show_selection();
    } else {
        listing_->show_selection(model_);  // marks the folder locked
    }
}

// An empty result means the model has nothing to hand over: the browser then stays open and the
// callback is not called.
void FileBrowserDialog::load_file() {
    if (auto result = model_.file_result()) finish(std::move(*result));
}

void FileBrowserDialog::load_folder() {
    if (auto result = model_.folder_result()) finish(std::move(*result));
}

void FileBrowserDialog::select_list() {
    // The callback may come after this browser has been deleted. The QPointer turns null in that
    // case and the chosen list is dropped.
    QPointer<FileBrowserDialog> self(this);
    show_multi_file_selection(host_, model_.list_start_folder(), [self](const FileSelection& selection) {
        if (self) self->load_list(selection);
    });
}

void FileBrowserDialog::load_list(const FileSelection& selection) { finish(model_.list_result(selection)); }

void FileBrowserDialog::cancel() { popup_.close(); }

void FileBrowserDialog::finish(ChooserResult result) {
    // The content goes with its popup: nothing of it is touched after the close.
    ChooserCallback callback = std::move(callback_);
    // A moved-from std::function may still hold something, so it is emptied explicitly; a second
    // call of finish would then find no callback and report nothing twice.
    callback_ = nullptr;
    popup_.close();
    if (callback) callback(result.selection, result.folder);
}

FileBrowserDialog* show_file_browser(DialogHost& host, BrowserRequest request, ChooserCallback callback) {
    DialogOptions options;
    // The title has to be read before the request is moved into the dialog below.
    options.title = qt_text(request.title);
    options.size = DialogSize::window_fraction(0.9, 0.9);
    auto* content = new FileBrowserDialog(host, std::move(request), std::move(callback));
    // open_dialog needs the finished content, so the handle can only be stored afterwards; until
    // then cancel and finish have no opened popup to close.
    content->set_popup(open_dialog(host, content, options));
    return content;
}

}  // namespace brellix::dialogs
