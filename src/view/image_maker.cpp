/*
 * Splits the drawing of an analysis into pool jobs and gathers their images by zoom pair.
 * create_images_start resets the state, picks the analysis and submits jobs; poll() then drives
 * the build, since stacking jobs and held-back levels are submitted from there. A large first
 * level passes through two band jobs and a stacking job, while other levels are drawn whole. Jobs
 * capture shared pointers and copied values, not this object, so they can outlive the build that
 * started them.
 */
#include "view/image_maker.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace brellix {

namespace {

// A level of at least this many value rows is drawn by two jobs when it is the first.
constexpr std::size_t kBandSplitRows = 256;

struct Contrast {
    ValueScale scale;
    std::shared_ptr<const ColorTable> colors;
};

// Gives nothing unless all three contrast values are present. The color table sits behind a shared
// pointer, so the jobs that copy a Contrast share one table.
std::optional<Contrast> contrast_of(const AnalysisInfo10K& analysis) {
    const auto& c = analysis.contrast;
    if (!c.db_min || !c.db_hil || !c.db_max) return std::nullopt;
    return Contrast{{*c.db_min, *c.db_max},
                    std::make_shared<const ColorTable>(make_color_table(highlight_threshold(*c.db_min, *c.db_hil, *c.db_max)))};
}

OverviewJobResult job_result(std::uint64_t generation, OverviewImages images) {
    OverviewJobResult result{generation, images.zoom_y, {}, std::nullopt};
    // The order of the images is kept, because add_images derives the horizontal zoom from the
    // position.
    for (Image& image : images.images) result.images.push_back(std::make_shared<const Image>(std::move(image)));
    return result;
}

std::string failure_message(const std::exception_ptr& failure) {
    try {
        // Rethrowing is the way to reach the message inside an exception_ptr. A null pointer or an
        // exception not derived from std::exception falls through to the general text.
        if (failure) std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return std::string("The overview image could not be drawn: ") + error.what();
    } catch (...) {
    }
    return "The overview image could not be drawn";
}

}  // namespace

// True means the name was known, not that jobs were submitted: missing contrast values are
// reported by the next poll(). An unknown name still drops the previous build, as the reset comes
// first.
bool OverviewImageMaker::create_images_start(OverviewJobPool& pool, std::shared_ptr<const DataContainer> data_container,
                                             std::string_view analysis_type, WakeUp on_ready,
                                             StretchedCopies copies) {
    // Jobs of the earlier build captured the old number by value, so their results can be told
    // from those of this build.
    ++generation_;
    jobs_.clear();
    levels_to_stack_.clear();
    later_levels_.clear();
    pool_ = &pool;
    on_ready_ = on_ready;
    zoom_levels_y_.clear();
    copies_ = copies;
    start_error_.clear();
    building_ = false;
    // The member pointer lets one start_hires serve several analyses. khz_step is the channel
    // raster used to turn a hidden kHz value into a slot.
    struct Entry {
        std::string_view name;
        AnalysisInfo10K DataContainerFields::*analysis;
        long long khz_step;
        bool with_hidden;
    };
    static constexpr Entry kHighRes[] = {
        {AnalysisName::ANALYSIS_10K, &DataContainerFields::analysis_10k, 10, true},
        {AnalysisName::ANALYSIS_9K, &DataContainerFields::analysis_9k, 9, true},
        {AnalysisName::ANALYSIS_5K, &DataContainerFields::analysis_5k, 5, false},
        {AnalysisName::ANALYSIS_1K, &DataContainerFields::analysis_1k, 1, false},
        {AnalysisName::ANALYSIS_FM, &DataContainerFields::analysis_fm, 100, false},
    };
    if (analysis_type == AnalysisName::ANALYSIS_10K_LOWRES) {
        building_ = true;
        start_lowres(pool, std::move(data_container), on_ready);
        return true;
    }
    for (const auto& entry : kHighRes) {
        if (entry.name != analysis_type) continue;
        building_ = true;
        start_hires(pool, std::move(data_container), entry.analysis, entry.khz_step, entry.with_hidden, on_ready);
        return true;
    }
    return false;
}

void OverviewImageMaker::start_lowres(OverviewJobPool& pool, std::shared_ptr<const DataContainer> data_container,
                                      const WakeUp& on_ready) {
    // The container is dereferenced without a test, so callers must pass a non-null one.
    const AnalysisInfo10K& analysis = data_container->analysis_10k;
    const auto contrast = contrast_of(analysis);
    if (!contrast) {
        start_error_ = "The analysis has no contrast values";
        return;
    }
    // A channel is shown when its kHz value is below khz_last + 100 and not hidden.
    const auto channels = static_cast<std::size_t>(std::max<std::int64_t>(0, analysis.num_channels.value_or(0)));
    auto visible = std::make_shared<std::vector<bool>>(channels, true);
    const long long first = analysis.khz_first.value_or(0);
    // Without khz_last the limit below becomes 0, so a raster that also starts at 0 shows no
    // channel.
    const long long last = analysis.khz_last.value_or(-100);
    const auto& hidden = analysis.hidden_channels_khz;
    for (std::size_t i = 0; i < channels; ++i) {
        const long long khz = first + 10 * static_cast<long long>(i);
        (*visible)[i] = khz < last + 100 && std::find(hidden.begin(), hidden.end(), khz) == hidden.end();
    }
    zoom_levels_y_ = {1, 2, 3};
    for (const int zoom_y : zoom_levels_y_) {
        // The captured data_container keeps the rows alive until the job ends, even if a new start
        // has dropped the build meanwhile. Generation, zoom and copies are captured as values, so
        // later changes to the members do not reach a running job.
        jobs_.push_back({pool.submit([generation = generation_, data_container, colouring = *contrast, visible, zoom_y,
                                      copies = copies_] {
            return job_result(generation, draw_overview_lowres(data_container->analysis_10k, *data_container,
                                                               colouring.scale, *colouring.colors, zoom_y, *visible,
                                                               copies));
        }, on_ready), zoom_y, JobKind::level});
    }
}

void OverviewImageMaker::start_hires(OverviewJobPool& pool, std::shared_ptr<const DataContainer> data_container,
                                     AnalysisInfo10K DataContainerFields::*member, long long khz_step, bool with_hidden,
                                     const WakeUp& on_ready) {
    const AnalysisInfo10K& analysis = (*data_container).*member;
    const auto contrast = contrast_of(analysis);
    if (!contrast) {
        start_error_ = "The analysis has no contrast values";
        return;
    }
    const auto channels = static_cast<std::size_t>(std::max<std::int64_t>(0, analysis.num_channels.value_or(0)));
    // Empty: every channel shown. Hidden kHz values off the raster change nothing.
    auto visible = std::make_shared<std::vector<bool>>();
    // When nothing is hidden the vector stays empty, which the drawing takes as all channels
    // shown.
    if (with_hidden && !analysis.hidden_channels_khz.empty()) {
        visible->assign(channels, true);
        const long long first = analysis.khz_first.value_or(0);
        // The defaults 0 and -1 form an empty range, so without both limits no hidden value
        // matches.
        const long long last = analysis.khz_last.value_or(-1);
        for (const auto khz : analysis.hidden_channels_khz) {
            // On a 9 kHz raster starting at 531, a hidden 540 gives slot 1, while 545 leaves a
            // remainder of 5 and is skipped. The range test also keeps the cast to an unsigned
            // slot from seeing a negative number.
            if (khz < first || khz > last || (khz - first) % khz_step != 0) continue;
            const auto slot = static_cast<std::size_t>((khz - first) / khz_step);
            if (slot < channels) (*visible)[slot] = false;
        }
    }
    const CopyDates copies = with_hidden ? CopyDates::half_step_later : CopyDates::same;
    zoom_levels_y_ = hires_zoom_levels(analysis.data.size());
    // Ascending order matters: front() below must be the level shown first, and zoom_y_levels()
    // promises it.
    std::sort(zoom_levels_y_.begin(), zoom_levels_y_.end());
    for (const int zoom_y : zoom_levels_y_) {
        // The level shown first is drawn by two jobs at once, each half its rows,
        // when only the x1 images are made (no stretching after the drawing).
        const std::size_t value_rows = LevelRows(analysis.data, channels, contrast->scale, zoom_y, copies).size();
        if (zoom_y == zoom_levels_y_.front() && copies_ == StretchedCopies::left_out && value_rows >= kBandSplitRows) {
            // An odd row count leaves the extra row to the lower band: 301 rows split into 0 to
            // 150 and 150 to 301, ends excluded.
            const std::size_t half = value_rows / 2;
            for (const auto& [first, end] : {std::pair{std::size_t{0}, half}, std::pair{half, value_rows}}) {
                jobs_.push_back({pool.submit([generation = generation_, data_container, member, channels,
                                              colouring = *contrast, visible, zoom_y, copies, first, end] {
                    // Both band jobs build the level's rows for themselves, so they share nothing
                    // but read-only data.
                    const LevelRows rows(((*data_container).*member).data, channels, colouring.scale, zoom_y, copies);
                    // The top band has room for the whole level: the stacking adds the other under it.
                    const int room = first == 0 ? hires_image_height(rows, zoom_y) : 0;
                    return OverviewJobResult{generation, zoom_y, {},
                                             draw_hires_band(rows, *colouring.colors, zoom_y, *visible, first, end,
                                                             static_cast<int>(channels) * kOverviewChannelWidth, room)};
                }, on_ready), zoom_y, JobKind::band});
            }
            // From here on this level is known to need stacking, which makes the levels after it
            // go to later_levels_.
            levels_to_stack_.push_back(zoom_y);
            continue;
        }
        std::function<OverviewJobResult()> job = [generation = generation_, data_container, member, channels,
                                                  colouring = *contrast, visible, zoom_y, copies, stretched = copies_] {
            const AnalysisInfo10K& rows_of = (*data_container).*member;
            const LevelRows rows(rows_of.data, channels, colouring.scale, zoom_y, copies);
            return job_result(generation, draw_overview_hires(channels, rows, *colouring.colors, zoom_y, *visible,
                                                              stretched));
        };
        // Just the front level can be split, so this list is either filled before the second level
        // is reached or stays empty for the whole loop, and then the levels go straight to the
        // pool.
        if (levels_to_stack_.empty())
            jobs_.push_back({pool.submit(std::move(job), on_ready), zoom_y, JobKind::level});
        else
            later_levels_.push_back({zoom_y, std::move(job)});
    }
}

void OverviewImageMaker::stack_finished_bands() {
    // The predicate submits the stacking job as a side effect. Returning true removes the level,
    // so its bands are taken out of their results once. If a band is pending or has failed, the
    // level stays listed; poll() reports a failure right afterwards.
    std::erase_if(levels_to_stack_, [this](int zoom_y) {
        for (const Job& job : jobs_)
            if (job.kind == JobKind::band && job.zoom_y == zoom_y && job.result->poll() != PoolJobState::done)
                return false;
        // The bands move out of their results into the stacking job, their one
        // owner (held by a shared pointer only because a pool job is copyable).
        auto bands = std::make_shared<std::vector<Image>>();
        // jobs_ holds the top band before the lower one, so the bands reach stack_bands in order
        // from top to bottom whichever was finished first.
        for (const Job& job : jobs_)
            if (job.kind == JobKind::band && job.zoom_y == zoom_y) bands->push_back(*job.result->take_value().band);
        jobs_.push_back({pool_->submit([generation = generation_, zoom_y, bands] {
            auto level = std::make_shared<const Image>(stack_bands(std::move(*bands)));
            return OverviewJobResult{generation, zoom_y, {std::move(level)}, std::nullopt};
        }, on_ready_), zoom_y, JobKind::stack});
        return true;
    });
    // Held-back levels wait until no stacking job is left to submit.
    if (!levels_to_stack_.empty()) return;
    // Queued behind the stacking job, the other levels never keep it waiting.
    for (auto& [zoom_y, job] : later_levels_)
        jobs_.push_back({pool_->submit(std::move(job), on_ready_), zoom_y, JobKind::level});
    later_levels_.clear();
}

OverviewPollResult OverviewImageMaker::poll() {
    // A start error is tested first because building_ is already true by then. It stays until the
    // next start, so repeated polls give the same message.
    if (!start_error_.empty()) return OverviewError{start_error_};
    if (!building_) return OverviewError{"No overview image build is under way"};
    // Must run before the count, so that the stacking job and the released levels are in jobs_
    // when they are looked at.
    stack_finished_bands();
    std::size_t done = 0;
    for (const Job& job : jobs_) {
        switch (job.result->poll()) {
            case PoolJobState::pending: break;
            case PoolJobState::done: ++done; break;
            // One failed job fails the whole build. Neither jobs_ nor building_ is reset, so a
            // later poll finds the failure again.
            case PoolJobState::failed: return OverviewError{failure_message(job.result->failure())};
        }
    }
    // A stacking job still to come counts as one more, so does a level held back.
    const std::size_t all = jobs_.size() + levels_to_stack_.size() + later_levels_.size();
    // The total stays constant while work moves between the lists: with three levels and a split
    // first one, 2 bands, 1 stacking job and 2 held levels make 5, and finished bands alone give
    // 0.4.
    if (done < all) return OverviewWait{static_cast<double>(done) / static_cast<double>(all)};

    OverviewDone result;
    // The images must be collected before jobs_ is cleared, as the results are reached through the
    // job handles. The table then shares the images by pointer.
    collect_finished(result.table);
    jobs_.clear();
    // A further poll() without a new start answers with an error, since the result is handed over
    // once.
    building_ = false;
    result.zoom_x_levels = zoom_x_levels();
    result.zoom_y_levels = zoom_levels_y_;
    return result;
}

// Submits nothing itself: a level drawn in bands shows up here after poll() has sent off its
// stacking job and that job is done. After the final result the table is empty.
OverviewImageTable OverviewImageMaker::ready_images() const {
    OverviewImageTable table;
    if (building_) collect_finished(table);
    return table;
}

void OverviewImageMaker::collect_finished(OverviewImageTable& table) const {
    // Band jobs are left out because they carry no finished image; their level arrives through the
    // stacking job.
    for (const Job& job : jobs_)
        if (job.kind != JobKind::band && job.result->poll() == PoolJobState::done) add_images(job.result->value(), table);
}

void OverviewImageMaker::add_images(const OverviewJobResult& result, OverviewImageTable& table) const {
    if (result.generation != generation_) return;  // never expected: each build has its own jobs
    // Index 0 holds horizontal zoom 1, hence the plus one. A result with a single image fills just
    // the x1 entry of its level.
    for (std::size_t x = 0; x < result.images.size(); ++x)
        table.emplace(std::make_pair(static_cast<int>(x) + 1, result.zoom_y), result.images[x]);
}

}  // namespace brellix
