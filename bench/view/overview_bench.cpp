// Building every overview image of a 12-hour analysis in the rendering pool,
// beside loading the same data file: the 10 kHz analysis (119 channels) and the
// 1 kHz analysis (2000 channels), one row per 7.5 s with two recording gaps.
// Building all levels should take no longer than loading the file. Each
// measurement runs in a child process of its own, so its peak memory is its own.
// The files are generated once and kept in /tmp.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "model/data_loader.h"
#include "platform/multiprocessing_pool.h"
#include "support/bench_support.h"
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
    test::SyntheticDataFile file;
    file.analysis_name = a.name;
    file.channels = a.channels;
    file.khz_first = a.khz_first;
    file.khz_step = a.khz_step;
    file.rows = kRows;
    file.row_date = row_date;
    file.new_block = [](int k) { return k == kGapRows[0] || k == kGapRows[1]; };
    file.recording_starts = {row_date(0), row_date(kGapRows[0]), row_date(kGapRows[1])};
    file.end = row_date(kRows - 1) + std::chrono::seconds(8);
    file.general = {{"import_path", kFolder.string()}, {"qth_name", "Bench"}, {"sampling_rate_hz", 2500000},
                    {"center_frequency_hz", 3000000}, {"num_iq_channels", 1}, {"calibration_method", "OFF"},
                    {"have_calibration", false}, {"num_gaps", 2}};
    file.hidden_channels_khz = nlohmann::ordered_json::array({a.khz_first + 10 * a.khz_step});
    file.contrast = {4, 18, 24};
    file.seed = 99;
    test::write_synthetic_data_file(file_of(a), file);
}

using Figures = test::ChildFigures;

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
        const Figures loading = test::measure_in_child([] {}, [&] { return load(a) ? 1L : -1L; });
        std::shared_ptr<const DataContainer> dc;
        const Figures building = test::measure_in_child([&] { dc = load(a); }, [&] { return build_all_levels(dc, a.name); });
        std::printf("%s, %d channels x %d rows (%.0f MB file)\n", a.name, a.channels, kRows,
                    static_cast<double>(std::filesystem::file_size(file_of(a))) / 1e6);
        std::printf("  load the .brx:           %6.2f s, peak +%5ld MiB\n", loading.seconds, loading.peak_kib / 1024);
        std::printf("  build all %2ld images:     %6.2f s, peak +%5ld MiB (pool of %zu)\n", building.value,
                    building.seconds, building.peak_kib / 1024, pool_size_for(std::thread::hardware_concurrency()));
        std::printf("  build / load:            %6.2f (goal: at most 1)\n", building.seconds / loading.seconds);
    }
    return 0;
}
