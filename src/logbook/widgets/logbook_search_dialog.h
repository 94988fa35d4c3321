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
#include "view/widgets/dialog_popup.h"

class QLineEdit;
class QPushButton;

namespace brellix {

class LogRowList;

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
    // Keeps what the dialog's host needs for as long as the dialog lives.
    void keep(std::shared_ptr<void> owned) { owned_ = std::move(owned); }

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

    LogbookSearch model_;
    std::array<QLineEdit*, 4> inputs_{};
    std::array<QPushButton*, 4> preset_buttons_{};
    LogRowList* results_ = nullptr;
    std::function<void()> on_close_;
    std::shared_ptr<void> owned_;
};

// Opens the dialog in a popup of 1050 by 750 dp titled "Find in Logbook", which
// a click outside does not close; its messages go to the host's message boxes.
DialogPopup show_logbook_dialog(DialogHost& host, LogbookPickers& pickers, nlohmann::ordered_json& search_parameters,
                                nlohmann::ordered_json& lru_countries);

}  // namespace brellix
