#pragma once
// A one-line text input in a small popup: a title, the line, a discard button on
// the left and a commit button on the right (the caller's captions). Enter and
// the commit button hand over the line as typed unless it is blank; the discard
// button hands over nothing. The answer comes after the popup has closed, so it
// may open the next text input at once.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "view/widgets/dialog_popup.h"

class QLineEdit;
class QPushButton;

namespace brellix {
class FocusKeeper;
}

namespace brellix::dialogs {

using TextInputCallback = std::function<void(const std::optional<std::string>& text)>;

struct TextInputRequest {
    std::string title;
    // The discard button's caption first, the commit button's second.
    std::vector<std::string> action_list;
    std::string input_string;
    // Select the whole text each time the line gets the focus.
    bool select_all = false;
    // Where the cursor goes each time the line gets the focus (a column).
    std::optional<int> cursor_pos;
};

class TextInputDialog final : public QWidget {
public:
    TextInputDialog(DialogHost& host, const TextInputRequest& request, TextInputCallback callback);

    void set_popup(DialogPopup popup) { popup_ = popup; }
    QLineEdit* line() const { return line_; }
    FocusKeeper* focus_keeper() const { return keeper_; }

    void on_enter();
    void on_commit(bool ok);

private:
    void give_focus(bool place_cursor);

    TextInputCallback callback_;
    DialogPopup popup_;
    QLineEdit* line_ = nullptr;
    FocusKeeper* keeper_ = nullptr;
    bool select_all_ = false;
    std::optional<int> cursor_pos_;
};

TextInputDialog* show_text_input(DialogHost& host, const TextInputRequest& request, TextInputCallback callback);

}  // namespace brellix::dialogs
