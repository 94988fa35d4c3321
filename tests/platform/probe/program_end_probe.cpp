// Ends the program while workers are busy: one in the middle of large transforms,
// one waiting on its queue, one left behind by its owner, the rendering pool with
// a job running and the FFT planner measuring a plan in the background. Built with
// AddressSanitizer: a worker that outlived the statics, or a plan freed at exit
// while still in use, would be reported.
//   program_end_probe            -> prints "ended 0" and exits with 3 after a clean end
//   program_end_probe skip_end   -> returns without ending the workers (shows the fault)
#include <atomic>
#include <chrono>
#include <complex>
#include <cstdio>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/message_queue.h"
#include "platform/multiprocessing_pool.h"
#include "platform/program_end.h"
#include "platform/worker.h"
#include "signal/fft.h"

namespace {

using namespace brellix;
using namespace std::chrono_literals;

void transform_until_stopped(const std::stop_token& stop, std::atomic<bool>& started) {
    const std::size_t n = std::size_t{1} << 18;
    FftBuffer<std::complex<double>> data(n);
    while (!stop.stop_requested()) {
        for (std::size_t i = 0; i < n; ++i) data[i] = {1.0 / static_cast<double>(i + 1), 0.0};
        fft_forward_in_place(data.data(), n);
        started = true;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool skip_end = argc > 1 && std::string_view(argv[1]) == "skip_end";
    set_fft_planning(FftPlanning::estimate);
    std::atomic<bool> transforming{false};
    std::atomic<bool> left_behind_started{false};
    auto idle_queue = make_queue<int>();

    Worker transformer("transformer", [&transforming](std::stop_token stop) { transform_until_stopped(stop, transforming); });
    Worker waiter("waiter", [idle_queue](std::stop_token stop) { (void)idle_queue->get(stop); });
    {
        Worker dropped("dropped", [&left_behind_started](std::stop_token stop) {
            transform_until_stopped(stop, left_behind_started);
        });
    }
    auto pooled = get_pool().submit([] {
        std::vector<std::complex<float>> values(std::size_t{1} << 16, {1.0f, 0.0f});
        std::this_thread::sleep_for(50ms);
        return fft_forward(values).size();
    });
    while (!transforming.load()) std::this_thread::sleep_for(1ms);
    // A size without a measured plan: it runs on an estimated one while the
    // background planner measures.
    set_fft_planning(FftPlanning::measure, 0.5);
    std::vector<std::complex<double>> impulse(std::size_t{3} << 14);
    impulse[1] = 1.0;
    if (fft_forward(impulse).size() != impulse.size()) return 4;

    if (skip_end) return 3;
    const int code = end_program(3, std::chrono::seconds(20));
    std::printf("ended %zu\n", running_worker_count());
    std::fflush(stdout);
    (void)pooled;
    return code;
}
