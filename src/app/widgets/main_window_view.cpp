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

using namespace std::chrono_literals;

constexpr auto kBuildPollInterval = 100ms;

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

// ---- the loaded data set and its geometry ----

void MainWindow::set_loaded_data(std::shared_ptr<DataContainer> data_set, std::unique_ptr<InfoData> info,
                                 std::string analysis_name) {
    dc_ = std::move(data_set);
    info_data_ = std::move(info);
    active_analysis_name_ = std::move(analysis_name);
    overview_mode_ = OverviewMode::CHANNELS_ALL;
    channel_image_table_.reset();
    channel_image_parameters_.reset();
    set_analysis_interface();
}

void MainWindow::set_analysis_interface() {
    // Nothing drawn ahead for the old geometry is wanted any more.
    strip_cache_.clear();
    prefetch_work_.clear();
    prefetch_timer_.cancel();
    if (!dc_) return;
    if (overview_mode_ == OverviewMode::CHANNELS_ONE && channel_image_parameters_) {
        analysis_interface_ = create_interface_carrier_view(dc_, *channel_image_parameters_, scale_font());
        return;
    }
    analysis_interface_regular_ = create_interface(active_analysis_name_, dc_, scale_font());
    analysis_interface_ = analysis_interface_regular_;
    tell_player_panel_analysis();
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

bool MainWindow::start_overview_build() {
    overview_feeding_ = false;
    overview_poll_early_ = nullptr;  // a poll step of an earlier build
    if (!dc_) return false;
    overview_wake_up_ = std::make_unique<QueuedWakeUp>(this, [this] { on_overview_job_ended(); });
    // The stretched levels are made from x1 for the part on screen only.
    return image_maker_.create_images_start(overview_pool(), dc_, active_analysis_name_, overview_wake_up_->hook(),
                                            StretchedCopies::left_out);
}

OverviewPollResult MainWindow::poll_overview_build(std::pair<int, int> first) {
    OverviewPollResult result = image_maker_.poll();
    auto* wait = std::get_if<OverviewWait>(&result);
    if (wait == nullptr) {
        overview_feeding_ = false;
        return result;
    }
    OverviewImageTable ready = image_maker_.ready_images();
    const OverviewTable partial(ready, {}, {});
    if (!partial.at(first.first, first.second)) return result;
    // Enough to show: the rest arrives into the table as the pool finishes it.
    overview_feeding_ = true;
    return OverviewDone{std::move(ready), image_maker_.zoom_x_levels(), image_maker_.zoom_y_levels()};
}

void MainWindow::poll_build_later(ScheduledTimer& timer, const std::shared_ptr<ProgressPopup>& popup,
                                  std::function<void()> step) {
    timer = services_.scheduler->one_shot(kBuildPollInterval, step);
    // The level the view needs may be ready well before the timer.
    overview_poll_early_ = [&timer, popup, step = std::move(step)] {
        if (!popup->is_open()) return;
        timer.cancel();
        step();
    };
}

void MainWindow::on_overview_job_ended() {
    take_arrived_overview_levels();
    // Taken out first: the step may arm the next one.
    if (auto poll = std::exchange(overview_poll_early_, nullptr)) poll();
}

std::pair<int, int> MainWindow::zoom_after_load() const {
    const std::vector<int> levels_x = image_maker_.zoom_x_levels();
    const std::vector<int>& levels_y = image_maker_.zoom_y_levels();
    const ViewGeometry* geometry = analysis_interface_.get();
    const int y = zoom_factor_y_after_load(levels_y, [geometry](int level) {
        return geometry != nullptr ? geometry->get_num_lines(level) : 0LL;
    });
    return {levels_x.empty() ? 1 : levels_x.front(), y};
}

void MainWindow::take_overview_done(OverviewDone done) {
    tile_cache_ = std::make_shared<OverviewTileCache>();
    zoom_.set_levels(done.zoom_x_levels, done.zoom_y_levels);
    data_image_table_.emplace(std::move(done.table), std::move(done.zoom_x_levels), std::move(done.zoom_y_levels));
}

void MainWindow::take_arrived_overview_levels() {
    if (!overview_feeding_ || !data_image_table_) return;
    OverviewPollResult result = image_maker_.poll();
    if (auto* done = std::get_if<OverviewDone>(&result)) {
        overview_feeding_ = false;
        data_image_table_->add(done->table);
    } else if (auto* error = std::get_if<OverviewError>(&result)) {
        overview_feeding_ = false;
        message_box("Error", error->message);
        return;
    } else {
        data_image_table_->add(image_maker_.ready_images());
    }
    // The pairs next to the one on show may have just arrived.
    plan_prefetch();
    // A zoom pair chosen before its level arrived shows now.
    if (active_overview_image_ == nullptr && overview_mode_ == OverviewMode::CHANNELS_ALL &&
        data_image_table_->at(zoom_.zoom_factor_x(), zoom_.zoom_factor_y())) {
        reload_screen(false, std::exchange(pending_image_position_, std::nullopt));
        align_content();
        update_player_marker(false);
    }
}

// ---- showing and placing ----

PixelSize MainWindow::image_view_size() const {
    return {layout_.image_container_abs->width(), layout_.image_container_abs->height()};
}

ImagePosition MainWindow::image_position() const {
    if (active_overview_image_ == nullptr) return {};
    const QWidget* image = active_overview_image_;
    return {image->x(), image_view_size().height - image->y() - image->height()};
}

void MainWindow::set_image_position(ImagePosition position) {
    if (active_overview_image_ == nullptr) return;
    active_overview_image_->move(position.x,
                                 image_view_size().height - position.y - active_overview_image_->height());
}

void MainWindow::reload_screen(bool keep_pos, std::optional<ImagePosition> new_pos) {
    ImagePosition restore = new_pos.value_or(ImagePosition{});
    if (active_overview_image_ != nullptr) {
        if (keep_pos) restore = image_position();
        QWidget* old = active_overview_image_;
        active_overview_image_ = nullptr;
        drop_widget(old);
    }
    const auto& table = overview_mode_ == OverviewMode::CHANNELS_ONE ? channel_image_table_ : data_image_table_;
    const auto source = table ? table->at(zoom_.zoom_factor_x(), zoom_.zoom_factor_y()) : std::nullopt;
    if (!source) {
        plan_prefetch();  // nothing on show: nothing to ready
        return;
    }
    if (!tile_cache_) tile_cache_ = std::make_shared<OverviewTileCache>();
    auto* image = new OverviewImageWidget(*source, tile_cache_, layout_.image_container_abs->layer());
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    active_overview_image_ = image;
    ImagePosition position = restore;
    if (!keep_pos && !new_pos)
        position = home_position(overview_mode_, image_view_size(), {source->width(), source->height()});
    set_image_position(position);
    image->show();
}

std::vector<double> MainWindow::bookmarks() const {
    std::vector<double> khz;
    if (info_data_) {
        for (const auto& value : info_data_->get_bookmark_list(active_analysis_name_))
            if (value.is_number()) khz.push_back(value.get<double>());
    }
    return khz;
}

const QPixmap& MainWindow::strip_texture_for(StripSide side, int zoom_factor, const std::vector<double>& bookmarks) {
    const auto date_key = [](const std::optional<UtcTime>& date) {
        return date ? std::to_string(date->time_since_epoch().count()) : std::string("-");
    };
    const bool across = side == StripSide::top || side == StripSide::bottom;
    std::string key = std::to_string(static_cast<int>(side)) + ":" + std::to_string(zoom_factor) + ":";
    if (across) {
        for (const double khz : bookmarks) key += std::to_string(khz) + ",";
    } else {
        key += date_key(time_marks_.marks().start) + "/" + date_key(time_marks_.marks().end);
    }
    if (const auto cached = strip_cache_.find(key); cached != strip_cache_.end()) return cached->second;
    if (strip_cache_.size() > 48) strip_cache_.clear();
    const Image image = across ? analysis_interface_->get_scale_top_bottom(side, scale_height_tb, zoom_factor, bookmarks)
                               : analysis_interface_->get_scale_left_right(side, scale_width_lr, zoom_factor,
                                                                           time_marks_.marks());
    return strip_cache_.emplace(key, strip_texture(image)).first->second;
}

void MainWindow::reload_scales() {
    if (!analysis_interface_) return;
    const std::vector<double> marked = bookmarks();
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
    for (const auto& strip : strips) {
        drop_widget(strip.widget);
        const bool across = strip.side == StripSide::top || strip.side == StripSide::bottom;
        const int factor = across ? zoom_.zoom_factor_x() : zoom_.zoom_factor_y();
        strip.widget = strip_widget(strip_texture_for(strip.side, factor, marked), strip.holder->layer());
    }
}

// ---- readying the neighbouring zoom pairs ----

void MainWindow::plan_prefetch() {
    prefetch_work_.clear();
    prefetch_timer_.cancel();
    if (active_overview_image_ == nullptr || !analysis_interface_) return;
    const auto& table = overview_mode_ == OverviewMode::CHANNELS_ONE ? channel_image_table_ : data_image_table_;
    if (!table) return;
    // The pairs one wheel step away, over the image or over either strip.
    const int fx = zoom_.zoom_factor_x();
    const int fy = zoom_.zoom_factor_y();
    std::vector<std::pair<int, int>> pairs;
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{-1, -1}, std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1},
                               std::pair{0, -1}}) {
        ZoomLevels next = zoom_;
        next.zoom(x, y);
        const std::pair<int, int> pair{next.zoom_factor_x(), next.zoom_factor_y()};
        if (pair != std::pair{fx, fy} && std::find(pairs.begin(), pairs.end(), pair) == pairs.end()) pairs.push_back(pair);
    }
    const std::vector<double> marked = bookmarks();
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
    if (active_overview_image_ == nullptr) return;
    const PixelSize view = image_view_size();
    const PixelSize image{active_overview_image_->width(), active_overview_image_->height()};
    const ImagePosition position = clamp_image_position(image_position(), view, image);
    set_image_position(position);
    const int image_top = active_overview_image_->y();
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
    const auto marker_position = [this]() -> std::optional<ViewPoint> {
        if (active_overview_image_ == nullptr || !coordinates_player_.is_valid()) return std::nullopt;
        const auto x = overview_mode_ == OverviewMode::CHANNELS_ONE && channel_image_parameters_
                           ? std::optional<double>(conv_frequency_offset_to_x(0.0))
                           : conv_frequency_to_x(*coordinates_player_.frequency_khz());
        const auto y = conv_date_to_y(*coordinates_player_.date());
        if (!x || !y) return std::nullopt;
        return ViewPoint{*x, *y};
    };
    auto marker = marker_position();
    if (!marker) {
        overlay.hide_player_marker();
        return;
    }
    const PixelSize view = image_view_size();
    if (scroll && (marker->x < 0 || marker->x >= view.width || marker->y < 0 || marker->y >= view.height)) {
        // Bring the marker to the middle of the view, as far as the image allows.
        const ImagePosition position = image_position();
        set_image_position({position.x + static_cast<int>(std::lround(view.width / 2.0 - marker->x)),
                            position.y + static_cast<int>(std::lround(view.height / 2.0 - marker->y))});
        align_content();
        marker = marker_position();
        if (!marker) return;
    }
    overlay.set_player_marker(marker->x, marker->y, zoom_.zoom_factor_x());
}

// ---- the rebuild ----

void MainWindow::on_reload_overview_image(bool change_analysis) {
    std::shared_ptr<ProgressPopup> popup = load_popup("Loading... 0%");
    if (!start_overview_build()) {
        popup->close();
        message_box("Error", "The overview image of " + active_analysis_name_ + " cannot be drawn.");
        return;
    }
    poll_build_later(overview_rebuild_timer_, popup,
                     [this, popup, change_analysis] { on_reload_overview_image2(popup, change_analysis); });
}

void MainWindow::on_reload_overview_image2(const std::shared_ptr<ProgressPopup>& popup, bool change_analysis) {
    const std::pair<int, int> first =
        change_analysis ? std::pair{image_maker_.zoom_x_levels().front(),
                                    image_maker_.zoom_y_levels().empty() ? 1 : image_maker_.zoom_y_levels().front()}
                        : std::pair{zoom_.zoom_factor_x(), zoom_.zoom_factor_y()};
    overview_poll_early_ = nullptr;
    OverviewPollResult result = poll_overview_build(first);
    if (const auto* wait = std::get_if<OverviewWait>(&result)) {
        popup->set_text(loading_progress_text(wait->fraction));
        poll_build_later(overview_rebuild_timer_, popup,
                         [this, popup, change_analysis] { on_reload_overview_image2(popup, change_analysis); });
        return;
    }
    popup->close();
    if (const auto* error = std::get_if<OverviewError>(&result)) {
        // The old image stays on show.
        message_box("Error", error->message);
        return;
    }
    take_overview_done(std::get<OverviewDone>(std::move(result)));
    if (change_analysis && info_data_) {
        make_carrier_view_generator();
        zoom_.set_factors(zoom_.levels_x().front(), zoom_.levels_y().front());
        reload_scales();
        // The stored play position of the new analysis, set without playing.
        const auto [frequency, date] = info_data_->get_player_data(active_analysis_name_);
        if (frequency.is_number()) {
            player_link().send_player_parameters(frequency.get<double>());
            if (date) player_panel().radio_date_data(*date);
            coordinates_player_.set(frequency.get<double>(), date);
        } else {
            coordinates_player_.reset();
        }
    }
    reload_screen(!change_analysis);
    align_content();
    update_player_marker(true);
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
    if (active_overview_image_ == nullptr) return;
    const ViewPoint local = to_image_container(window_pos);
    const ImagePosition before = image_position();
    pending_image_position_.reset();
    const ViewPoint placed = wheel_zoom(zoom_, target, turn, local, {double(before.x), double(before.y)});
    reload_screen();
    reload_scales();
    const ImagePosition position{static_cast<int>(std::lround(placed.x)), static_cast<int>(std::lround(placed.y))};
    set_image_position(position);
    // A level still being drawn takes this place when it arrives.
    if (active_overview_image_ == nullptr) pending_image_position_ = position;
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

std::optional<ViewCoordinates> MainWindow::view_coordinates() const {
    if (active_overview_image_ == nullptr || !analysis_interface_) return std::nullopt;
    const ImagePosition p = image_position();
    return ViewCoordinates(*analysis_interface_, {double(p.x), double(p.y), double(active_overview_image_->height())},
                           zoom_.zoom_factor_x(), zoom_.zoom_factor_y());
}

std::optional<double> MainWindow::conv_x_to_frequency(double x) const {
    const auto coordinates = view_coordinates();
    return coordinates ? coordinates->x_to_frequency(x) : std::nullopt;
}

std::optional<double> MainWindow::conv_frequency_to_x(double frequency_khz) const {
    const auto coordinates = view_coordinates();
    return coordinates ? coordinates->frequency_to_x(frequency_khz) : std::nullopt;
}

std::optional<UtcTime> MainWindow::conv_y_to_date(double y) const {
    const auto coordinates = view_coordinates();
    return coordinates ? coordinates->y_to_date(y) : std::nullopt;
}

std::optional<double> MainWindow::conv_date_to_y(UtcTime date) const {
    const auto coordinates = view_coordinates();
    return coordinates ? coordinates->date_to_y(date) : std::nullopt;
}

double MainWindow::conv_frequency_offset_to_x(double offset_hz) const {
    if (!channel_image_parameters_) return 0.0;
    return frequency_offset_to_x(offset_hz, *channel_image_parameters_, zoom_.zoom_factor_x(), image_position().x);
}

double MainWindow::conv_x_to_frequency_offset(double x) const {
    if (!channel_image_parameters_) return 0.0;
    return x_to_frequency_offset(x, *channel_image_parameters_, zoom_.zoom_factor_x(), image_position().x);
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
