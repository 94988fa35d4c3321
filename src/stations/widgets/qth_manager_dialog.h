#pragma once
// "QTH Manager": the popup in which the user lists, adds, edits and deletes the
// receiving locations of the store, or (selection mode) picks one of them. The
// editor of one location opens in a popup of its own above it. Refused input goes
// to the caller as a (title, text) message and the editor stays open. Both open
// through the dialog host like every dialog of the window.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "stations/qth_container.h"
#include "view/widgets/dialog_popup.h"

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brellix::stations {

struct QthManagerCallbacks {
    // Selection mode: the pressed location (the store's own record); the manager
    // closes after this returns.
    std::function<void(const QthEntry&)> select;
    // Refused input; the host's message box when not given.
    std::function<void(const std::string& title, const std::string& text)> message;
};

// Opens the manager (680 x 500 dp, not closed by a click outside, F1 the setup
// help); a manager still open is closed first.
DialogPopup show_qth_manager(DialogHost& host, QthContainer& store, QthManagerCallbacks callbacks,
                             bool selection_mode = false);

class QthEditor;

class QthManager : public QWidget {
public:
    QthManager(DialogHost& host, QthContainer& store, QthManagerCallbacks callbacks, bool selection_mode);

    // The popup the manager stands in (show_qth_manager sets it).
    void set_popup(DialogPopup popup) { popup_ = popup; }
    void fill_dialog();
    // A press on a location's button (its uuid) or on "Add new QTH" (nothing).
    void on_view(const std::optional<std::string>& uuid);
    Popup* view_popup() const { return view_popup_.popup(); }

private:
    friend class QthEditor;
    void on_editor_command(const std::string& command, const QthEntry* entry, const std::string& text);
    void message(const std::string& title, const std::string& text);

    DialogHost& host_;
    QthContainer& store_;
    QthManagerCallbacks callbacks_;
    bool selection_mode_;
    DialogPopup popup_;
    QVBoxLayout* entry_space_ = nullptr;
    QWidget* entry_box_ = nullptr;
    DialogPopup view_popup_;
};

class QthEditor : public QWidget {
public:
    // The name field takes the keyboard once the editor is on screen.
    QthEditor(QthManager& manager, Scheduler& scheduler, const QthContainer& store, QthEntry entry, bool new_entry,
              bool can_delete);

    // "close", "save" or "delete".
    void on_button(const std::string& action);

private:
    QthManager& manager_;
    const QthContainer& store_;
    QthEntry qth_entry_;
    bool new_entry_;
    QLineEdit* ti_name_ = nullptr;
    QLineEdit* ti_locator_ = nullptr;
    QLineEdit* ti_mwlist_id_ = nullptr;
};

}  // namespace brellix::stations
