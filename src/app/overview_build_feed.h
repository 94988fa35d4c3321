#pragma once
// The overview image build as the window runs it: starts the build of the
// analysis on show, answers the load's polls (WAIT until the zoom pair the view
// shows first is there, then DONE with what is ready) and afterwards feeds the
// levels that keep arriving into the view's table, as the pool finishes them.
//
// The pool's jobs wake the GUI thread when they end (a coalesced queued call),
// so a waiting poll step runs as soon as its level is ready rather than at its
// timer; either way it runs once.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/overview_table.h"
#include "app/progress_popup.h"
#include "platform/scheduler.h"
#include "platform/wake_up.h"
#include "view/analysis_interface.h"
#include "view/image_maker.h"

namespace brellix::app {

// What arrived from the pool since the last look.
enum class ArrivalKind { nothing, levels, finished, failed };
struct Arrival {
    ArrivalKind kind = ArrivalKind::nothing;
    std::string message;  // failed: for the user
};

class OverviewBuildFeed {
public:
    static constexpr std::chrono::milliseconds poll_interval{100};

    // `post` hands a wake-up to the GUI thread; `on_job_ended` then runs there.
    OverviewBuildFeed(Scheduler& scheduler, CoalescingWakeUp::Post post, std::function<void()> on_job_ended);

    // Starts the build of the analysis of the data set; an earlier build's
    // results and waiting poll step are dropped. False when the analysis cannot
    // be built (nothing starts).
    bool start(OverviewJobPool& pool, std::shared_ptr<const DataContainer> data_set, const std::string& analysis_name);
    // WAIT until the images of the zoom pair `first` are ready, then DONE with
    // the images ready so far (the rest is fed later); ERROR when the build failed.
    OverviewPollResult poll(std::pair<int, int> first);
    // The zoom pair a load shows first for the levels of the build: the smallest
    // horizontal level, and the first vertical one with enough lines.
    std::pair<int, int> zoom_after_load(const ViewGeometry* geometry) const;
    // The smallest pair of the build (a change of analysis starts there).
    std::pair<int, int> smallest_pair() const;

    // The build's levels that arrived go into `table`.
    Arrival feed(OverviewTable& table);
    bool feeding() const { return feeding_; }

    // Runs `step` on `timer` after the poll interval, or at the next job's end
    // while the popup is open; either way once.
    void poll_later(ScheduledTimer& timer, const std::shared_ptr<ProgressPopup>& popup, std::function<void()> step);
    // No waiting step runs early any more (a new load, the emergency path).
    void drop_waiting_step() { poll_early_ = nullptr; }
    // A job ended (from the wake-up): the waiting step runs now.
    void job_ended();

private:
    Scheduler& scheduler_;
    CoalescingWakeUp::Post post_;
    std::function<void()> on_job_ended_;
    std::unique_ptr<CoalescingWakeUp> wake_up_;
    OverviewImageMaker maker_;
    bool feeding_ = false;
    std::function<void()> poll_early_;
};

}  // namespace brellix::app
