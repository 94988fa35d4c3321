// The analysis view of the main window: the widgets of the overview image and
// its four scale strips over the AnalysisView logic, the pieces they paint
// (asked for whenever the view changes, taken in when the workers wake the
// window), the play marker, the wheel step and the pointer seam.

#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "app/widgets/image_overlay.h"
#include "app/widgets/main_window.h"
#include "app/widgets/overview_view.h"

namespace brellix::app {

namespace {

// install_analysis_view pairs these by index with its list of holders, so both lists must keep the
// same order.
constexpr StripSide kSides[] = {StripSide::top, StripSide::bottom, StripSide::left, StripSide::right};

}  // namespace

// What the load flow asks of the window.
class MainWindow::ViewHost final : public LoadFlowHost {
public:
    explicit ViewHost(MainWindow& window) : w_(window) {}
    std::unique_ptr<ProgressPopup> load_popup(const std::string& text) override { return w_.load_popup(text); }
    void message_box(MessageBoxRequest request) override { w_.message_box(std::move(request)); }
    // The order matters: the strips get their content first, align_content then clamps the
    // position and asks for the pieces, and the marker is placed last, on the settled position.
    void show_view(bool strips, bool scroll) override {
        if (strips) w_.reload_scales();
        w_.align_content();
        w_.update_player_marker(scroll);
    }
    void clear_view() override {
        w_.refresh_pieces();
        w_.clear_view_marks();
    }
    void set_title(const std::string& title) override { w_.setWindowTitle(QString::fromStdString(title)); }
    void set_data_buttons_enabled(bool enabled) override { w_.set_data_buttons_enabled(enabled); }
    // Strips drawn for the old geometry are of no use: the new one's replace them.
    void geometry_changed() override {
        // Strips that are switched off stay off; reload_scales would show them.
        if (w_.strips_on_) w_.reload_scales();
    }
    std::shared_ptr<const TextRenderer> scale_font() override { return w_.scale_font(); }
    OverviewJobPool& overview_pool() override { return w_.overview_pool(); }
    void loaded() override {
        if (w_.on_loaded_) w_.on_loaded_();
    }
    void player_data_loaded() override { w_.player_->on_data_loaded(); }
    void send_player_parameters(double frequency_khz) override { w_.player_->send_player_parameters(frequency_khz); }

private:
    MainWindow& w_;
};

// Builds the parts in the order they need each other: the feed and the host before the load flow
// that is given both, the piece jobs and the wake-up before the tiles and strips, and these before
// the widgets that paint from them.
void MainWindow::install_analysis_view() {
    build_feed_ = std::make_unique<OverviewBuildFeed>(*services_.scheduler, queued_call_into(this),
                                                      [this] { on_overview_job_ended(); });
    view_host_ = std::make_unique<ViewHost>(*this);
    LoadFlowParts parts{*services_.scheduler, view_,          *build_feed_,
                        settings_,            frequency_hist_, *services_.file_access,
                        seams_.carrier_views, seams_.side_panels, seams_.player_panel,
                        services_.release_build};
    load_flow_ = std::make_unique<LoadFlow>(parts, *view_host_);

    PieceJobs* jobs = services_.piece_jobs;
    if (jobs == nullptr) {
        // Two threads of the view's own: tiles never wait behind an image build.
        own_piece_pool_ = std::make_unique<RenderPool>(2);
        own_piece_jobs_ = std::make_unique<RenderPoolPieceJobs>(*own_piece_pool_);
        jobs = own_piece_jobs_.get();
    }
    // One wake-up serves tiles and strips alike, so on_pieces_arrived can't tell which of them
    // came in and collects from both.
    pieces_wake_up_ = std::make_unique<QueuedWakeUp>(this, [this] { on_pieces_arrived(); });
    tiles_ = std::make_unique<OverviewTiles>(*jobs, pieces_wake_up_->hook());
    strips_ = std::make_unique<StripPieces>(*jobs, pieces_wake_up_->hook());
    image_view_ = new OverviewImageView(view_, *tiles_, layout_.image_container_abs->layer());
    const ClipArea* holders[] = {layout_.scaleview_top_abs, layout_.scaleview_bottom_abs, layout_.scaleview_left_abs,
                                 layout_.scaleview_right_abs};
    // Strips start hidden, since they have no content until reload_scales gives them some.
    // holders[i] is the area for kSides[i].
    for (std::size_t i = 0; i < 4; ++i) {
        strip_views_[i] = new StripView(view_, *strips_, kSides[i], holders[i]->layer());
        strip_views_[i]->hide();
    }
    view_.set_view_size(image_view_size());
}

// Needs install_analysis_view to have run. The wake-up is detached first, so that a piece
// finishing meanwhile can't call into the window; the empty wish lists then withdraw what was
// asked for.
void MainWindow::stop_analysis_view() {
    // Nothing of the view runs or arrives once the window goes.
    pieces_wake_up_->detach();
    tiles_->want({});
    strips_->want({});
}

std::shared_ptr<const TextRenderer> MainWindow::scale_font() {
    // Opened on the first request and then reused, so an error is reported with the opening and
    // not at each use. Should the renderer be null, nothing is kept and the next call tries again.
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
    // A pool given by the services wins. Otherwise a wrapper around the pool of get_pool() is made
    // on first use; the window owns the wrapper only.
    if (services_.overview_pool != nullptr) return *services_.overview_pool;
    if (!own_overview_pool_) own_overview_pool_ = std::make_unique<RenderPoolJobs>(get_pool());
    return *own_overview_pool_;
}

// ---- the image build and the pieces ----

void MainWindow::take_overview_done(OverviewDone done) {
    view_.take_overview_table(
        OverviewTable(std::move(done.table), std::move(done.zoom_x_levels), std::move(done.zoom_y_levels)));
}

void MainWindow::on_overview_job_ended() {
    take_arrived_overview_levels();
    build_feed_->job_ended();
}

// Feeds arrived levels into the view's table, and does nothing while there is no table. When
// nothing came, the view is left alone without a repaint; a failure is shown as a message and also
// leaves the image as it is.
void MainWindow::take_arrived_overview_levels() {
    if (!view_.overview_table()) return;
    const Arrival arrival = build_feed_->feed(*view_.overview_table());
    if (arrival.kind == ArrivalKind::nothing) return;
    if (arrival.kind == ArrivalKind::failed) {
        message_box("Error", arrival.message);
        return;
    }
    // A zoom pair chosen before its level arrived shows now.
    if (view_.show_arrived()) {
        align_content();
        update_player_marker(false);
        return;
    }
    // The pairs next to the one on show may have just arrived.
    refresh_pieces();
}

// To be called after each change of what is in view. Both wish lists are replaced by what the view
// needs now, then the widgets repaint with whatever is ready; pieces that come later are painted
// through on_pieces_arrived.
void MainWindow::refresh_pieces() {
    tiles_->want(tiles_wanted(view_));
    strips_->want(strip_pieces_wanted(view_, *strips_));
    image_view_->update();
    for (StripView* strip : strip_views_) strip->update();
}

void MainWindow::on_pieces_arrived() {
    // Only the tiles of the image on show that came in are painted anew; tiles
    // readied for the next zoom step paint nothing.
    std::vector<std::array<int, 2>> arrived;
    tiles_->collect(view_.shown(), &arrived);
    for (const auto& [column, row] : arrived) {
        // The tile's place is worked out now, not when it was asked for, as the view may have
        // moved in between.
        const PixelRect r = tile_in_view(view_, column, row);
        image_view_->update(r.x, r.y, r.width, r.height);
    }
    // Strips are repainted whole when any of their pieces came in, unlike the image above.
    if (strips_->collect())
        for (StripView* strip : strip_views_) strip->update();
}

bool MainWindow::view_pieces_pending() const { return tiles_->pending() || strips_->pending(); }

std::size_t MainWindow::view_pieces_bytes() const { return tiles_->bytes() + strips_->bytes(); }

std::size_t MainWindow::tiles_missing_in_view() const {
    // Runs the paint plan over the whole view without painting, and counts the rectangles that
    // would get a placeholder.
    const PixelSize size = view_.view_size();
    return plan_overview_paint(*tiles_, view_, {0, 0, size.width, size.height}).placeholders.size();
}

QImage MainWindow::rendered_image(QRect image_area) const { return image_view_->rendered(image_area); }

// ---- showing and placing ----

PixelSize MainWindow::image_view_size() const {
    return {layout_.image_container_abs->width(), layout_.image_container_abs->height()};
}

// Moves and repaints only: the position is not clamped and no new pieces are asked for, which is
// the work of align_content and refresh_pieces.
void MainWindow::set_image_position(ImagePosition position) {
    if (!view_.shown()) return;
    view_.set_image_position(position);
    image_view_->update();
    for (StripView* strip : strip_views_) strip->update();
}

void MainWindow::reload_screen(bool keep_pos, std::optional<ImagePosition> new_pos) {
    view_.show(keep_pos, new_pos);
    refresh_pieces();
}

void MainWindow::reload_scales() {
    // The scales are drawn from the geometry, so without one the strips keep their present state.
    // strips_on_ is set here and cleared in clear_view_marks; it decides whether a change of
    // geometry redraws the strips and whether scale_strip finds any.
    if (!view_.geometry()) return;
    strips_->set_content(view_.geometry(), view_.bookmarks(), view_.time_marks().marks());
    strips_on_ = true;
    for (StripView* strip : strip_views_) strip->show();
    refresh_pieces();
}

// Brings the image back within its allowed position and takes the play marker along by the same
// shift. With img_spec_pos_pre_ at (-100, 40) and a clamped position of (-130, 40), the marker
// moves by (-30, 0). img_spec_pos_pre_ is only read here, not updated.
void MainWindow::align_content() {
    if (!view_.shown()) return;
    const ImagePosition position = view_.clamp();
    if (img_spec_pos_pre_)
        layout_.image_overlay->move_player_marker(position.x - img_spec_pos_pre_->x, position.y - img_spec_pos_pre_->y);
    refresh_pieces();
}

// The flag is cleared along with the content, so that a later change of geometry doesn't bring the
// strips back by itself.
void MainWindow::clear_view_marks() {
    strips_on_ = false;
    strips_->set_content(nullptr, {}, {});
    for (StripView* strip : strip_views_) strip->hide();
    layout_.image_overlay->hide_player_marker();
    layout_.image_overlay->hide_crosshair();
}

void MainWindow::clear_labels() {
    layout_.label_status_frequency->setText("Ready.");
    layout_.label_status_time->clear();
    layout_.label_status_date->clear();
    layout_.label_status_fileinfo->clear();
}

// Null while the strips are off, even though the widgets exist.
QWidget* MainWindow::scale_strip(StripSide side) const {
    if (!strips_on_) return nullptr;
    for (StripView* strip : strip_views_)
        if (strip->side() == side) return strip;
    return nullptr;
}

// ---- the wheel step ----

std::optional<WheelTarget> MainWindow::pointer_target(ViewPoint window_pos) const {
    // The side strips carry the time scale, the top and bottom ones the frequency scale. A point
    // over none of the five areas gives no target.
    const auto over = [this, window_pos](const QWidget* area) { return widget_contains(area, window_pos); };
    if (over(layout_.image_container_abs)) return WheelTarget::image;
    if (over(layout_.scaleview_left_abs) || over(layout_.scaleview_right_abs)) return WheelTarget::time_scale;
    if (over(layout_.scaleview_top_abs) || over(layout_.scaleview_bottom_abs)) return WheelTarget::frequency_scale;
    return std::nullopt;
}

// The view gets the pointer's place in the image container along with the turn. The step changes
// what lies under a resting pointer, so the read-out is renewed at the end with the same window
// position.
void MainWindow::wheel_step(WheelTarget target, WheelTurn turn, ViewPoint window_pos) {
    if (!view_.shown()) return;
    view_.wheel_step(target, turn, to_image_container(window_pos));
    align_content();
    update_player_marker(false);
    on_mouse_pos(window_pos);
}

// ---- conversions ----

ViewPoint MainWindow::to_image_container(ViewPoint window_pos) const {
    // mapFrom works on whole pixels and counts y downwards, while the result counts y upwards from
    // the container's bottom row and keeps the fraction. In a container 400 high, local y 399
    // becomes 0 and local y 0 becomes 399; a window y ending in .25 adds its 0.25 after the flip.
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
        // Qt sends moves without a held button only to widgets that have tracking on.
        area->setMouseTracking(true);
        area->installEventFilter(this);
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == layout_.image_container_abs && event->type() == QEvent::Resize) {
        // What was in view stays in view; more of the image may be seen now:
        // its tiles are asked for.
        view_.resize_view(image_view_size());
        // A resize can come before the tiles exist. The view learns its size all the same, and
        // install_analysis_view sets it again.
        if (tiles_) refresh_pieces();
    }
    // True stops the event here, which pointer_event asks for only with a wheel that turned.
    if (pointer_event(watched, event)) return true;
    return QWidget::eventFilter(watched, event);
}

// Translates Qt's mouse and wheel events into touch events. The watched area plays no part:
// positions go from global to window coordinates, so they mean the same whichever area got the
// event.
bool MainWindow::pointer_event(QObject*, QEvent* event) {
    const auto button_of = [](Qt::MouseButton button) {
        switch (button) {
            case Qt::LeftButton: return PointerButton::left;
            case Qt::RightButton: return PointerButton::right;
            case Qt::MiddleButton: return PointerButton::middle;
            // Further mouse buttons are still passed on, as none.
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
                    // A move reports the buttons held, not one that changed. With left and right
                    // held together the drag counts as left.
                    touch.button = button_of(mouse->buttons().testFlag(Qt::LeftButton) ? Qt::LeftButton
                                                                                       : Qt::RightButton);
                    on_touch_move(touch);
                }
            }
            // Presses, releases and moves are seen here but not used up, so Qt goes on to deliver
            // them as usual.
            return false;
        }
        case QEvent::Wheel: {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            const QPoint delta = wheel->angleDelta();
            TouchEvent touch;
            touch.pos = window_point(wheel->globalPosition());
            // One step per whole notch; turning the wheel away from the user zooms in.
            int notches = 0;
            // The vertical turn wins when a wheel event carries both directions. Each direction
            // has its own counter, so their turns don't mix.
            if (delta.y() != 0) {
                notches = wheel_notches_y_.add(delta.y());
                touch.button = notches > 0 ? PointerButton::scrolldown : PointerButton::scrollup;
            } else if (delta.x() != 0) {
                notches = wheel_notches_x_.add(delta.x());
                touch.button = notches > 0 ? PointerButton::scrollleft : PointerButton::scrollright;
            } else {
                return false;
            }
            // A whole notch is sent as a press and a release, so three notches make three pairs.
            // With zero notches the loop sends nothing and the button chosen above goes unused.
            for (int step = 0; step < std::abs(notches); ++step) {
                on_touch_down(touch);
                on_touch_up(touch);
            }
            // Also for a turn too small for a notch: the counter has taken it in, so nobody else
            // should act on it.
            return true;
        }
        default: return false;
    }
}

}  // namespace brellix::app
