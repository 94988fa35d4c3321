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

// Every plan of the process, made once and kept until the process ends. All
// planning happens under `mutex`; execution needs no lock.
class PlanCache {
public:
    static PlanCache& instance() {
        static PlanCache cache;
        return cache;
    }

    void configure(FftPlanning planning, double time_limit_seconds, std::size_t largest_measured_size) {
        std::lock_guard lock(mutex_);
        planning_ = planning;
        time_limit_ = time_limit_seconds > 0 ? time_limit_seconds : FFTW_NO_TIMELIMIT;
        largest_measured_size_ = largest_measured_size;
    }

    fftw_plan double_plan(std::size_t n, bool aligned) {
        std::lock_guard lock(mutex_);
        auto key = std::make_tuple(n, Precision::double_precision, aligned, planning_for(n));
        if (auto it = plans_.find(key); it != plans_.end()) return static_cast<fftw_plan>(it->second);
        // Measuring overwrites the array, so plans are made on scratch memory.
        FftBuffer<std::complex<double>> scratch(n);
        auto* data = reinterpret_cast<fftw_complex*>(scratch.data());
        fftw_set_timelimit(time_limit_);
        fftw_plan plan = fftw_plan_dft_1d(static_cast<int>(n), data, data, FFTW_FORWARD, flags(n, aligned));
        if (plan == nullptr) throw std::runtime_error("No FFT plan for " + std::to_string(n) + " points");
        plans_.emplace(key, plan);
        return plan;
    }

    fftwf_plan single_plan(std::size_t n, bool aligned) {
        std::lock_guard lock(mutex_);
        auto key = std::make_tuple(n, Precision::single_precision, aligned, planning_for(n));
        if (auto it = plans_.find(key); it != plans_.end()) return static_cast<fftwf_plan>(it->second);
        FftBuffer<std::complex<float>> scratch(n);
        auto* data = reinterpret_cast<fftwf_complex*>(scratch.data());
        fftwf_set_timelimit(time_limit_);
        fftwf_plan plan = fftwf_plan_dft_1d(static_cast<int>(n), data, data, FFTW_FORWARD, flags(n, aligned));
        if (plan == nullptr) throw std::runtime_error("No FFT plan for " + std::to_string(n) + " points");
        plans_.emplace(key, plan);
        return plan;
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

    FftPlanning planning_for(std::size_t n) const {
        return n > largest_measured_size_ ? FftPlanning::estimate : planning_;
    }

    unsigned flags(std::size_t n, bool aligned) const {
        return planner_flags(planning_for(n)) | (aligned ? 0u : static_cast<unsigned>(FFTW_UNALIGNED));
    }

    std::mutex mutex_;
    FftPlanning planning_ = FftPlanning::measure;
    double time_limit_ = 60.0;
    std::size_t largest_measured_size_ = std::size_t{1} << 20;
    // One plan per size, precision, alignment and planning kind.
    std::map<std::tuple<std::size_t, Precision, bool, FftPlanning>, void*> plans_;
};

void check_size(std::size_t n) {
    if (n > static_cast<std::size_t>(INT_MAX))
        throw std::length_error("FFT of " + std::to_string(n) + " points is too long");
}

}  // namespace

void set_fft_planning(FftPlanning planning, double time_limit_seconds, std::size_t largest_measured_size) {
    PlanCache::instance().configure(planning, time_limit_seconds, largest_measured_size);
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
