/*
 * Shows the store's locations as a column of buttons in one popup and edits a copy of one of them
 * in a second popup. A press goes through on_view, which either hands the stored record to the
 * select callback or opens a QthEditor. The editor checks the typed text against a const store and
 * reports through on_editor_command, so saves and deletes reach the store through the manager. The
 * manager then rebuilds its buttons from the store and closes the editor's popup, unless the store
 * reported a failure.
 */
#include "stations/widgets/qth_manager_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "stations/qth_editing.h"
#include "view/display_density.h"
#include "view/widgets/focus_keeper.h"

namespace brellix::stations {

namespace {

QString qt_text(const std::string& text) { return QString::fromStdString(text); }

// NoFocus keeps the keyboard in the line edits while a button is pressed. The expanding vertical
// policy lets a button fill the height of its row.
QPushButton* button(const QString& text, const char* id, QWidget* parent) {
    auto* pressed = new QPushButton(text, parent);
    pressed->setObjectName(id);
    pressed->setFocusPolicy(Qt::NoFocus);
    pressed->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return pressed;
}

QLabel* field_label(const char* text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setFixedHeight(dp_int(30));
    return label;
}

QLineEdit* field_input(const char* id, const std::string& text, QWidget* parent) {
    auto* input = new QLineEdit(qt_text(text), parent);
    input->setObjectName(id);
    input->setFixedHeight(dp_int(30));
    return input;
}

}  // namespace

DialogPopup show_qth_manager(DialogHost& host, QthContainer& store, QthManagerCallbacks callbacks,
                             bool selection_mode) {
    auto* content = new QthManager(host, store, std::move(callbacks), selection_mode);
    DialogOptions options;
    options.title = "QTH Manager";
    options.size = DialogSize::fixed_dp(680, 500);
    options.click_outside_closes = false;
    options.help = PopupContent::QthManager;
    const DialogPopup popup = open_dialog(host, content, options);
    // The popup handle exists only once the dialog is open, so it cannot go in through the
    // constructor. The Close button and selection mode read popup_ when pressed, by which time it
    // is set.
    content->set_popup(popup);
    return popup;
}

QthManager::QthManager(DialogHost& host, QthContainer& store, QthManagerCallbacks callbacks, bool selection_mode)
    : host_(host), store_(store), callbacks_(std::move(callbacks)), selection_mode_(selection_mode) {
    setObjectName("qth_manager");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(dp_int(15));
    layout->addSpacing(dp_int(10));
    auto* title = new QLabel(selection_mode ? "Click to select a QTH:" : "  Click a QTH to view, modify or delete:", this);
    title->setObjectName("title");
    title->setFixedHeight(dp_int(20));
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(title);
    entry_box_ = new QWidget(this);
    entry_box_->setObjectName("entry_space");
    entry_space_ = new QVBoxLayout(entry_box_);
    entry_space_->setContentsMargins(0, 0, 0, 0);
    entry_space_->setSpacing(dp_int(2));
    layout->addWidget(entry_box_);
    layout->addStretch(1);
    auto* row = new QWidget(this);
    row->setObjectName("close_button_space");
    row->setFixedHeight(dp_int(30));
    auto* row_layout = new QHBoxLayout(row);
    row_layout->setContentsMargins(0, 0, 0, 0);
    row_layout->addStretch(1);
    if (!selection_mode) {  // choosing a location is the only way out of selection mode
        auto* close_button = button("Close", "close_button", row);
        connect(close_button, &QPushButton::clicked, this, [this] { popup_.close(); });
        row_layout->addWidget(close_button, 1);
        row_layout->addStretch(1);
    }
    layout->addWidget(row);
    fill_dialog();
}

void QthManager::fill_dialog() {
    // takeAt passes ownership of the layout item to the caller and returns null once the layout is
    // empty. Deleting the item does not delete its widget.
    while (QLayoutItem* item = entry_space_->takeAt(0)) {
        if (QWidget* old = item->widget()) {  // it may be the button being pressed
            // deleteLater waits for the event loop, so without hide the old buttons would still
            // show in the box beside the new ones.
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    for (const auto& entry : store_.qth_list()) {
        auto* pressed = button(qt_text(qth_button_text(*entry)), "qth_entry", entry_box_);
        // The lambda holds a copy of the uuid, not the entry, so a press looks the record up
        // afresh and copes with one that has since left the store.
        const std::string uuid = entry->uuid_text();
        connect(pressed, &QPushButton::clicked, this, [this, uuid] { on_view(uuid); });
        entry_space_->addWidget(pressed, 1);
    }
    auto* add = button("Add new QTH", "qth_add", entry_box_);
    connect(add, &QPushButton::clicked, this, [this] { on_view(std::nullopt); });
    entry_space_->addWidget(add, 1);
    // One row more than there are locations, for the add button: 3 locations give 4 rows of 32 dp,
    // 128 dp in all. The layout's 2 dp gaps come out of that height.
    entry_box_->setFixedHeight(static_cast<int>(store_.qth_list().size() + 1) * dp_int(32));
}

// Without a uuid the editor starts from a fresh entry, in selection mode too. An existing location
// is edited as a copy, so nothing in the store changes until a save.
void QthManager::on_view(const std::optional<std::string>& uuid) {
    QthEntry entry;
    if (!uuid) {
        entry = store_.get_new_entry();
    } else {
        const QthEntry* stored = store_.get_entry(*uuid);
        if (stored == nullptr) return;
        if (selection_mode_) {
            if (callbacks_.select) callbacks_.select(*stored);
            popup_.close();
            return;
        }
        entry = *stored;
    }
    // The last two arguments are the new-entry flag and whether deletion is allowed: with a single
    // location in the store its Delete button stays off, so the editor cannot empty the list.
    auto* editor = new QthEditor(*this, host_.scheduler(), store_, std::move(entry), !uuid,
                                 store_.qth_list().size() > 1);
    DialogOptions options;
    options.title = uuid ? "View / modify QTH" : "New QTH";
    // 680 x 300 dp: its rows are dp high, and in plain pixels they would not fit
    // at a higher scaling.
    options.size = DialogSize::fixed_dp(680, 300);
    options.click_outside_closes = false;
    view_popup_ = open_dialog(host_, editor, options);
}

void QthManager::message(const std::string& title, const std::string& text) {
    if (callbacks_.message)
        callbacks_.message(title, text);
    else
        host_.message_box(title, text);
}

// entry must point to a record for "save" and "delete"; "message" and "close" never read it and
// get null.
void QthManager::on_editor_command(const std::string& command, const QthEntry* entry, const std::string& text) {
    if (command == "message") {
        message(std::string(kQthInvalidInputTitle), text);
        return;
    }
    // Starting from success lets "close" skip both store calls and still reach the closing line.
    Status saved = succeeded();
    if (command == "delete") saved = store_.delete_qth_entry(entry->uuid_text());
    if (command == "save") saved = store_.update_entry(*entry);
    if (!saved) {  // the change stays in memory; the editor stays open to try again
        message("QTH Manager: Error", "Could not save the QTH list: " + saved.message());
        fill_dialog();
        return;
    }
    // entry points into the editor itself, so the store work has to come before its popup closes.
    // A plain close changed nothing and needs no refill.
    if (command != "close") fill_dialog();
    view_popup_.close();
}

// Works on its own copy of the entry; the store reference is const and serves only the input
// check.
QthEditor::QthEditor(QthManager& manager, Scheduler& scheduler, const QthContainer& store, QthEntry entry,
                     bool new_entry, bool can_delete)
    : manager_(manager), store_(store), qth_entry_(std::move(entry)), new_entry_(new_entry) {
    setObjectName("qth_editor");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* fields = new QWidget(this);
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(dp_int(5));
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    grid->addWidget(field_label("Name:", fields), 0, 0);
    grid->addWidget(field_label("QTH Locator (optional):", fields), 1, 0);
    grid->addWidget(field_label("MWLIST myAM Location (optional):", fields), 2, 0);
    ti_name_ = field_input("ti_name", qth_entry_.name_text(), fields);
    ti_locator_ = field_input("ti_locator", qth_entry_.locator_text(), fields);
    ti_mwlist_id_ = field_input("ti_mwlist_id", qth_entry_.mwlist_id_text(), fields);
    grid->addWidget(ti_name_, 0, 1);
    grid->addWidget(ti_locator_, 1, 1);
    grid->addWidget(ti_mwlist_id_, 2, 1);
    grid->setRowStretch(3, 1);
    layout->addWidget(fields, 1);
    layout->addStretch(1);
    auto* row = new QWidget(this);
    row->setFixedHeight(dp_int(30));
    auto* row_layout = new QHBoxLayout(row);
    row_layout->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char*, QString> buttons[] = {{"btn_close", new_entry ? "Abort" : "Close"},
                                                       {"btn_save", new_entry ? "Save QTH" : "Save Changes"},
                                                       {"btn_delete", "Delete Entry"}};
    for (const auto& [id, text] : buttons) {
        auto* pressed = button(text, id, row);
        // Drops the four characters of "btn_", so "btn_save" becomes the action "save" that
        // on_button expects. A new id needs a prefix of the same length.
        const std::string action = std::string(id).substr(4);
        connect(pressed, &QPushButton::clicked, this, [this, action] { on_button(action); });
        if (action == "delete") pressed->setEnabled(!new_entry && can_delete);
        row_layout->addWidget(pressed, 1);
    }
    layout->addWidget(row);
    (new FocusKeeper(ti_name_, scheduler))->start();
}

void QthEditor::on_button(const std::string& action) {
    if (action == "save") {
        const QthInput typed{ti_name_->text().toStdString(), ti_locator_->text().toStdString(),
                             ti_mwlist_id_->text().toStdString()};
        const auto checked = checked_qth_input(store_, qth_entry_, new_entry_, typed);
        if (!checked) {
            manager_.on_editor_command("message", nullptr, checked.message());
            return;
        }
        // Only checked values reach the copy, so a refused input leaves it as it was. The uuid is
        // not touched, and the store gets the entry back under the identity it had.
        qth_entry_.name = checked.value().name;
        qth_entry_.locator = checked.value().locator;
        qth_entry_.mwlist_id = checked.value().mwlist_id;
        manager_.on_editor_command("save", &qth_entry_, {});
    } else if (action == "delete") {
        manager_.on_editor_command("delete", &qth_entry_, {});
    } else {
        manager_.on_editor_command("close", nullptr, {});
    }
}

}  // namespace brellix::stations
