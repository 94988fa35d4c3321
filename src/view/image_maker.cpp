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

std::optional<Contrast> contrast_of(const AnalysisInfo10K& analysis) {
    const auto& c = analysis.contrast;
    if (!c.db_min || !c.db_hil || !c.db_max) return std::nullopt;
    return Contrast{{*c.db_min, *c.db_max},
                    std::make_shared<const ColorTable>(make_color_table(highlight_threshold(*c.db_min, *c.db_hil, *c.db_max)))};
}

OverviewJobResult job_result(std::uint64_t generation, OverviewImages images) {
    OverviewJobResult result{generation, images.zoom_y, {}};
    for (Image& image : images.images) result.images.push_back(std::make_shared<const Image>(std::move(image)));
    return result;
}

std::string failure_message(const std::exception_ptr& failure) {
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return std::string("The overview image could not be drawn: ") + error.what();
    } catch (...) {
    }
    return "The overview image could not be drawn";
}

}  // namespace

bool OverviewImageMaker::create_images_start(OverviewJobPool& pool, std::shared_ptr<const DataContainer> data_container,
                                             std::string_view analysis_type, WakeUp on_ready,
                                             StretchedCopies copies) {
    ++generation_;
    jobs_.clear();
    job_kinds_.clear();
    canvases_.clear();
    zoom_levels_y_.clear();
    copies_ = copies;
    start_error_.clear();
    building_ = false;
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
    const long long last = analysis.khz_last.value_or(-100);
    const auto& hidden = analysis.hidden_channels_khz;
    for (std::size_t i = 0; i < channels; ++i) {
        const long long khz = first + 10 * static_cast<long long>(i);
        (*visible)[i] = khz < last + 100 && std::find(hidden.begin(), hidden.end(), khz) == hidden.end();
    }
    zoom_levels_y_ = {1, 2, 3};
    for (const int zoom_y : zoom_levels_y_) {
        jobs_.push_back(pool.submit([generation = generation_, data_container, colouring = *contrast, visible, zoom_y,
                                     copies = copies_] {
            return job_result(generation, draw_overview_lowres(data_container->analysis_10k, *data_container,
                                                               colouring.scale, *colouring.colors, zoom_y, *visible,
                                                               copies));
        }, on_ready));
        job_kinds_.emplace_back(zoom_y, false);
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
    if (with_hidden && !analysis.hidden_channels_khz.empty()) {
        visible->assign(channels, true);
        const long long first = analysis.khz_first.value_or(0);
        const long long last = analysis.khz_last.value_or(-1);
        for (const auto khz : analysis.hidden_channels_khz) {
            if (khz < first || khz > last || (khz - first) % khz_step != 0) continue;
            const auto slot = static_cast<std::size_t>((khz - first) / khz_step);
            if (slot < channels) (*visible)[slot] = false;
        }
    }
    const CopyDates copies = with_hidden ? CopyDates::half_step_later : CopyDates::same;
    zoom_levels_y_ = hires_zoom_levels(analysis.data.size());
    std::sort(zoom_levels_y_.begin(), zoom_levels_y_.end());
    for (const int zoom_y : zoom_levels_y_) {
        // The level shown first is drawn by two jobs at once, each half its rows,
        // when only the x1 images are made (no stretching after the drawing).
        const std::size_t value_rows = LevelRows(analysis.data, channels, contrast->scale, zoom_y, copies).size();
        if (zoom_y == zoom_levels_y_.front() && copies_ == StretchedCopies::left_out && value_rows >= kBandSplitRows) {
            auto canvas = std::make_shared<SharedCanvas>();
            canvases_[zoom_y] = canvas;
            const std::size_t half = value_rows / 2;
            for (const auto& [first, end] : {std::pair{std::size_t{0}, half}, std::pair{half, value_rows}}) {
                jobs_.push_back(pool.submit([generation = generation_, data_container, member, channels,
                                             colouring = *contrast, visible, zoom_y, copies, canvas, first, end] {
                    const AnalysisInfo10K& rows_of = (*data_container).*member;
                    const LevelRows rows(rows_of.data, channels, colouring.scale, zoom_y, copies);
                    std::call_once(canvas->made, [&] {
                        canvas->image = std::make_shared<Image>(static_cast<int>(channels) * kOverviewChannelWidth,
                                                                hires_image_height(rows, zoom_y), colors::black);
                    });
                    draw_hires_rows(rows, *colouring.colors, zoom_y, *visible, first, end, *canvas->image);
                    OverviewJobResult result;
                    result.generation = generation;
                    result.zoom_y = zoom_y;
                    result.band = true;
                    return result;
                }, on_ready));
                job_kinds_.emplace_back(zoom_y, true);
            }
            continue;
        }
        jobs_.push_back(pool.submit([generation = generation_, data_container, member, channels, colouring = *contrast,
                                     visible, zoom_y, copies, stretched = copies_] {
            const AnalysisInfo10K& rows_of = (*data_container).*member;
            const LevelRows rows(rows_of.data, channels, colouring.scale, zoom_y, copies);
            return job_result(generation, draw_overview_hires(channels, rows, *colouring.colors, zoom_y, *visible,
                                                              stretched));
        }, on_ready));
        job_kinds_.emplace_back(zoom_y, false);
    }
}

OverviewPollResult OverviewImageMaker::poll() {
    if (!start_error_.empty()) return OverviewError{start_error_};
    if (!building_) return OverviewError{"No overview image build is under way"};
    std::size_t done = 0;
    for (const auto& job : jobs_) {
        switch (job->poll()) {
            case PoolJobState::pending: break;
            case PoolJobState::done: ++done; break;
            case PoolJobState::failed: return OverviewError{failure_message(job->failure())};
        }
    }
    if (done < jobs_.size()) return OverviewWait{static_cast<double>(done) / static_cast<double>(jobs_.size())};

    OverviewDone result;
    collect_finished(result.table);
    jobs_.clear();
    job_kinds_.clear();
    canvases_.clear();
    building_ = false;
    result.zoom_x_levels = zoom_x_levels();
    result.zoom_y_levels = zoom_levels_y_;
    return result;
}

OverviewImageTable OverviewImageMaker::ready_images() const {
    OverviewImageTable table;
    if (building_) collect_finished(table);
    return table;
}

void OverviewImageMaker::collect_finished(OverviewImageTable& table) const {
    std::map<int, bool> bands_finished;  // by level: every band job done
    for (std::size_t i = 0; i < jobs_.size(); ++i) {
        const bool done = jobs_[i]->poll() == PoolJobState::done;
        const auto [zoom_y, band] = job_kinds_[i];
        if (band) {
            auto [entry, added] = bands_finished.emplace(zoom_y, done);
            if (!added) entry->second = entry->second && done;
        } else if (done) {
            add_images(jobs_[i]->value(), table);
        }
    }
    for (const auto& [zoom_y, finished] : bands_finished) {
        const auto canvas = canvases_.find(zoom_y);
        if (finished && canvas != canvases_.end() && canvas->second->image)
            table.emplace(std::make_pair(1, zoom_y), canvas->second->image);
    }
}

void OverviewImageMaker::add_images(const OverviewJobResult& result, OverviewImageTable& table) const {
    if (result.generation != generation_) return;  // never expected: each build has its own jobs
    for (std::size_t x = 0; x < result.images.size(); ++x)
        table.emplace(std::make_pair(static_cast<int>(x) + 1, result.zoom_y), result.images[x]);
}

}  // namespace brellix
