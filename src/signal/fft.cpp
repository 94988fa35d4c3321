#include "signal/fft.h"

#include "platform/atomic_file.h"
#include "platform/regular_file.h"
#include "platform/worker.h"

#include <fftw3.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>

namespace brellix {

namespace fft_detail {

void* allocate(std::size_t bytes) {
    void* memory = fftw_malloc(bytes);
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

void release(void* memory) noexcept {
    if (memory != nullptr) fftw_free(memory);
}

}  // namespace fft_detail

namespace {

enum class Precision { double_precision, single_precision };
// Out-of-place plans may overwrite their input (FFTW_DESTROY_INPUT).
enum class Placement { in_place, out_of_place };

unsigned planner_flags(FftPlanning planning) {
    switch (planning) {
        case FftPlanning::estimate: return FFTW_ESTIMATE;
        case FftPlanning::measure: return FFTW_MEASURE;
        case FftPlanning::patient: return FFTW_PATIENT;
    }
    return FFTW_ESTIMATE;
}

// Set on threads that must never wait for the planner (the GUI thread).
thread_local bool planning_forbidden = false;

const char* wisdom_file_name(Precision precision) {
    return precision == Precision::double_precision ? "fftw-wisdom-double" : "fftw-wisdom-single";
}

// Every plan of the process, made once and kept until the program ends. All
// planning happens under the planner lock; execution needs no lock.
//
// The background planner holds no user data: a measurement cut short only costs
// measuring again in a later run, and the wisdom file is only ever replaced whole.
// FFTW cannot be interrupted, so the program's end gives a measurement under way
// the short grace of such a worker and then exits without it. The cache object
// itself stays: a worker left running by an abandoned end may still look up a
// plan. Its plans are freed at exit when no worker runs any more; otherwise they
// are left to the process's end.
class PlanCache {
public:
    static PlanCache& instance() {
        static PlanCache* cache = new PlanCache;
        // Made after the cache, so it goes before every static made earlier than
        // the first transform, and after every later one.
        static const ReleaseAtExit release;
        return *cache;
    }

    void configure(FftPlanning planning, double time_limit_seconds, std::size_t largest_measured_size,
                   bool measure_in_background) {
        std::lock_guard lock(table_mutex_);
        planning_ = planning;
        time_limit_ = time_limit_seconds > 0 ? time_limit_seconds : FFTW_NO_TIMELIMIT;
        largest_measured_size_ = largest_measured_size;
        measure_in_background_ = measure_in_background;
    }

    // Wisdom that does not parse or comes from another FFTW build is refused by
    // FFTW itself and ignored here: the plans are then measured again.
    void use_wisdom_folder(const std::filesystem::path& folder) {
        std::lock_guard planner(planner_mutex_);
        for (const Precision precision : {Precision::double_precision, Precision::single_precision}) {
            RegularFileStream file(folder / wisdom_file_name(precision));
            if (!file) continue;
            std::ostringstream text;
            text << file.rdbuf();
            if (precision == Precision::double_precision)
                (void)fftw_import_wisdom_from_string(text.str().c_str());
            else
                (void)fftwf_import_wisdom_from_string(text.str().c_str());
        }
        std::lock_guard lock(table_mutex_);
        wisdom_folder_ = folder;
    }

    fftw_plan double_plan(std::size_t n, bool aligned, bool wait, Placement placement = Placement::in_place) {
        return static_cast<fftw_plan>(plan(n, Precision::double_precision, placement, aligned, wait));
    }

    fftwf_plan single_plan(std::size_t n, bool aligned, bool wait) {
        return static_cast<fftwf_plan>(plan(n, Precision::single_precision, Placement::in_place, aligned, wait));
    }

    double foreground_planning_seconds() {
        std::lock_guard lock(table_mutex_);
        return std::chrono::duration<double>(foreground_planning_).count();
    }

    // Whoever waits for the measured plans wants them now: the quiet time is skipped.
    void wait_for_background() {
        std::unique_lock lock(table_mutex_);
        ++background_awaited_;
        background_wanted_.notify_all();
        background_idle_.wait(lock, [&] { return pending_.empty() && !background_busy_; });
        --background_awaited_;
    }

    // The end of the process: the planner not measuring is stopped and joined
    // (requests waiting for quiet are dropped; they are measured again in a later
    // run), and when no worker runs any more (none could then still use a plan)
    // every plan and FFTW's own tables are freed. A planner still measuring, or
    // any other worker still running, leaves everything as it is.
    void release_at_exit() {
        std::unique_ptr<Worker> planner;
        {
            std::lock_guard lock(table_mutex_);
            if (background_busy_) return;
            planner = std::move(planner_);
            // Under the lock, so that it cannot begin a measurement meanwhile.
            if (planner) planner->request_stop();
        }
        if (planner) {
            planner->join();  // it only waits for work: the stop ends it at once
            planner.reset();
        }
        if (running_worker_count() > 0) return;
        std::lock_guard planning(planner_mutex_);
        std::lock_guard lock(table_mutex_);
        for (const auto& [key, made] : plans_) {
            if (std::get<Precision>(key) == Precision::double_precision)
                fftw_destroy_plan(static_cast<fftw_plan>(made));
            else
                fftwf_destroy_plan(static_cast<fftwf_plan>(made));
        }
        plans_.clear();
        stand_ins_.clear();  // estimated plans of plans_, destroyed above
        fftw_cleanup();
        fftwf_cleanup();
    }

private:
    PlanCache() = default;

    struct ReleaseAtExit {
        ReleaseAtExit() = default;
        ReleaseAtExit(const ReleaseAtExit&) = delete;
        ReleaseAtExit& operator=(const ReleaseAtExit&) = delete;
        ~ReleaseAtExit() { PlanCache::instance().release_at_exit(); }
    };

    using Key = std::tuple<std::size_t, Precision, Placement, bool, FftPlanning>;

    // A plan already made is found under the short lock of the table; only a new
    // one waits for the planner. A measured plan that is neither in the table nor
    // in the wisdom is stood in for by an estimated one while the background
    // planner measures it, unless the caller asks to wait.
    void* plan(std::size_t n, Precision precision, Placement placement, bool aligned, bool wait) {
        Key key;
        unsigned plan_flags = 0;
        double time_limit = 0.0;
        bool may_defer = false;
        {
            std::lock_guard lock(table_mutex_);
            const FftPlanning planning = planning_for(n);
            key = Key(n, precision, placement, aligned, planning);
            if (auto it = plans_.find(key); it != plans_.end()) return it->second;
            if (!wait)
                if (auto it = stand_ins_.find(key); it != stand_ins_.end()) return it->second;
            plan_flags = flags(planning, aligned);
            time_limit = time_limit_;
            may_defer = !wait && measure_in_background_ && planning != FftPlanning::estimate;
        }
        if (planning_forbidden)
            throw std::logic_error("FFT plan for " + std::to_string(n) +
                                   " points needed on a thread that must not plan; prepare it on a worker");
        ForegroundWait waiting(*this);
        {
            // Threads that need the plan another one is making wait for that plan
            // together instead of taking the planner one after another.
            std::unique_lock lock(table_mutex_);
            plan_made_.wait(lock, [&] { return !in_making_.contains(key); });
            if (auto it = plans_.find(key); it != plans_.end()) return it->second;
            if (!wait)
                if (auto it = stand_ins_.find(key); it != stand_ins_.end()) return it->second;
            in_making_.insert(key);
        }
        const MakingPlan making(*this, key);
        std::lock_guard planner(planner_mutex_);
        if (may_defer) {
            // Wisdom makes the measured plan at once, without measuring.
            if (void* known = make_plan(n, precision, placement, plan_flags | FFTW_WISDOM_ONLY, time_limit, false))
                return keep(key, known);
            const Key stand_in_key(n, precision, placement, aligned, FftPlanning::estimate);
            void* stand_in = nullptr;
            {
                std::lock_guard lock(table_mutex_);
                if (auto it = plans_.find(stand_in_key); it != plans_.end()) stand_in = it->second;
            }
            if (stand_in == nullptr)
                stand_in = keep(stand_in_key,
                                make_plan(n, precision, placement, flags(FftPlanning::estimate, aligned), 0, true));
            {
                std::lock_guard lock(table_mutex_);
                stand_ins_.emplace(key, stand_in);
            }
            request_background(key, plan_flags, time_limit);
            return stand_in;
        }
        return keep(key, make_plan(n, precision, placement, plan_flags, time_limit, true));
    }

    // Counts the threads waiting for the planner: the background planner lets
    // them go first, since its measurements hold the planner for seconds. The time
    // during which any thread waits is the planning time transforms see.
    class ForegroundWait {
    public:
        explicit ForegroundWait(PlanCache& cache) : cache_(cache) {
            std::lock_guard lock(cache_.table_mutex_);
            if (cache_.foreground_waiting_++ == 0) cache_.waiting_since_ = std::chrono::steady_clock::now();
        }
        ~ForegroundWait() {
            {
                std::lock_guard lock(cache_.table_mutex_);
                if (--cache_.foreground_waiting_ == 0) {
                    cache_.last_foreground_plan_ = std::chrono::steady_clock::now();
                    cache_.foreground_planning_ += cache_.last_foreground_plan_ - cache_.waiting_since_;
                }
            }
            cache_.background_wanted_.notify_all();
        }
        ForegroundWait(const ForegroundWait&) = delete;
        ForegroundWait& operator=(const ForegroundWait&) = delete;

    private:
        PlanCache& cache_;
    };

    // Marks a plan as being made in the foreground until it is in the table.
    class MakingPlan {
    public:
        MakingPlan(PlanCache& cache, Key key) : cache_(cache), key_(std::move(key)) {}
        ~MakingPlan() {
            {
                std::lock_guard lock(cache_.table_mutex_);
                cache_.in_making_.erase(key_);
            }
            cache_.plan_made_.notify_all();
        }
        MakingPlan(const MakingPlan&) = delete;
        MakingPlan& operator=(const MakingPlan&) = delete;

    private:
        PlanCache& cache_;
        Key key_;
    };

    void* keep(const Key& key, void* made) {
        std::lock_guard lock(table_mutex_);
        plans_.emplace(key, made);
        return made;
    }

    // Measuring overwrites the array, so plans are made on scratch memory. Call
    // under the planner lock.
    static void* make_plan(std::size_t n, Precision precision, Placement placement, unsigned plan_flags,
                           double time_limit, bool required) {
        void* made = nullptr;
        if (precision == Precision::double_precision) {
            FftBuffer<std::complex<double>> scratch(n);
            FftBuffer<std::complex<double>> scratch_output(placement == Placement::out_of_place ? n : 0);
            auto* data = reinterpret_cast<fftw_complex*>(scratch.data());
            auto* output = placement == Placement::out_of_place ? reinterpret_cast<fftw_complex*>(scratch_output.data())
                                                                : data;
            if (placement == Placement::out_of_place) plan_flags |= FFTW_DESTROY_INPUT;
            fftw_set_timelimit(time_limit);
            made = fftw_plan_dft_1d(static_cast<int>(n), data, output, FFTW_FORWARD, plan_flags);
        } else {
            FftBuffer<std::complex<float>> scratch(n);
            auto* data = reinterpret_cast<fftwf_complex*>(scratch.data());
            fftwf_set_timelimit(time_limit);
            made = fftwf_plan_dft_1d(static_cast<int>(n), data, data, FFTW_FORWARD, plan_flags);
        }
        if (made == nullptr && required) throw std::runtime_error("No FFT plan for " + std::to_string(n) + " points");
        return made;
    }

    // Call under the planner lock.
    void request_background(const Key& key, unsigned plan_flags, double time_limit) {
        std::lock_guard lock(table_mutex_);
        for (const Request& request : pending_)
            if (request.key == key) return;
        if (in_progress_ && *in_progress_ == key) return;
        pending_.push_back({key, plan_flags, time_limit});
        // A planner stopped by the program's end (or by a test's) is made anew.
        if (!planner_ || planner_->ended())
            planner_ = std::make_unique<Worker>(
                "fft_planner", [this](std::stop_token stop) { run_background(stop); }, Worker::CrashHandler{},
                WorkerData::holds_none);
        background_wanted_.notify_all();
    }

    // Stops the background work: the requests not measured yet go, and so do their
    // stand-ins, so that a later transform of their size asks again. Call under
    // the table lock.
    void drop_pending() {
        for (const Request& request : pending_) stand_ins_.erase(request.key);
        pending_.clear();
        background_busy_ = false;
        background_idle_.notify_all();
    }

    // The background planner: measures one requested plan at a time, puts it in
    // place of its stand-in for every later transform, and keeps the wisdom. A
    // stop ends it while it waits; a measurement under way is finished first,
    // unless the process exits meanwhile.
    void run_background(const std::stop_token& stop) {
        while (true) {
            Request request;
            {
                std::unique_lock lock(table_mutex_);
                const bool wanted =
                    background_wanted_.wait(lock, stop, [&] { return !pending_.empty() && foreground_waiting_ == 0; });
                if (!wanted || !wait_for_quiet(lock, stop)) {
                    drop_pending();
                    return;
                }
                request = pending_.front();
                pending_.pop_front();
                in_progress_ = request.key;
                background_busy_ = true;
            }
            const auto [n, precision, placement, aligned, planning] = request.key;
            void* made = nullptr;
            std::string wisdom;
            {
                std::unique_lock planner(planner_mutex_, std::defer_lock);
                {
                    // Threads that came for the planner meanwhile go first.
                    std::unique_lock lock(table_mutex_);
                    while (true) {
                        const bool planner_free = background_wanted_.wait(lock, stop, [&] { return foreground_waiting_ == 0; });
                        if (!planner_free || stop.stop_requested()) {
                            stand_ins_.erase(request.key);
                            in_progress_.reset();
                            drop_pending();
                            return;
                        }
                        lock.unlock();
                        planner.lock();
                        lock.lock();
                        if (foreground_waiting_ == 0) break;
                        planner.unlock();
                    }
                }
                try {
                    made = make_plan(n, precision, placement, request.flags, request.time_limit, false);
                } catch (const std::bad_alloc&) {
                    made = nullptr;  // the stand-in stays in use
                }
                if (made != nullptr) wisdom = exported_wisdom(precision);
            }
            std::filesystem::path folder;
            {
                std::lock_guard lock(table_mutex_);
                if (made != nullptr) plans_.emplace(request.key, made);
                folder = wisdom_folder_;
            }
            if (made != nullptr && !folder.empty()) save_wisdom(folder / wisdom_file_name(precision), wisdom);
            {
                std::lock_guard lock(table_mutex_);
                in_progress_.reset();
                background_busy_ = false;
            }
            background_idle_.notify_all();
        }
    }

    // A measurement holds the planner for up to seconds, and a thread that needs
    // a plan of a new size meanwhile, even an estimated stand-in, waits for it.
    // Threads that start up (the receiver's stages at the first playback, an
    // import's workers) ask for their sizes one after another, so measuring
    // begins only once no thread has needed a new plan for a while. False when
    // stopped. Call under the table lock.
    bool wait_for_quiet(std::unique_lock<std::mutex>& lock, const std::stop_token& stop) {
        while (background_awaited_ == 0) {
            if (foreground_waiting_ > 0) {
                background_wanted_.wait(lock, stop, [&] { return foreground_waiting_ == 0 || background_awaited_ > 0; });
            } else {
                const auto quiet_from = last_foreground_plan_ + kQuietBeforeMeasuring;
                if (std::chrono::steady_clock::now() >= quiet_from) return true;
                background_wanted_.wait_until(lock, stop, quiet_from, [&] { return background_awaited_ > 0; });
            }
            if (stop.stop_requested()) return false;
        }
        return !stop.stop_requested();
    }

    static std::string exported_wisdom(Precision precision) {
        char* text = precision == Precision::double_precision ? fftw_export_wisdom_to_string()
                                                              : fftwf_export_wisdom_to_string();
        if (text == nullptr) return {};
        std::string copy(text);
        std::free(text);
        return copy;
    }

    // Losing the wisdom only costs measuring again next time.
    static void save_wisdom(const std::filesystem::path& path, const std::string& wisdom) {
        if (wisdom.empty()) return;
        try {
            replace_file_atomically(path, wisdom, 0644);
        } catch (const std::exception&) {
        }
    }

    FftPlanning planning_for(std::size_t n) const {
        return n > largest_measured_size_ ? FftPlanning::estimate : planning_;
    }

    static unsigned flags(FftPlanning planning, bool aligned) {
        return planner_flags(planning) | (aligned ? 0u : static_cast<unsigned>(FFTW_UNALIGNED));
    }

    struct Request {
        Key key;
        unsigned flags = 0;
        double time_limit = 0.0;
    };

    std::mutex table_mutex_;    // plans_, the settings and the background queue
    std::mutex planner_mutex_;  // FFTW's planner and wisdom, one plan at a time
    FftPlanning planning_ = FftPlanning::measure;
    double time_limit_ = 60.0;
    std::size_t largest_measured_size_ = std::size_t{1} << 20;
    bool measure_in_background_ = true;
    std::filesystem::path wisdom_folder_;
    // One plan per size, precision, placement, alignment and planning kind.
    std::map<Key, void*> plans_;
    // Estimated plans standing in for measured ones the background planner is making.
    std::map<Key, void*> stand_ins_;
    std::deque<Request> pending_;
    // Plans a thread is making in the foreground; the others wait for plan_made_.
    std::set<Key> in_making_;
    std::condition_variable plan_made_;
    std::optional<Key> in_progress_;
    std::unique_ptr<Worker> planner_;
    bool background_busy_ = false;
    int foreground_waiting_ = 0;
    std::chrono::steady_clock::time_point waiting_since_;
    // When a thread last finished making a plan; measuring waits for quiet after it.
    std::chrono::steady_clock::time_point last_foreground_plan_;
    static constexpr std::chrono::seconds kQuietBeforeMeasuring{1};
    int background_awaited_ = 0;  // threads in wait_for_background
    std::chrono::steady_clock::duration foreground_planning_{};
    std::condition_variable_any background_wanted_;
    std::condition_variable background_idle_;
};

void check_size(std::size_t n) {
    if (n > static_cast<std::size_t>(INT_MAX))
        throw std::length_error("FFT of " + std::to_string(n) + " points is too long");
}

}  // namespace

void set_fft_planning(FftPlanning planning, double time_limit_seconds, std::size_t largest_measured_size,
                      bool measure_in_background) {
    PlanCache::instance().configure(planning, time_limit_seconds, largest_measured_size, measure_in_background);
}

void use_fft_wisdom_folder(const std::filesystem::path& folder) { PlanCache::instance().use_wisdom_folder(folder); }

void wait_for_background_fft_planning() { PlanCache::instance().wait_for_background(); }

double fft_planning_seconds() { return PlanCache::instance().foreground_planning_seconds(); }

void forbid_fft_planning_on_this_thread() { planning_forbidden = true; }

void prepare_fft_plans(std::size_t n) {
    if (n == 0) return;
    check_size(n);
    // Both alignments: callers' arrays may be either.
    for (const bool aligned : {true, false}) {
        (void)PlanCache::instance().double_plan(n, aligned, true);
        (void)PlanCache::instance().double_plan(n, aligned, true, Placement::out_of_place);
        (void)PlanCache::instance().single_plan(n, aligned, true);
    }
}

void fft_forward_in_place(std::complex<double>* data, std::size_t n) {
    if (n == 0) return;
    check_size(n);
    auto* values = reinterpret_cast<fftw_complex*>(data);
    const bool aligned = fftw_alignment_of(reinterpret_cast<double*>(data)) == 0;
    fftw_execute_dft(PlanCache::instance().double_plan(n, aligned, false), values, values);
}

void fft_forward_in_place(std::complex<float>* data, std::size_t n) {
    if (n == 0) return;
    check_size(n);
    auto* values = reinterpret_cast<fftwf_complex*>(data);
    const bool aligned = fftwf_alignment_of(reinterpret_cast<float*>(data)) == 0;
    fftwf_execute_dft(PlanCache::instance().single_plan(n, aligned, false), values, values);
}

void fft_forward_out_of_place(std::complex<double>* input, std::complex<double>* output, std::size_t n) {
    if (n == 0) return;
    check_size(n);
    auto* in = reinterpret_cast<fftw_complex*>(input);
    auto* out = reinterpret_cast<fftw_complex*>(output);
    const bool aligned = fftw_alignment_of(reinterpret_cast<double*>(input)) == 0 &&
                         fftw_alignment_of(reinterpret_cast<double*>(output)) == 0;
    fftw_execute_dft(PlanCache::instance().double_plan(n, aligned, false, Placement::out_of_place), in, out);
}

std::vector<std::complex<double>> fft_forward(std::span<const std::complex<double>> input) {
    FftBuffer<std::complex<double>> work(input.size());
    std::copy(input.begin(), input.end(), work.data());
    fft_forward_in_place(work.data(), work.size());
    return {work.data(), work.data() + work.size()};
}

std::vector<std::complex<float>> fft_forward(std::span<const std::complex<float>> input) {
    FftBuffer<std::complex<float>> work(input.size());
    std::copy(input.begin(), input.end(), work.data());
    fft_forward_in_place(work.data(), work.size());
    return {work.data(), work.data() + work.size()};
}

}  // namespace brellix
