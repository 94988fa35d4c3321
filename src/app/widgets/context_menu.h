#pragma once
// The right-click menu of the overview image: a column of buttons, each 35
// dp high, that reports the caption of the pressed one to its callback and
// does nothing else. Its owner shows it in a popup and closes that.

#include <QWidget>
#include <functional>
#include <string>

#include "app/context_menu_choice.h"

namespace brellix::app {

class ContextMenu : public QWidget {
public:
    // show_channel: the clicked channel is hidden; show_carrier: the full menu
    // (else play/pause and dismiss only); mark_endtime: the end mark is next.
    ContextMenu(std::function<void(const std::string&)> callback_func, bool show_channel, bool show_carrier,
                bool mark_endtime, QWidget* parent = nullptr);

    // The captions this menu was built with: what a press reports.
    const ContextMenuEvent& events() const { return events_; }
    // The height of the popup that shows it, title included.
    int menu_height() const { return height_; }

private:
    void add_button(const std::string& text);

    std::function<void(const std::string&)> callback_func_;
    ContextMenuEvent events_;
    int height_;
};

}  // namespace brellix::app
