#pragma once
// Builds the overview images of one analysis at every zoom pair in the rendering
// pool and hands them to the window through a poll that never waits and never
// throws.
//
// A start reads the contrast and the hidden channels of the analysis on the
// calling (GUI) thread and submits one job per vertical zoom level; each job
// reads the analysis rows through the shared read-only data set, computes the
// value rows of its own level and draws its three images. The level shown first
// of a large analysis is drawn by two jobs, each its own band of rows, and a
// third job, given the bands by move, stacks them: jobs share no image they
// write. The other levels are submitted behind the stacking job, so that the
// pool's few workers never keep the first level waiting. A new start drops the
// build before it: its jobs run on in the pool, but every job carries the
// generation of its build, and results of another generation are never stored.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "model/data_container.h"
#include "platform/multiprocessing_pool.h"
#include "platform/wake_up.h"
#include "view/overview_drawing.h"

namespace brellix {

// An overview image, shared read-only between the build and whoever shows it.
using SharedImage = std::shared_ptr<const Image>;

// What one job hands back: its build, its vertical level and its images
// (horizontal zoom 1, 2, 3, or 1 alone), or a band job its band of the x1 image.
struct OverviewJobResult {
    std::uint64_t generation = 0;
    int zoom_y = 0;
    std::vector<SharedImage> images;
    // A band of a level, moved on to the job that stacks the level's bands.
    std::optional<Image> band;
};

// Where the jobs run: the program's rendering pool, or a fake in tests.
class OverviewJobPool {
public:
    virtual ~OverviewJobPool() = default;
    // `on_ready` runs on the pool's thread once the job's result (or failure) is in.
    virtual PoolResultHandle<OverviewJobResult> submit(std::function<OverviewJobResult()> job, WakeUp on_ready) = 0;
};

class RenderPoolJobs final : public OverviewJobPool {
public:
    explicit RenderPoolJobs(RenderPool& pool) : pool_(pool) {}
    PoolResultHandle<OverviewJobResult> submit(std::function<OverviewJobResult()> job, WakeUp on_ready) override {
        return pool_.submit(std::move(job), std::move(on_ready));
    }

private:
    RenderPool& pool_;
};

// The overview images by (zoom_x, zoom_y).
using OverviewImageTable = std::map<std::pair<int, int>, SharedImage>;

struct OverviewWait {
    double fraction = 0.0;  // finished jobs / all jobs, below 1
};
struct OverviewDone {
    // An image for every pair of listed levels; with the stretched copies left
    // out only for (1, zoom_y): (x, zoom_y) is then the x1 image stretched by
    // resize_width_bicubic to x times its width.
    OverviewImageTable table;
    std::vector<int> zoom_x_levels;  // ascending
    std::vector<int> zoom_y_levels;  // ascending
};
struct OverviewError {
    std::string message;  // for the user
};
using OverviewPollResult = std::variant<OverviewWait, OverviewDone, OverviewError>;

class OverviewImageMaker {
public:
    // Starts the build of every overview image of the named analysis
    // ("analysis_10k_lowres", "analysis_10k", "analysis_9k", "analysis_5k",
    // "analysis_1k", "analysis_fm"; exact text). Drops any build under way first.
    // False for another name: nothing is submitted. `on_ready` is called from the
    // pool as each job ends, so the owner knows when to poll (polling without it
    // works as well).
    bool create_images_start(OverviewJobPool& pool, std::shared_ptr<const DataContainer> data_container,
                             std::string_view analysis_type, WakeUp on_ready = {},
                             StretchedCopies copies = StretchedCopies::drawn);

    // Zero-time-out look at the jobs: WAIT with the fraction done, DONE with the
    // image table (handed over; the build then ends), or ERROR when a job failed
    // or no build is under way.
    OverviewPollResult poll();

    bool building() const { return building_; }

    // While a build is under way: the images of the levels finished so far
    // (shared, not handed over), and the levels the build makes, ascending. The
    // jobs run from the smallest level up, so the first level shown comes early.
    OverviewImageTable ready_images() const;
    std::vector<int> zoom_x_levels() const { return {1, 2, 3}; }
    const std::vector<int>& zoom_y_levels() const { return zoom_levels_y_; }

private:
    void start_lowres(OverviewJobPool& pool, std::shared_ptr<const DataContainer> data_container, const WakeUp& on_ready);
    void start_hires(OverviewJobPool& pool, std::shared_ptr<const DataContainer> data_container,
                     AnalysisInfo10K DataContainerFields::*analysis, long long khz_step, bool with_hidden,
                     const WakeUp& on_ready);
    void add_images(const OverviewJobResult& result, OverviewImageTable& table) const;
    // The images of every finished level into `table`.
    void collect_finished(OverviewImageTable& table) const;
    // Submits the stacking job of every level whose bands are all drawn, and
    // then the levels held back behind it.
    void stack_finished_bands();

    enum class JobKind { level, band, stack };
    struct Job {
        PoolResultHandle<OverviewJobResult> result;
        int zoom_y = 0;
        JobKind kind = JobKind::level;
    };

    std::uint64_t generation_ = 0;
    bool building_ = false;
    std::string start_error_;
    std::vector<Job> jobs_;
    // Levels drawn in bands whose stacking job is still to come.
    std::vector<int> levels_to_stack_;
    // The jobs of the other levels while the first one's bands are drawn.
    std::vector<std::pair<int, std::function<OverviewJobResult()>>> later_levels_;
    OverviewJobPool* pool_ = nullptr;
    WakeUp on_ready_;
    std::vector<int> zoom_levels_y_;  // ascending
    StretchedCopies copies_ = StretchedCopies::drawn;
};

}  // namespace brellix
