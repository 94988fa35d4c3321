// Building every overview image of a 12-hour analysis in the rendering pool,
// beside loading the same data file: the 10 kHz analysis (119 channels) and the
// 1 kHz analysis (2000 channels), one row per 7.5 s with two recording gaps.
// Building all levels should take no longer than loading the file. Each
// measurement runs in a child process of its own, so its peak memory is its own.
// The files are generated once and kept in /tmp.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "model/data_loader.h"
#include "platform/helpers.h"
#include "platform/json_writer.h"
#include "platform/multiprocessing_pool.h"
#include "view/image_maker.h"

namespace {

using namespace brellix;
using Clock = std::chrono::steady_clock;

const std::filesystem::path kFolder = "/tmp/brellix_bench_view";
constexpr int kRows = 12 * 3600 * 2 / 15;  // one row per 7.5 s
constexpr int kGapRows[] = {2000, 4000};

struct Analysis {
    const char* name;
    const char* file;
    int channels;
    long long khz_first;
    long long khz_step;
};

constexpr Analysis kAnalyses[] = {
    {"analysis_10k", "f10k_12h.brx", 119, 530, 10},
    {"analysis_1k", "f1k_12h.brx", 2000, 5000, 1},
};

std::filesystem::path file_of(const Analysis& a) { return kFolder / a.file; }

UtcTime row_date(int k) {
    // Ten and fifteen minutes of gap before the two block starts.
    long long ms = 7500LL * k;
    if (k >= kGapRows[0]) ms += 600000;
    if (k >= kGapRows[1]) ms += 900000;
    return utc_time(2024, 1, 12, 18, 0, 3) + std::chrono::milliseconds(ms);
}

void generate(const Analysis& a) {
    std::filesystem::create_directories(kFolder);
    const auto temporary = file_of(a).string() + ".part";
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    JsonTextWriter w(out);
    w.begin_object();
    w.key("id");
    w.string_value("quarvel data file v1");
    w.key("quarvel_version");
    w.integer_value(1492);
    w.key("analysis_list");
    w.json_value(nlohmann::ordered_json::array({a.name}));
    w.key("general");
    w.json_value({{"import_path", kFolder.string()}, {"qth_name", "Bench"}, {"sampling_rate_hz", 2500000},
                  {"center_frequency_hz", 3000000}, {"num_iq_channels", 1}, {"calibration_method", "OFF"},
                  {"have_calibration", false}, {"num_gaps", 2}});
    w.key("calibration");
    w.json_value(nlohmann::ordered_json::array());
    w.key("file_list");
    w.begin_array();
    for (const int first_row : {0, kGapRows[0], kGapRows[1]})
        w.json_value({{"name", "block" + std::to_string(first_row) + ".wav"}, {"date", date_to_string(row_date(first_row))},
                      {"num_frames", 1000000}, {"time_gap_seconds", 0}});
    w.json_value({{"name", nullptr}, {"date", date_to_string(row_date(kRows - 1) + std::chrono::seconds(8))}, {"num_frames", 0}});
    w.end_array();
    w.key("averages");
    w.json_value(nlohmann::ordered_json::array());
    w.key(a.name);
    w.begin_object();
    w.key("data");
    w.begin_array();
    std::mt19937 random(99);
    std::uniform_int_distribution<int> tenths(-1300, -300);
    std::vector<double> signal(static_cast<std::size_t>(a.channels)), noise(signal.size());
    for (int k = 0; k < kRows; ++k) {
        for (std::size_t i = 0; i < signal.size(); ++i) {
            signal[i] = tenths(random) / 10.0;
            noise[i] = tenths(random) / 10.0;
        }
        w.begin_object();
        w.key("date");
        w.string_value(date_to_string(row_date(k)));
        w.key("new_block");
        w.bool_value(k == kGapRows[0] || k == kGapRows[1]);
        w.key("signal");
        w.real_array(signal);
        w.key("noise");
        w.real_array(noise);
        w.end_object();
    }
    w.end_array();
    w.key("khz_first");
    w.integer_value(a.khz_first);
    w.key("khz_last");
    w.integer_value(a.khz_first + (a.channels - 1) * a.khz_step);
    w.key("hidden_channels_khz");
    w.json_value(nlohmann::ordered_json::array({a.khz_first + 10 * a.khz_step}));
    w.key("contrast_minimum");
    w.integer_value(4);
    w.key("contrast_highlight");
    w.integer_value(18);
    w.key("contrast_maximum");
    w.integer_value(24);
    w.end_object();
    w.end_object();
    w.flush();
    out.close();
    std::filesystem::rename(temporary, file_of(a));
}

long status_kib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return -1;
}

struct Figures {
    double seconds = 0;
    long peak_mib = 0;  // above the resident size when the measured part began
    long count = 0;
};

// Runs `prepare` (not timed) and then `work` in a child process.
Figures measure(const std::function<void()>& prepare, const std::function<long()>& work) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    if (::fork() == 0) {
        ::close(fds[0]);
        prepare();
        Figures f;
        const long before = status_kib("VmRSS:");
        const auto start = Clock::now();
        f.count = work();
        f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        f.peak_mib = (status_kib("VmHWM:") - before) / 1024;
        [[maybe_unused]] const auto n = ::write(fds[1], &f, sizeof f);
        ::_exit(0);
    }
    ::close(fds[1]);
    Figures f;
    [[maybe_unused]] const auto n = ::read(fds[0], &f, sizeof f);
    ::close(fds[0]);
    ::wait(nullptr);
    return f;
}

std::shared_ptr<const DataContainer> load(const Analysis& a) {
    DataLoader loader;
    auto result = loader.load_file(file_of(a).string(), false);
    if (!result.ok()) {
        std::printf("cannot load %s: %s\n", file_of(a).c_str(), result.message().c_str());
        return nullptr;
    }
    return std::move(result).value();
}

// Every overview image of the analysis; the number of images.
long build_all_levels(const std::shared_ptr<const DataContainer>& dc, const char* name) {
    RenderPool render_pool(std::thread::hardware_concurrency());
    RenderPoolJobs pool(render_pool);
    OverviewImageMaker maker;
    if (!dc || !maker.create_images_start(pool, dc, name)) return -1;
    for (;;) {
        OverviewPollResult result = maker.poll();
        if (auto* done = std::get_if<OverviewDone>(&result)) return static_cast<long>(done->table.size());
        if (auto* error = std::get_if<OverviewError>(&result)) {
            std::printf("build failed: %s\n", error->message.c_str());
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool regenerate = argc > 1 && std::string(argv[1]) == "--regenerate";
    for (const Analysis& a : kAnalyses) {
        if (regenerate || !std::filesystem::exists(file_of(a))) generate(a);
        const Figures loading = measure([] {}, [&] { return load(a) ? 1L : -1L; });
        std::shared_ptr<const DataContainer> dc;
        const Figures building = measure([&] { dc = load(a); }, [&] { return build_all_levels(dc, a.name); });
        std::printf("%s, %d channels x %d rows (%.0f MB file)\n", a.name, a.channels, kRows,
                    static_cast<double>(std::filesystem::file_size(file_of(a))) / 1e6);
        std::printf("  load the .brx:           %6.2f s, peak +%5ld MiB\n", loading.seconds, loading.peak_mib);
        std::printf("  build all %2ld images:     %6.2f s, peak +%5ld MiB (pool of %zu)\n", building.count,
                    building.seconds, building.peak_mib, pool_size_for(std::thread::hardware_concurrency()));
        std::printf("  build / load:            %6.2f (goal: at most 1)\n", building.seconds / loading.seconds);
    }
    return 0;
}
