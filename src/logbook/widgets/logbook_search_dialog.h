#pragma once
// The "Find in Logbook" dialog: four filter fields, the presets, the search
// button and the result list. It paints its model (logbook/logbook_search.h) and
// forwards input to it. It opens in a popup of the window's popup stack and closes
// itself with "Close"; every search text and preset it keeps lands in the
// window's search parameters, lent to it.

#include <QWidget>
#include <array>
#include <memory>

#include "logbook/logbook_search.h"

class QLineEdit;
class QPushButton;

namespace brellix {

class LogRowList;
class Popup;
class PopupStack;

class LogbookSearchDialog : public QWidget {
public:
    LogbookSearchDialog(LogbookSearchHost& host, LogbookPickers& pickers, Scheduler& scheduler,
                        nlohmann::ordered_json& search_parameters, nlohmann::ordered_json& lru_countries,
                        std::function<LogbookAccess()> logbook = get_logbook_container, QWidget* parent = nullptr);

    LogbookSearch& model() { return model_; }
    LogRowList* results() const { return results_; }
    QLineEdit* input(SearchField field) const { return inputs_[static_cast<std::size_t>(field)]; }

    // "Close" runs this; the popup that holds the dialog closes.
    void set_on_close(std::function<void()> on_close) { on_close_ = std::move(on_close); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* build_filters();
    QWidget* build_presets();
    void show_inputs();
    void show_results();
    void show_presets();
    // Runs a model action that may change inputs, results and presets.
    template <typename Action>
    void act(Action action);
    void set_input_focus();
    void set_input_focus_recheck();

    LogbookSearch model_;
    Scheduler& scheduler_;
    std::array<QLineEdit*, 4> inputs_{};
    std::array<QPushButton*, 4> preset_buttons_{};
    LogRowList* results_ = nullptr;
    std::function<void()> on_close_;
    ScheduledTimer focus_timer_;
};

// Opens the dialog in a popup of 1050 by 750 dp titled "Find in Logbook", which
// a click outside does not close.
Popup* show_logbook_dialog(PopupStack& popups, LogbookSearchHost& host, LogbookPickers& pickers,
                           Scheduler& scheduler, nlohmann::ordered_json& search_parameters,
                           nlohmann::ordered_json& lru_countries);

}  // namespace brellix
