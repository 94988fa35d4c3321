/*
 * Builds the main window's widget tree and hands back plain pointers to its parts in a MainLayout;
 * Qt's parent-child links own the widgets, so the struct must not outlive the window.
 * build_main_layout() runs the builders from top to bottom, and each fills in the fields that the
 * next ones use as parents. Rows and columns are placed by box layouts, while parts that overlap
 * are placed by the resizeEvent() of their area. The two functions at the end change a finished
 * tree and correct the struct's pointers as they do so.
 */
#include "app/widgets/main_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "view/display_density.h"
#include "app/widgets/image_overlay.h"
#include "app/window_constants.h"

namespace brellix::app {

namespace {

// Auto-fill is needed because a plain child widget does not paint its palette's Window colour by
// itself. The palette is copied, changed in one role and set again, so the other colours stay.
void set_background(QWidget* widget, QColor colour) {
    widget->setAutoFillBackground(true);
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, colour);
    widget->setPalette(colours);
}

QWidget* spacer(int width, QWidget* parent) {
    auto* space = new QWidget(parent);
    space->setFixedWidth(width);
    return space;
}

// A row of a frequency scale: the strip between two corner spacers.
QWidget* scale_row(const QString& area_name, const QString& layer_name, QWidget* parent) {
    // The two spacers are as wide as the left and right scale strips, so the strip between them
    // spans the same columns as the image and a frequency sits at the same x in both.
    auto* row = new QWidget(parent);
    row->setFixedHeight(scale_height_tb);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(spacer(scale_width_lr, row));
    layout->addWidget(new ClipArea(area_name, layer_name, row), 1);
    layout->addWidget(spacer(scale_width_lr, row));
    return row;
}

// Every child covers the whole area; later children are drawn over earlier ones.
class FreePlacementArea : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // children() also lists objects that are no widgets, and the cast drops those; child windows
    // keep their own geometry. A child added after a resize is not fitted until the next one.
    void resizeEvent(QResizeEvent* event) override {
        for (QObject* child : children())
            if (auto* widget = qobject_cast<QWidget*>(child); widget != nullptr && !widget->isWindow())
                widget->setGeometry(QRect(QPoint(0, 0), event->size()));
    }
};

// The image area: the image layer, the overlay over it and the carrier-view
// floater 3 pixels from its lower-right corner.
class ImageArea : public ClipArea {
public:
    // The base constructor has already made the image layer, so the overlay and then the floater
    // are stacked above it in the order they are made here.
    ImageArea(QWidget* parent) : ClipArea("image_container_abs", "image_container", parent) {
        overlay = new ImageOverlay(this);
        floater = new QWidget(this);
        floater->setObjectName("carrierview_floater");
        // As large as the box it holds, which follows the density.
        floater->resize(dp_int(kFloaterWidthDp), dp_int(kFloaterHeightDp));
        // The empty layout without margins lets a widget added to it later fill the whole floater.
        floater->setLayout(new QVBoxLayout);
        floater->layout()->setContentsMargins(0, 0, 0, 0);
    }
    ImageOverlay* overlay;
    QWidget* floater;

protected:
    // The base class fits the image layer first. In an area of 1000 by 600 pixels a floater of 200
    // by 90 lands at x = 1000 - 203 = 797 and y = 600 - 93 = 507. Only a resize of the area moves
    // it, so a floater that changes its own size keeps its old upper-left corner until then.
    void resizeEvent(QResizeEvent* event) override {
        ClipArea::resizeEvent(event);
        overlay->setGeometry(rect());
        floater->move(width() - (floater->width() + kFloaterInset), height() - (floater->height() + kFloaterInset));
        floater->raise();
    }

private:
    // Width and height are in dp and go through dp_int(); the inset below is used as it stands and
    // does not grow with the density.
    static constexpr double kFloaterWidthDp = 200;
    static constexpr double kFloaterHeightDp = 90;
    static constexpr int kFloaterInset = 3;  // pixels
};

// The bar must already have its layout, since the button adds itself there; the order of calls is
// the order in the menu. A null id leaves the button without an objectName, so it cannot be found
// by name.
QPushButton* menu_button(const QString& caption, const char* id, QWidget* bar, bool toggle = false) {
    auto* button = new QPushButton(caption, bar);
    if (id != nullptr) button->setObjectName(id);
    button->setCheckable(toggle);
    // The window's keys act on the whole window; no menu button takes the focus.
    button->setFocusPolicy(Qt::NoFocus);
    // Ignored makes the layout disregard the caption's width, so all the buttons share the bar
    // equally and a long caption cannot widen the window.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    bar->layout()->addWidget(button);
    return button;
}

// A width_dp of 0 means no fixed width: the label takes what the others leave, and a long text is
// cut off instead of widening the window.
QLabel* status_label(const char* id, QWidget* line, int width_dp, const QString& text = {}) {
    auto* label = new QLabel(text, line);
    label->setObjectName(id);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Plain text keeps characters such as < and & in a shown text from being read as markup.
    label->setTextFormat(Qt::PlainText);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(colours);
    QFont font = label->font();
    // The text never gets smaller than 8 pixels: if dp_int(11) gave 7, 8 would be used.
    font.setPixelSize(std::max(8, dp_int(11)));
    label->setFont(font);
    if (width_dp > 0) label->setFixedWidth(dp_int(width_dp));
    else label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->layout()->addWidget(label);
    return label;
}

}  // namespace

// Qt clips a child to its parent's rectangle, and that does the clipping here. The layer gets its
// size in resizeEvent(), not yet in the constructor.
ClipArea::ClipArea(const QString& area_name, const QString& layer_name, QWidget* parent) : QWidget(parent) {
    setObjectName(area_name);
    layer_ = new QWidget(this);
    layer_->setObjectName(layer_name);
}

void ClipArea::resizeEvent(QResizeEvent* event) {
    // The layer covers the area; what it holds is placed inside it, also partly
    // or wholly outside, and only the part within the area is seen.
    (void)event;
    layer_->setGeometry(rect());
}

namespace {

// Returns the layout it was given, so that a caller can make, strip and keep it in one expression.
// The widget passed to the layout's own constructor owns it.
QBoxLayout* bare_layout(QBoxLayout* layout, int spacing = 0) {
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

void build_menu_bar(MainLayout& l, QWidget* window) {
    l.menu_bar = new QWidget(window);
    l.menu_bar->setObjectName("menu_bar");
    l.menu_bar->setFixedHeight(dp_int(35));
    bare_layout(new QHBoxLayout(l.menu_bar));
    l.button_sdr = menu_button("SDR", "button_sdr", l.menu_bar);
    l.button_import = menu_button("Import", nullptr, l.menu_bar);
    l.button_load = menu_button("Load", nullptr, l.menu_bar);
    l.button_analysis = menu_button("Analysis", "button_analysis", l.menu_bar);
    l.button_carrier_views = menu_button("Carrier Views", "button_carrier_views", l.menu_bar);
    l.button_database = menu_button("Database", "button_database", l.menu_bar, true);
    l.button_logbook = menu_button("Logbook", "button_logbook", l.menu_bar, true);
    l.button_notebook = menu_button("Notes", "button_notebook", l.menu_bar, true);
    l.button_more = menu_button("More", "button_more", l.menu_bar);
    l.button_setup = menu_button("Setup", nullptr, l.menu_bar);
    l.button_about = menu_button("About", nullptr, l.menu_bar);
    // A disabled button emits no pressed signal, so these two do nothing until they are enabled.
    l.button_analysis->setEnabled(false);
    l.button_more->setEnabled(false);
}

// The image with the frequency strip above it and the time strips beside it.
void build_view_box(MainLayout& l) {
    // main_view must be set before this call, as it becomes the parent.
    l.view_box = new QWidget(l.main_view);
    l.view_box->setObjectName("view_box");
    auto* view_box = bare_layout(new QVBoxLayout(l.view_box));

    auto* top_row = scale_row("scaleview_top_abs", "scaleview_top", l.view_box);
    // scale_row() returns only the row, so its strip is looked up by objectName. The name must
    // match the one passed above, or the pointer is null; the cast holds because scale_row() gives
    // that name to a ClipArea.
    l.scaleview_top_abs = static_cast<ClipArea*>(top_row->findChild<QWidget*>("scaleview_top_abs"));
    view_box->addWidget(top_row);

    auto* middle_row_widget = new QWidget(l.view_box);
    auto* middle_row = bare_layout(new QHBoxLayout(middle_row_widget));
    l.scaleview_left_abs = new ClipArea("scaleview_left_abs", "scaleview_left", middle_row_widget);
    l.scaleview_left_abs->setFixedWidth(scale_width_lr);
    // Kept as an ImageArea here because the overlay and the floater are members of that class,
    // while the field in MainLayout is only a ClipArea.
    auto* image_area = new ImageArea(middle_row_widget);
    l.image_container_abs = image_area;
    l.image_overlay = image_area->overlay;
    l.carrierview_floater = image_area->floater;
    l.scaleview_right_abs = new ClipArea("scaleview_right_abs", "scaleview_right", middle_row_widget);
    l.scaleview_right_abs->setFixedWidth(scale_width_lr);
    middle_row->addWidget(l.scaleview_left_abs);
    middle_row->addWidget(l.image_container_abs, 1);
    middle_row->addWidget(l.scaleview_right_abs);
    view_box->addWidget(middle_row_widget, 1);
}

// A panel row below the view, of no height while its panel is closed (a
// spacing of -1: the style's).
QWidget* panel_space(const char* id, QWidget* parent, int spacing) {
    auto* space = new QWidget(parent);
    space->setObjectName(id);
    set_background(space, Qt::black);
    bare_layout(new QHBoxLayout(space), spacing);
    // A fixed height sets both minimum and maximum, so the layout cannot open the row for its
    // contents; whoever opens a panel has to set a new height.
    space->setFixedHeight(0);
    return space;
}

// The view with its bottom strip and the two panel rows, the player's place
// beside it, and the log editor's floater over both.
void build_main_box(MainLayout& l, QWidget* window, QBoxLayout* root) {
    // This area has no layout: it stretches both its children, main_box and log_floater, over its
    // full size.
    l.main_box_root = new FreePlacementArea(window);
    l.main_box_root->setObjectName("main_box_root");
    l.main_box_root->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    root->addWidget(l.main_box_root, 1);

    l.main_box = new QWidget(l.main_box_root);
    l.main_box->setObjectName("main_box");
    auto* main_box = bare_layout(new QHBoxLayout(l.main_box), 5);

    l.main_view = new QWidget(l.main_box);
    l.main_view->setObjectName("main_view");
    set_background(l.main_view, QColor(60, 60, 60));
    auto* main_view = bare_layout(new QVBoxLayout(l.main_view));
    main_box->addWidget(l.main_view, 1);

    // Comes after main_view is made and before the bottom row, since the order of adding is the
    // order from top to bottom.
    build_view_box(l);
    main_view->addWidget(l.view_box, 1);
    auto* bottom_row = scale_row("scaleview_bottom_abs", "scaleview_bottom", l.main_view);
    l.scaleview_bottom_abs = static_cast<ClipArea*>(bottom_row->findChild<QWidget*>("scaleview_bottom_abs"));
    main_view->addWidget(bottom_row);
    l.database_widget_space = panel_space("database_widget_space", l.main_view, 5);
    main_view->addWidget(l.database_widget_space);
    l.logbook_widget_space = panel_space("logbook_widget_space", l.main_view, -1);
    main_view->addWidget(l.logbook_widget_space);

    // The player panel's place, held at its width until the panel is put there.
    l.player_widget = new QWidget(l.main_box);
    l.player_widget->setObjectName("player_widget");
    l.player_widget->setFixedWidth(dp_int(350));
    main_box->addWidget(l.player_widget);

    // Made after main_box and so drawn above it.
    l.log_floater = new QWidget(l.main_box_root);
    l.log_floater->setObjectName("log_floater");
    // The floater covers the whole main area and would otherwise take every click meant for the
    // image and the player. Qt withholds mouse events from its children too, so a widget placed in
    // it gets none directly.
    l.log_floater->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void build_status_line(MainLayout& l, QWidget* window) {
    l.status_line = new QWidget(window);
    l.status_line->setObjectName("status_line");
    l.status_line->setFixedHeight(dp_int(14));
    set_background(l.status_line, Qt::black);
    bare_layout(new QHBoxLayout(l.status_line));
    l.label_status_frequency = status_label("label_status_frequency", l.status_line, 100, "Ready.");
    l.label_status_date = status_label("label_status_date", l.status_line, 104);
    l.label_status_time = status_label("label_status_time", l.status_line, 120);
    l.label_status_fileinfo = status_label("label_status_fileinfo", l.status_line, 0);
    l.label_status_info = status_label("label_status_info", l.status_line, 345);
}

}  // namespace

MainLayout build_main_layout(QWidget* window) {
    MainLayout l;
    auto* root = new QVBoxLayout(window);
    root->setContentsMargins(5, 5, 5, 5);
    root->setSpacing(5);
    build_menu_bar(l, window);
    root->addWidget(l.menu_bar);
    // build_main_box() adds its box to root itself, so it has to run between the adding of the
    // menu bar and of the status line.
    build_main_box(l, window, root);
    build_status_line(l, window);
    root->addWidget(l.status_line);
    return l;
}

// Goes through pointers to the fields so that each can be set to null after the deletion. A second
// call then does nothing, and code that uses these buttons must check for null first.
void remove_development_buttons(MainLayout& layout) {
    for (QPushButton** button : {&layout.button_sdr, &layout.button_notebook}) {
        if (*button == nullptr) continue;
        layout.menu_bar->layout()->removeWidget(*button);
        delete *button;
        *button = nullptr;
    }
}

// A null panel, or the one already in place, changes nothing. The blank column's fixed width goes
// with it, so the panel has to bring its own.
void place_player_panel(MainLayout& layout, QWidget* panel) {
    if (panel == nullptr || panel == layout.player_widget) return;
    panel->setParent(layout.main_box);
    // replaceWidget() returns the old layout item, which the caller must delete; the old widget is
    // not deleted with it and goes in the next step.
    delete layout.main_box->layout()->replaceWidget(layout.player_widget, panel);
    delete layout.player_widget;
    layout.player_widget = panel;
}

}  // namespace brellix::app
