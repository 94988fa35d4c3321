// The analysis view of the main window: the loaded data set, the overview image
// on show with its four scale strips and overlay, their redraw and placement,
// the image rebuild, the wheel step and the conversions between view positions
// and frequency or date.

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "view/display_density.h"
#include "app/view_coordinates.h"
#include "app/widgets/image_overlay.h"
#include "app/widgets/main_window.h"
#include "app/widgets/overview_image_widget.h"
#include "view/widgets/popup_stack.h"
#include "app/widgets/image_texture.h"

namespace brellix::app {

namespace {

QPixmap strip_texture(const Image& image) {
    return image_to_texture(image_from_rgb_bytes(image.width(), image.height(), image.bytes(), image.channels()));
}

// A strip as a widget of its own size that lets the pointer through.
QWidget* strip_widget(const QPixmap& texture, QWidget* holder) {
    auto* widget = new TextureWidget(texture, holder);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget->show();
    return widget;
}

void drop_widget(QWidget*& widget) {
    if (widget == nullptr) return;
    // Later, not now: the widget may be in the middle of the event that led here.
    widget->hide();
    widget->deleteLater();
    widget = nullptr;
}

}  // namespace

// What the load flow asks of the window.
class MainWindow::ViewHost final : public LoadFlowHost {
public:
    explicit ViewHost(MainWindow& window) : w_(window) {}
    std::unique_ptr<ProgressPopup> load_popup(const std::string& text) override { return w_.load_popup(text); }
    void message_box(MessageBoxRequest request) override { w_.message_box(std::move(request)); }
    void show_view(bool strips, bool scroll) override {
        w_.sync_image_widget();
        if (strips) w_.reload_scales();
        w_.align_content();
        w_.update_player_marker(scroll);
    }
    void clear_view() override {
        w_.sync_image_widget();
        w_.clear_view_marks();
    }
    void set_title(const std::string& title) override { w_.setWindowTitle(QString::fromStdString(title)); }
    void set_data_buttons_enabled(bool enabled) override { w_.set_data_buttons_enabled(enabled); }
    void geometry_changed() override {
        // Nothing drawn ahead for the old geometry is wanted any more.
        w_.strip_cache_.clear();
        w_.prefetch_work_.clear();
        w_.prefetch_timer_.cancel();
    }
    std::shared_ptr<const TextRenderer> scale_font() override { return w_.scale_font(); }
    OverviewJobPool& overview_pool() override { return w_.overview_pool(); }
    void loaded() override {
        if (w_.on_loaded_) w_.on_loaded_();
    }

private:
    MainWindow& w_;
};

void MainWindow::install_analysis_view() {
    build_feed_ = std::make_unique<OverviewBuildFeed>(*services_.scheduler, queued_call_into(this),
                                                      [this] { on_overview_job_ended(); });
    view_host_ = std::make_unique<ViewHost>(*this);
    LoadFlowParts parts{*services_.scheduler, view_,          *build_feed_,
                        settings_,            frequency_hist_, *services_.file_access,
                        seams_.carrier_views, seams_.player_link, seams_.player_panel,
                        services_.release_build};
    load_flow_ = std::make_unique<LoadFlow>(parts, *view_host_);
    view_.set_view_size(image_view_size());
}

std::shared_ptr<const TextRenderer> MainWindow::scale_font() {
    if (!scale_font_) {
        if (services_.scale_font) {
            scale_font_ = services_.scale_font;
        } else {
            ScaleFont font = open_scale_font();
            scale_font_ = font.renderer;
            if (!font.error.empty()) message_box("Error", font.error);
        }
    }
    return scale_font_;
}

OverviewJobPool& MainWindow::overview_pool() {
    if (services_.overview_pool != nullptr) return *services_.overview_pool;
    if (!own_overview_pool_) own_overview_pool_ = std::make_unique<RenderPoolJobs>(get_pool());
    return *own_overview_pool_;
}

// ---- the image build ----

void MainWindow::take_overview_done(OverviewDone done) {
    view_.take_overview_table(
        OverviewTable(std::move(done.table), std::move(done.zoom_x_levels), std::move(done.zoom_y_levels)));
}

void MainWindow::on_overview_job_ended() {
    take_arrived_overview_levels();
    build_feed_->job_ended();
}

void MainWindow::take_arrived_overview_levels() {
    if (!view_.overview_table()) return;
    const Arrival arrival = build_feed_->feed(*view_.overview_table());
    if (arrival.kind == ArrivalKind::nothing) return;
    if (arrival.kind == ArrivalKind::failed) {
        message_box("Error", arrival.message);
        return;
    }
    // The pairs next to the one on show may have just arrived.
    plan_prefetch();
    // A zoom pair chosen before its level arrived shows now.
    if (view_.show_arrived()) {
        sync_image_widget();
        align_content();
        update_player_marker(false);
    }
}

// ---- showing and placing ----

PixelSize MainWindow::image_view_size() const {
    return {layout_.image_container_abs->width(), layout_.image_container_abs->height()};
}

void MainWindow::set_image_position(ImagePosition position) {
    if (!view_.shown()) return;
    view_.set_image_position(position);
    if (active_overview_image_ != nullptr)
        active_overview_image_->move(position.x, image_view_size().height - position.y - active_overview_image_->height());
}

void MainWindow::reload_screen(bool keep_pos, std::optional<ImagePosition> new_pos) {
    view_.show(keep_pos, new_pos);
    sync_image_widget();
}

void MainWindow::sync_image_widget() {
    const auto& source = view_.shown();
    if (active_overview_image_ != nullptr && (!source || active_overview_image_->source() != *source)) {
        QWidget* old = active_overview_image_;
        active_overview_image_ = nullptr;
        drop_widget(old);
    }
    if (!source) {
        plan_prefetch();  // nothing on show: nothing to ready
        return;
    }
    if (active_overview_image_ == nullptr) {
        if (!tile_cache_) tile_cache_ = std::make_shared<OverviewTileCache>();
        auto* image = new OverviewImageWidget(*source, tile_cache_, layout_.image_container_abs->layer());
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        active_overview_image_ = image;
        image->show();
    }
    set_image_position(view_.image_position());
}

const QPixmap& MainWindow::strip_texture_for(StripSide side, int zoom_factor, const std::vector<double>& bookmarks) {
    const auto date_key = [](const std::optional<UtcTime>& date) {
        return date ? std::to_string(date->time_since_epoch().count()) : std::string("-");
    };
    const bool across = side == StripSide::top || side == StripSide::bottom;
    std::string key = std::to_string(static_cast<int>(side)) + ":" + std::to_string(zoom_factor) + ":";
    const TimeMarks marks = view_.time_marks().marks();
    if (across) {
        for (const double khz : bookmarks) key += std::to_string(khz) + ",";
    } else {
        key += date_key(marks.start) + "/" + date_key(marks.end);
    }
    if (const auto cached = strip_cache_.find(key); cached != strip_cache_.end()) return cached->second;
    if (strip_cache_.size() > 48) strip_cache_.clear();
    const ViewGeometry& geometry = *view_.geometry();
    const Image image = across ? geometry.get_scale_top_bottom(side, scale_height_tb, zoom_factor, bookmarks)
                               : geometry.get_scale_left_right(side, scale_width_lr, zoom_factor, marks);
    return strip_cache_.emplace(key, strip_texture(image)).first->second;
}

void MainWindow::reload_scales() {
    if (!view_.geometry()) return;
    const std::vector<double> marked = view_.bookmarks();
    const struct {
        QWidget*& widget;
        ClipArea* holder;
        StripSide side;
    } strips[] = {
        {img_scale_top_, layout_.scaleview_top_abs, StripSide::top},
        {img_scale_bottom_, layout_.scaleview_bottom_abs, StripSide::bottom},
        {img_scale_left_, layout_.scaleview_left_abs, StripSide::left},
        {img_scale_right_, layout_.scaleview_right_abs, StripSide::right},
    };
    const ZoomLevels& zoom = view_.zoom();
    for (const auto& strip : strips) {
        drop_widget(strip.widget);
        const bool across = strip.side == StripSide::top || strip.side == StripSide::bottom;
        const int factor = across ? zoom.zoom_factor_x() : zoom.zoom_factor_y();
        strip.widget = strip_widget(strip_texture_for(strip.side, factor, marked), strip.holder->layer());
    }
}

// ---- readying the neighbouring zoom pairs ----

void MainWindow::plan_prefetch() {
    prefetch_work_.clear();
    prefetch_timer_.cancel();
    if (active_overview_image_ == nullptr || !view_.geometry()) return;
    const auto& table = view_.shown_table();
    if (!table) return;
    // The pairs one wheel step away, over the image or over either strip.
    const int fx = view_.zoom().zoom_factor_x();
    const int fy = view_.zoom().zoom_factor_y();
    std::vector<std::pair<int, int>> pairs;
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{-1, -1}, std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1},
                               std::pair{0, -1}}) {
        ZoomLevels next = view_.zoom();
        next.zoom(x, y);
        const std::pair<int, int> pair{next.zoom_factor_x(), next.zoom_factor_y()};
        if (pair != std::pair{fx, fy} && std::find(pairs.begin(), pairs.end(), pair) == pairs.end()) pairs.push_back(pair);
    }
    const std::vector<double> marked = view_.bookmarks();
    std::vector<std::function<void()>> work;
    for (const auto& [x, y] : pairs) {
        if (x != fx) {
            work.push_back([this, x, marked] { strip_texture_for(StripSide::top, x, marked); });
            work.push_back([this, x, marked] { strip_texture_for(StripSide::bottom, x, marked); });
        }
        if (y != fy) {
            work.push_back([this, y, marked] { strip_texture_for(StripSide::left, y, marked); });
            work.push_back([this, y, marked] { strip_texture_for(StripSide::right, y, marked); });
        }
    }
    // The tiles around the middle of the view at each pair, as a step with the
    // pointer there would show them.
    const PixelSize view = image_view_size();
    const double centre_x = -active_overview_image_->x() + view.width / 2.0;
    const double centre_y = -active_overview_image_->y() + view.height / 2.0;
    constexpr int T = OverviewTileCache::kTileSize;
    for (const auto& [x, y] : pairs) {
        const auto source = table->at(x, y);
        if (!source) continue;
        const QRect area = QRect(static_cast<int>(centre_x * x / fx - view.width / 2.0),
                                 static_cast<int>(centre_y * y / fy - view.height / 2.0), view.width, view.height)
                               .intersected(QRect(0, 0, source->width(), source->height()));
        if (area.isEmpty()) continue;
        for (int row = area.top() / T; row <= area.bottom() / T; ++row)
            for (int column = area.left() / T; column <= area.right() / T; ++column)
                if (!tile_cache_->has(*source, column, row))
                    work.push_back([this, source = *source, column, row] { tile_cache_->tile(source, column, row); });
    }
    // Taken from the back: the strips first.
    prefetch_work_.assign(work.rbegin(), work.rend());
    if (!prefetch_work_.empty()) prefetch_timer_ = services_.scheduler->one_shot(std::chrono::milliseconds(0), [this] { prefetch_step(); });
}

void MainWindow::prefetch_step() {
    if (prefetch_work_.empty()) return;
    auto piece = std::move(prefetch_work_.back());
    prefetch_work_.pop_back();
    piece();
    if (!prefetch_work_.empty()) prefetch_timer_ = services_.scheduler->one_shot(std::chrono::milliseconds(0), [this] { prefetch_step(); });
}

void MainWindow::align_content() {
    if (!view_.shown()) return;
    const ImagePosition position = view_.clamp();
    set_image_position(position);
    const PixelSize image = view_.image_size();
    const int image_top = image_view_size().height - position.y - image.height;
    for (QWidget* strip : {img_scale_top_, img_scale_bottom_})
        if (strip != nullptr) strip->move(position.x, strip->y());
    // The time strips' lower edges follow the image's (y upward).
    for (QWidget* strip : {img_scale_left_, img_scale_right_})
        if (strip != nullptr) strip->move(strip->x(), image_top + image.height - strip->height());
    if (img_spec_pos_pre_)
        layout_.image_overlay->move_player_marker(position.x - img_spec_pos_pre_->x, position.y - img_spec_pos_pre_->y);
    plan_prefetch();
}

void MainWindow::clear_view_marks() {
    for (QWidget** strip : {&img_scale_top_, &img_scale_bottom_, &img_scale_left_, &img_scale_right_})
        drop_widget(*strip);
    layout_.image_overlay->hide_player_marker();
    layout_.image_overlay->hide_crosshair();
}

void MainWindow::clear_labels() {
    layout_.label_status_frequency->setText("Ready.");
    layout_.label_status_time->clear();
    layout_.label_status_date->clear();
    layout_.label_status_fileinfo->clear();
}

QWidget* MainWindow::scale_strip(StripSide side) const {
    switch (side) {
        case StripSide::top: return img_scale_top_;
        case StripSide::bottom: return img_scale_bottom_;
        case StripSide::left: return img_scale_left_;
        case StripSide::right: return img_scale_right_;
    }
    return nullptr;
}

void MainWindow::update_player_marker(bool scroll) {
    // While the image is dragged the marker moves with it and holds still otherwise.
    if (pointer_press_.dragging()) return;
    ImageOverlay& overlay = *layout_.image_overlay;
    auto marker = view_.player_marker();
    if (marker && scroll && view_.scroll_to(*marker)) {
        align_content();
        marker = view_.player_marker();
    }
    if (!marker) {
        overlay.hide_player_marker();
        return;
    }
    overlay.set_player_marker(marker->x, marker->y, view_.zoom().zoom_factor_x());
}

// ---- the wheel step ----

std::optional<WheelTarget> MainWindow::pointer_target(ViewPoint window_pos) const {
    const auto over = [this, window_pos](const QWidget* area) { return widget_contains(area, window_pos); };
    if (over(layout_.image_container_abs)) return WheelTarget::image;
    if (over(layout_.scaleview_left_abs) || over(layout_.scaleview_right_abs)) return WheelTarget::time_scale;
    if (over(layout_.scaleview_top_abs) || over(layout_.scaleview_bottom_abs)) return WheelTarget::frequency_scale;
    return std::nullopt;
}

void MainWindow::wheel_step(WheelTarget target, WheelTurn turn, ViewPoint window_pos) {
    if (!view_.shown()) return;
    view_.wheel_step(target, turn, to_image_container(window_pos));
    sync_image_widget();
    reload_scales();
    align_content();
    update_player_marker(false);
    on_mouse_pos(window_pos);
}

// ---- conversions ----

ViewPoint MainWindow::to_image_container(ViewPoint window_pos) const {
    const QPoint local = layout_.image_container_abs->mapFrom(this, qt_window_point(window_pos));
    return {static_cast<double>(local.x()) + (window_pos.x - std::floor(window_pos.x)),
            static_cast<double>(image_view_size().height - 1 - local.y()) + (window_pos.y - std::floor(window_pos.y))};
}

// ---- the pointer seam ----

void MainWindow::install_pointer_seam() {
    for (ClipArea* area : {layout_.image_container_abs, layout_.scaleview_top_abs, layout_.scaleview_bottom_abs,
                           layout_.scaleview_left_abs, layout_.scaleview_right_abs}) {
        // Everything inside lets the pointer through to the area itself.
        area->layer()->setAttribute(Qt::WA_TransparentForMouseEvents);
        area->setMouseTracking(true);
        area->installEventFilter(this);
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == layout_.image_container_abs && event->type() == QEvent::Resize)
        view_.set_view_size(image_view_size());
    if (pointer_event(watched, event)) return true;
    return QWidget::eventFilter(watched, event);
}

bool MainWindow::pointer_event(QObject*, QEvent* event) {
    const auto button_of = [](Qt::MouseButton button) {
        switch (button) {
            case Qt::LeftButton: return PointerButton::left;
            case Qt::RightButton: return PointerButton::right;
            case Qt::MiddleButton: return PointerButton::middle;
            default: return PointerButton::none;
        }
    };
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            TouchEvent touch;
            touch.pos = window_point(mouse->globalPosition());
            touch.shift = mouse->modifiers().testFlag(Qt::ShiftModifier);
            touch.control = mouse->modifiers().testFlag(Qt::ControlModifier);
            // The second press of a quick pair arrives as a double click only: it is
            // a press like any other.
            if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
                touch.button = button_of(mouse->button());
                on_touch_down(touch);
            } else if (event->type() == QEvent::MouseButtonRelease) {
                touch.button = button_of(mouse->button());
                on_touch_up(touch);
            } else {
                // The hover read-out sees every move over the window by itself.
                if (mouse->buttons() != Qt::NoButton) {
                    touch.button = button_of(mouse->buttons().testFlag(Qt::LeftButton) ? Qt::LeftButton
                                                                                       : Qt::RightButton);
                    on_touch_move(touch);
                }
            }
            return false;
        }
        case QEvent::Wheel: {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            const QPoint delta = wheel->angleDelta();
            TouchEvent touch;
            touch.pos = window_point(wheel->globalPosition());
            // One step per whole notch; turning the wheel away from the user zooms in.
            int notches = 0;
            if (delta.y() != 0) {
                notches = wheel_notches_y_.add(delta.y());
                touch.button = notches > 0 ? PointerButton::scrolldown : PointerButton::scrollup;
            } else if (delta.x() != 0) {
                notches = wheel_notches_x_.add(delta.x());
                touch.button = notches > 0 ? PointerButton::scrollleft : PointerButton::scrollright;
            } else {
                return false;
            }
            for (int step = 0; step < std::abs(notches); ++step) {
                on_touch_down(touch);
                on_touch_up(touch);
            }
            return true;
        }
        default: return false;
    }
}

}  // namespace brellix::app
