#include "app/overview_build_feed.h"

namespace brellix::app {

OverviewBuildFeed::OverviewBuildFeed(Scheduler& scheduler, CoalescingWakeUp::Post post,
                                     std::function<void()> on_job_ended)
    : scheduler_(scheduler), post_(std::move(post)), on_job_ended_(std::move(on_job_ended)) {}

bool OverviewBuildFeed::start(OverviewJobPool& pool, std::shared_ptr<const DataContainer> data_set,
                              const std::string& analysis_name) {
    feeding_ = false;
    poll_early_ = nullptr;  // a poll step of an earlier build
    if (!data_set) return false;
    // A new wake-up each build: an old build's jobs wake nothing.
    wake_up_ = std::make_unique<CoalescingWakeUp>(post_, on_job_ended_);
    // The stretched levels are made from x1 for the part on screen only.
    return maker_.create_images_start(pool, std::move(data_set), analysis_name, wake_up_->hook(),
                                      StretchedCopies::left_out);
}

OverviewPollResult OverviewBuildFeed::poll(std::pair<int, int> first) {
    OverviewPollResult result = maker_.poll();
    if (!std::holds_alternative<OverviewWait>(result)) {
        feeding_ = false;
        return result;
    }
    OverviewImageTable ready = maker_.ready_images();
    if (!OverviewTable(ready, {}, {}).at(first.first, first.second)) return result;
    // Enough to show: the rest arrives into the table as the pool finishes it.
    feeding_ = true;
    return OverviewDone{std::move(ready), maker_.zoom_x_levels(), maker_.zoom_y_levels()};
}

std::pair<int, int> OverviewBuildFeed::zoom_after_load(const ViewGeometry* geometry) const {
    const std::vector<int> levels_x = maker_.zoom_x_levels();
    const int y = zoom_factor_y_after_load(maker_.zoom_y_levels(), [geometry](int level) {
        return geometry != nullptr ? geometry->get_num_lines(level) : 0LL;
    });
    return {levels_x.empty() ? 1 : levels_x.front(), y};
}

std::pair<int, int> OverviewBuildFeed::smallest_pair() const {
    const std::vector<int> levels_x = maker_.zoom_x_levels();
    const std::vector<int>& levels_y = maker_.zoom_y_levels();
    return {levels_x.empty() ? 1 : levels_x.front(), levels_y.empty() ? 1 : levels_y.front()};
}

Arrival OverviewBuildFeed::feed(OverviewTable& table) {
    if (!feeding_) return {};
    OverviewPollResult result = maker_.poll();
    if (auto* done = std::get_if<OverviewDone>(&result)) {
        feeding_ = false;
        table.add(done->table);
        return {ArrivalKind::finished, {}};
    }
    if (auto* error = std::get_if<OverviewError>(&result)) {
        feeding_ = false;
        return {ArrivalKind::failed, error->message};
    }
    table.add(maker_.ready_images());
    return {ArrivalKind::levels, {}};
}

void OverviewBuildFeed::poll_later(ScheduledTimer& timer, const std::shared_ptr<ProgressPopup>& popup,
                                   std::function<void()> step) {
    auto run = std::make_shared<std::function<void()>>(std::move(step));
    timer = scheduler_.one_shot(poll_interval, [this, run] {
        poll_early_ = nullptr;
        (*run)();
    });
    // The level the view needs may be ready well before the timer.
    poll_early_ = [&timer, popup, run] {
        if (!popup->is_open()) return;
        timer.cancel();
        (*run)();
    };
}

void OverviewBuildFeed::job_ended() {
    // Taken out first: the step may arm the next one.
    if (auto poll = std::exchange(poll_early_, nullptr)) poll();
}

}  // namespace brellix::app
