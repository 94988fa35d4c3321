// Ends the program while workers are busy: one in the middle of large transforms,
// one waiting on its queue, one left behind by its owner, the rendering pool with
// a job running and the FFT planner measuring a plan in the background. Built with
// AddressSanitizer: a worker that outlived the statics, or a plan freed at exit
// while still in use, would be reported.
//   program_end_probe            -> prints "ended 0" and exits with 3 after a clean end
//   program_end_probe skip_end   -> returns without ending the workers (shows the fault)
//   program_end_probe measuring FOLDER
//                                -> keeps measured FFT wisdom in FOLDER (a copy of it
//                                   as "wisdom-before-end"), then ends while the FFT
//                                   planner is in a long measurement: prints
//                                   "ending <steady clock ms>" first, exits with 3
#include <atomic>
#include <charconv>
#include <chrono>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <unistd.h>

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

// CPU seconds the thread named `name` has used so far; -1 where no thread has
// that name.
double thread_cpu_seconds(std::string_view name) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string thread_name;
        if (!std::getline(comm, thread_name) || thread_name != name) continue;
        std::ifstream stat_file(task.path() / "stat");
        std::stringstream stat;
        stat << stat_file.rdbuf();
        // The fields after the name (which may hold blanks) from the third on;
        // user and system time are the 14th and 15th.
        std::istringstream fields(stat.str().substr(stat.str().rfind(')') + 2));
        std::string field;
        long ticks = 0;
        for (int number = 3; number <= 15 && fields >> field; ++number) {
            if (number < 14) continue;
            long value = 0;
            std::from_chars(field.data(), field.data() + field.size(), value);
            ticks += value;
        }
        return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    return -1.0;
}

void impulse_transform(std::size_t n) {
    std::vector<std::complex<double>> impulse(n);
    impulse[1] = 1.0;
    (void)fft_forward(impulse);
}

// A new user's first run: the planner measures a plan that takes FFTW seconds
// while the program ends.
int end_while_measuring(const std::filesystem::path& folder) {
    use_fft_wisdom_folder(folder);
    set_fft_planning(FftPlanning::measure, 1.0);
    impulse_transform(1386);
    wait_for_background_fft_planning();
    std::filesystem::copy_file(folder / "fftw-wisdom-double", folder / "wisdom-before-end");

    set_fft_planning(FftPlanning::patient, 60.0);
    impulse_transform(std::size_t{1} << 18);
    // The planner waits for a quiet second, then measures: it is busy once it
    // has used a third of a second of CPU time.
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (thread_cpu_seconds("fft_planner") < 0.3 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(10ms);
    if (thread_cpu_seconds("fft_planner") < 0.3) return 5;

    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    std::printf("ending %lld\n", static_cast<long long>(now.count()));
    std::fflush(stdout);
    const int code = end_program(3);
    std::printf("ended %zu\n", running_worker_count());
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string_view(argv[1]) == "measuring") return end_while_measuring(argv[2]);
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
