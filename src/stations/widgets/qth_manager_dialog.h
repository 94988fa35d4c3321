#pragma once
// "QTH Manager": the popup in which the user lists, adds, edits and deletes the
// receiving locations of the store, or (selection mode) picks one of them. The
// editor of one location opens in a popup of its own above it. Refused input goes
// to the caller as a (title, text) message and the editor stays open.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "stations/qth_container.h"
#include "view/widgets/popup_stack.h"

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace brellix::stations {

struct QthManagerCallbacks {
    // Selection mode: the pressed location (the store's own record); the manager
    // closes after this returns.
    std::function<void(const QthEntry&)> select;
    std::function<void(const std::string& title, const std::string& text)> message;
};

// Opens the manager on `popups` (680 x 500 dp, not closed by a click outside).
Popup* show_qth_manager(PopupStack& popups, QthContainer& store, QthManagerCallbacks callbacks,
                        bool selection_mode = false);

class QthEditor;

class QthManager : public QWidget {
public:
    QthManager(PopupStack& popups, QthContainer& store, QthManagerCallbacks callbacks, bool selection_mode,
               std::function<void()> close);

    void fill_dialog();
    // A press on a location's button (its uuid) or on "Add new QTH" (nothing).
    void on_view(const std::optional<std::string>& uuid);
    Popup* view_popup() const { return view_popup_; }

private:
    friend class QthEditor;
    void on_editor_command(const std::string& command, const QthEntry* entry, const std::string& text);

    PopupStack& popups_;
    QthContainer& store_;
    QthManagerCallbacks callbacks_;
    bool selection_mode_;
    std::function<void()> close_;
    QVBoxLayout* entry_space_ = nullptr;
    QWidget* entry_box_ = nullptr;
    QPointer<Popup> view_popup_;
};

class QthEditor : public QWidget {
public:
    QthEditor(QthManager& manager, const QthContainer& store, QthEntry entry, bool new_entry, bool can_delete);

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
