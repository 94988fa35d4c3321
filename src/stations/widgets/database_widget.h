#pragma once
// The station database panel in the main window: region buttons at the left, the
// stations of the tuned channel in a scrolling list, two detail lines and "Add
// Log for Station" below. The state and its rules live in DatabasePanel; this
// widget shows it and forwards presses, clicks and scrolls.

#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/utc_time.h"
#include "stations/database_panel.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace brellix::stations {

class ClickableDatabaseLabel;

struct DatabaseWidgetCallbacks : DatabasePanelCallbacks {
    // A problem the window shows in its message box (title, text): the country
    // table that cannot be read.
    std::function<void(const std::string& title, const std::string& text)> message;
    // "Download Station List", offered in place of a list that could not be read.
    std::function<void()> download_station_list;
};

class DatabaseWidget : public QWidget {
public:
    // The first panel of a run reads the station list at `turtle_path`; later ones
    // reuse it (station_list_of_the_run).
    DatabaseWidget(DatabaseWidgetCallbacks callbacks, const std::filesystem::path& turtle_path,
                   QWidget* parent = nullptr);
    ~DatabaseWidget() override;

    void on_frequency_changed(std::optional<int> frequency_khz);
    void on_time_changed(UtcTime time);
    void on_frequency_exact(std::optional<double> frequency_exact_khz = std::nullopt);

    const DatabasePanel& panel() const { return *panel_; }
    std::vector<ClickableDatabaseLabel*> row_labels() const { return row_labels_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_layout();
    QWidget* build_list_column();
    QWidget* build_problem_box(QWidget* parent);
    void install_location_buttons();
    void rebuild_rows();
    void refresh();
    void on_row_clicked(ClickableDatabaseLabel* row, bool open);

    std::unique_ptr<DatabasePanel> panel_;
    std::function<void()> download_station_list_;
    QVBoxLayout* location_button_space_ = nullptr;
    std::vector<QPushButton*> location_buttons_;  // the regions, then "All"
    QScrollArea* scrlv_ = nullptr;
    QWidget* list_space_ = nullptr;
    std::vector<ClickableDatabaseLabel*> row_labels_;
    QLabel* description1_ = nullptr;
    QLabel* description2_ = nullptr;
    QPushButton* btn_add_log_ = nullptr;
};

}  // namespace brellix::stations
