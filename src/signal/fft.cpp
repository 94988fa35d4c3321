#include "signal/fft.h"

#include <fftw3.h>

#include <climits>
#include <map>
#include <mutex>
#include <new>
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

// Every plan of the process, made once and kept until the process ends (the
// program's end stops every worker before this goes). All planning happens under
// the planner lock; execution needs no lock.
class PlanCache {
public:
    static PlanCache& instance() {
        static PlanCache cache;
        return cache;
    }

    void configure(FftPlanning planning, double time_limit_seconds, std::size_t largest_measured_size) {
        std::lock_guard lock(table_mutex_);
        planning_ = planning;
        time_limit_ = time_limit_seconds > 0 ? time_limit_seconds : FFTW_NO_TIMELIMIT;
        largest_measured_size_ = largest_measured_size;
    }

    fftw_plan double_plan(std::size_t n, bool aligned) {
        return static_cast<fftw_plan>(plan(n, Precision::double_precision, aligned));
    }

    fftwf_plan single_plan(std::size_t n, bool aligned) {
        return static_cast<fftwf_plan>(plan(n, Precision::single_precision, aligned));
    }

    ~PlanCache() {
        for (auto& [key, plan] : plans_) {
            if (std::get<1>(key) == Precision::double_precision)
                fftw_destroy_plan(static_cast<fftw_plan>(plan));
            else
                fftwf_destroy_plan(static_cast<fftwf_plan>(plan));
        }
    }

private:
    PlanCache() = default;

    using Key = std::tuple<std::size_t, Precision, bool, FftPlanning>;

    // A plan already made is found under the short lock of the table; only a new
    // one waits for the planner, which may be busy measuring for seconds.
    void* plan(std::size_t n, Precision precision, bool aligned) {
        Key key;
        unsigned plan_flags = 0;
        double time_limit = 0.0;
        {
            std::lock_guard lock(table_mutex_);
            key = Key(n, precision, aligned, planning_for(n));
            if (auto it = plans_.find(key); it != plans_.end()) return it->second;
            plan_flags = flags(n, aligned);
            time_limit = time_limit_;
        }
        if (planning_forbidden)
            throw std::logic_error("FFT plan for " + std::to_string(n) +
                                   " points needed on a thread that must not plan; prepare it on a worker");
        std::lock_guard planner(planner_mutex_);
        {
            std::lock_guard lock(table_mutex_);
            if (auto it = plans_.find(key); it != plans_.end()) return it->second;
        }
        void* made = make_plan(n, precision, plan_flags, time_limit);
        std::lock_guard lock(table_mutex_);
        plans_.emplace(key, made);
        return made;
    }

    // Measuring overwrites the array, so plans are made on scratch memory.
    static void* make_plan(std::size_t n, Precision precision, unsigned plan_flags, double time_limit) {
        void* made = nullptr;
        if (precision == Precision::double_precision) {
            FftBuffer<std::complex<double>> scratch(n);
            auto* data = reinterpret_cast<fftw_complex*>(scratch.data());
            fftw_set_timelimit(time_limit);
            made = fftw_plan_dft_1d(static_cast<int>(n), data, data, FFTW_FORWARD, plan_flags);
        } else {
            FftBuffer<std::complex<float>> scratch(n);
            auto* data = reinterpret_cast<fftwf_complex*>(scratch.data());
            fftwf_set_timelimit(time_limit);
            made = fftwf_plan_dft_1d(static_cast<int>(n), data, data, FFTW_FORWARD, plan_flags);
        }
        if (made == nullptr) throw std::runtime_error("No FFT plan for " + std::to_string(n) + " points");
        return made;
    }

    FftPlanning planning_for(std::size_t n) const {
        return n > largest_measured_size_ ? FftPlanning::estimate : planning_;
    }

    unsigned flags(std::size_t n, bool aligned) const {
        return planner_flags(planning_for(n)) | (aligned ? 0u : static_cast<unsigned>(FFTW_UNALIGNED));
    }

    std::mutex table_mutex_;    // plans_ and the settings
    std::mutex planner_mutex_;  // FFTW's planner, one plan at a time
    FftPlanning planning_ = FftPlanning::measure;
    double time_limit_ = 60.0;
    std::size_t largest_measured_size_ = std::size_t{1} << 20;
    // One plan per size, precision, alignment and planning kind.
    std::map<Key, void*> plans_;
};

void check_size(std::size_t n) {
    if (n > static_cast<std::size_t>(INT_MAX))
        throw std::length_error("FFT of " + std::to_string(n) + " points is too long");
}

}  // namespace

void set_fft_planning(FftPlanning planning, double time_limit_seconds, std::size_t largest_measured_size) {
    PlanCache::instance().configure(planning, time_limit_seconds, largest_measured_size);
}

void forbid_fft_planning_on_this_thread() { planning_forbidden = true; }

void prepare_fft_plans(std::size_t n) {
    if (n == 0) return;
    check_size(n);
    // Both alignments: callers' arrays may be either.
    for (const bool aligned : {true, false}) {
        (void)PlanCache::instance().double_plan(n, aligned);
        (void)PlanCache::instance().single_plan(n, aligned);
    }
}

void fft_forward_in_place(std::complex<double>* data, std::size_t n) {
    if (n == 0) return;
    check_size(n);
    auto* values = reinterpret_cast<fftw_complex*>(data);
    const bool aligned = fftw_alignment_of(reinterpret_cast<double*>(data)) == 0;
    fftw_execute_dft(PlanCache::instance().double_plan(n, aligned), values, values);
}

void fft_forward_in_place(std::complex<float>* data, std::size_t n) {
    if (n == 0) return;
    check_size(n);
    auto* values = reinterpret_cast<fftwf_complex*>(data);
    const bool aligned = fftwf_alignment_of(reinterpret_cast<float*>(data)) == 0;
    fftwf_execute_dft(PlanCache::instance().single_plan(n, aligned), values, values);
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
