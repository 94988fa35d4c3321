#pragma once
// Forward FFT over FFTW. A plan is made once per size and precision, under the one
// planner lock (FFTW's planner is not thread-safe), and then run from any thread
// with the new-array execute functions (which are).

#include <complex>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <span>
#include <utility>
#include <vector>

namespace brellix {

// How hard FFTW searches for a fast plan the first time a size is used. A measured
// plan costs planning time once per size and process (here about 1 s at 40 000
// points, 3 s at 200 000, 17 s at 2^21, blocking every other thread that needs a new
// plan meanwhile) and then runs 1.3 to 2.7 times faster than an estimated one. Every
// kind gives the same numbers up to rounding.
enum class FftPlanning { estimate, measure, patient };

// Applies to plans made from now on; plans made before stay in use. Sizes above
// `largest_measured_size` are estimated whatever `planning` says: an import makes
// too few transforms of calibration size (2^21 points at 2 MHz) to win back 17 s of
// planning. A search cut short by the time limit keeps the best plan found so far,
// which for large sizes can be little better than an estimate; zero or less means
// no limit. With `measure_in_background`, a transform whose measured plan is not
// made yet (nor known from the wisdom) runs at once on an estimated plan while a
// background thread measures the real one, which every later transform of that
// size then uses; prepare_fft_plans always waits for the measured plan. Measuring
// begins once no thread has needed a new plan for a second: a measurement holds
// the planner, and threads that start up need several sizes one after another.
// Defaults: measure, 60 s, 2^20 points, in the background.
void set_fft_planning(FftPlanning planning, double time_limit_seconds = 60.0,
                      std::size_t largest_measured_size = std::size_t{1} << 20, bool measure_in_background = true);

// Reads the measured plans kept in `folder` (from an earlier run) and keeps every
// plan measured from now on there too, replacing the files atomically. Files that
// do not read, or that another FFTW build wrote, are ignored.
void use_fft_wisdom_folder(const std::filesystem::path& folder);

// Returns once the background planner has nothing left to measure (it measures
// at once then, without waiting for quiet).
void wait_for_background_fft_planning();

// Wall-clock seconds, since the process started, during which at least one thread
// waited for a plan to be made (measured, estimated or taken from the wisdom);
// background measuring does not count. What planning added to the transforms' time.
double fft_planning_seconds();

// Marks the calling thread (the GUI thread) as one that never makes a plan: a
// transform there whose plan is not made yet throws std::logic_error instead of
// waiting behind the planner lock, which a worker's measured plan can hold for
// seconds. Plans it needs are made ahead on a worker with prepare_fft_plans.
void forbid_fft_planning_on_this_thread();

// Makes the plans of every kind for transforms of `n` points (call on a worker).
void prepare_fft_plans(std::size_t n);

namespace fft_detail {
void* allocate(std::size_t bytes);
void release(void* memory) noexcept;
}  // namespace fft_detail

// Zero-filled memory for transform data, aligned the way FFTW's SIMD code wants it.
template <typename T>
class FftBuffer {
public:
    FftBuffer() = default;
    explicit FftBuffer(std::size_t size) : size_(size) {
        if (size_ == 0) return;
        data_ = static_cast<T*>(fft_detail::allocate(size_ * sizeof(T)));
        std::memset(static_cast<void*>(data_), 0, size_ * sizeof(T));
    }
    ~FftBuffer() { fft_detail::release(data_); }
    FftBuffer(FftBuffer&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    FftBuffer& operator=(FftBuffer&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }
    FftBuffer(const FftBuffer&) = delete;
    FftBuffer& operator=(const FftBuffer&) = delete;

    T* data() { return data_; }
    const T* data() const { return data_; }
    std::size_t size() const { return size_; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    std::span<T> span() { return {data_, size_}; }
    std::span<const T> span() const { return {data_, size_}; }

private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
};

// X(m) = sum over k of x(k)·exp(−2πi·m·k/n), in place, without scaling. Any pointer
// works; memory from FftBuffer runs the SIMD code.
void fft_forward_in_place(std::complex<double>* data, std::size_t n);
void fft_forward_in_place(std::complex<float>* data, std::size_t n);

// The same from `input` into `output` (n points each, not overlapping). The input
// serves as the transform's scratch space and holds anything afterwards; an
// out-of-place plan spares the copies an in-place one makes.
void fft_forward_out_of_place(std::complex<double>* input, std::complex<double>* output, std::size_t n);

// The same into a new array.
std::vector<std::complex<double>> fft_forward(std::span<const std::complex<double>> input);
std::vector<std::complex<float>> fft_forward(std::span<const std::complex<float>> input);

}  // namespace brellix
