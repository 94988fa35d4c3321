#pragma once
// The widget tree of the main window: menu bar, view area with the image, its
// four scale strips, overlay and floaters, the two panel rows, the player panel
// and the status line. Every widget that other code reaches carries its id as
// objectName.

#include <QWidget>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace brellix::app {

class ImageOverlay;

// A clipping area: shows only what lies inside it of its one free layer.
class ClipArea : public QWidget {
public:
    ClipArea(const QString& area_name, const QString& layer_name, QWidget* parent);
    QWidget* layer() const { return layer_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* layer_;
};

struct MainLayout {
    QWidget* menu_bar = nullptr;
    QPushButton* button_sdr = nullptr;
    QPushButton* button_import = nullptr;
    QPushButton* button_load = nullptr;
    QPushButton* button_analysis = nullptr;
    QPushButton* button_carrier_views = nullptr;
    QPushButton* button_database = nullptr;
    QPushButton* button_logbook = nullptr;
    QPushButton* button_notebook = nullptr;
    QPushButton* button_more = nullptr;
    QPushButton* button_setup = nullptr;
    QPushButton* button_about = nullptr;

    QWidget* main_box_root = nullptr;
    QWidget* main_box = nullptr;
    QWidget* main_view = nullptr;
    QWidget* view_box = nullptr;
    ClipArea* scaleview_top_abs = nullptr;
    ClipArea* scaleview_bottom_abs = nullptr;
    ClipArea* scaleview_left_abs = nullptr;
    ClipArea* scaleview_right_abs = nullptr;
    ClipArea* image_container_abs = nullptr;
    ImageOverlay* image_overlay = nullptr;
    QWidget* carrierview_floater = nullptr;
    QWidget* database_widget_space = nullptr;
    QWidget* logbook_widget_space = nullptr;
    QWidget* player_widget = nullptr;
    QWidget* log_floater = nullptr;

    QWidget* status_line = nullptr;
    QLabel* label_status_frequency = nullptr;
    QLabel* label_status_date = nullptr;
    QLabel* label_status_time = nullptr;
    QLabel* label_status_fileinfo = nullptr;
    QLabel* label_status_info = nullptr;
};

// Builds the tree into `window` (which gets a vertical layout, margin 5, spacing 5).
MainLayout build_main_layout(QWidget* window);

// Drops the development build's two extra menu buttons ("SDR", "Notes").
void remove_development_buttons(MainLayout& layout);

// Puts the player panel's widget in place of the blank column that holds its
// place; the layout owns it from then on.
void place_player_panel(MainLayout& layout, QWidget* panel);

}  // namespace brellix::app
