#pragma once
// The logbook panel below the overview image: the logs of the tuned frequency,
// newest first, those inside the loaded data file's date span in yellow, and the
// buttons to search, add, view or edit a log, tune the player to it and open its
// clip. It only paints its model (logbook/logbook_panel_model.h) and forwards
// input to it; everything that needs the window goes to the host.

#include <QWidget>
#include <memory>

#include "logbook/logbook_panel_model.h"

class QPushButton;

namespace brellix {

class LogRowList;

class LogbookWidget : public QWidget {
public:
    // Gets the logbook store (get_logbook_container()) and keeps its load result.
    LogbookWidget(LogbookPanelHost& host, QWidget* parent = nullptr);
    // With a given store, clip opener and clip folder (tests).
    LogbookWidget(LogbookPanelHost& host, LogbookAccess access, ClipOpener& opener,
                  std::function<std::filesystem::path()> recordings_folder, QWidget* parent = nullptr);

    // The owner discards a panel whose load failed, without showing it.
    LogbookLoadState get_logbook_container_load_state() const { return model_.get_logbook_container_load_state(); }
    void on_frequency_changed(std::optional<double> frequency_khz, std::optional<UtcTime> date_start,
                              std::optional<UtcTime> date_end);
    // Rebuilds the list, after a log was saved or deleted.
    void update_list();

    const LogbookPanelModel& model() const { return model_; }
    LogRowList* list() const { return list_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void build_list();
    void show_rebuilt_list();
    void show_rows();
    void show_buttons();

    LogbookPanelModel model_;
    LogRowList* list_ = nullptr;
    QPushButton* view_edit_ = nullptr;
    QPushButton* set_player_ = nullptr;
    QPushButton* play_ = nullptr;
    QPushButton* show_ = nullptr;
};

}  // namespace brellix
