#pragma once
// The country and language pickers: a search line, the grid of recent choices
// and groups, and "Close". A press on an entry (or Enter with a single match)
// puts its code in front of the caller's recent list, calls the caller with
// "select" and the pair (name, code) while the popup is still open, and closes
// it; "Close" only closes.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/picker_model.h"
#include "view/widgets/dialog_popup.h"

class QGridLayout;
class QLineEdit;

namespace brellix {
class FocusKeeper;
}

namespace brellix::dialogs {

using PickerCallback = std::function<void(const std::string& command, const PickerChoice& choice)>;

class PickerDialog final : public QWidget {
public:
    PickerDialog(DialogHost& host, std::shared_ptr<const PickerTable> table, PickerGrouping grouping,
                 std::vector<std::string>& recent, PickerCallback callback);

    const PickerModel& model() const { return model_; }
    QLineEdit* search_line() const { return search_; }
    FocusKeeper* focus_keeper() const { return keeper_; }
    void set_popup(DialogPopup popup) { popup_ = popup; }

    void on_text(const QString& text);
    void on_text_validate();
    void on_select(const PickerChoice& choice);
    void on_close();

private:
    void fill_grid();

    std::shared_ptr<const PickerTable> table_;
    PickerGrouping grouping_;
    PickerModel model_;
    PickerCallback callback_;
    DialogPopup popup_;
    QLineEdit* search_ = nullptr;
    QWidget* grid_widget_ = nullptr;
    QGridLayout* grid_ = nullptr;
    FocusKeeper* keeper_ = nullptr;
};

// Open the picker over the program's table; when the table cannot be read the
// window shows why and nothing opens (null).
PickerDialog* show_country_picker(DialogHost& host, PickerCallback callback, std::vector<std::string>& lru_countries);
PickerDialog* show_language_picker(DialogHost& host, PickerCallback callback, std::vector<std::string>& lru_languages);

// The same over a table of the caller's.
PickerDialog* show_picker(DialogHost& host, std::shared_ptr<const PickerTable> table, PickerGrouping grouping,
                          PickerCallback callback, std::vector<std::string>& recent);

}  // namespace brellix::dialogs
