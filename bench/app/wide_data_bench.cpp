// The window's memory on data of very many channels: a data file of 1 row of
// 1 000 000 channels and one of 3 rows of 100 000 (10 kHz raster), each opened
// in a window of its own process (wide_data_probe) and shown at its largest
// level; prints each process's peak resident size beside the window's budget
// for overview images.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/overview_budget.h"
#include "support/bench_support.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

int main() {
    using namespace brellix;
    test::TempDir dir;
    const std::string probe = test::own_program_folder() + "/wide_data_probe";
    std::printf("overview image budget of the window: %llu MB\n",
                static_cast<unsigned long long>(app::kOverviewImageBudgetBytes >> 20));
    for (const auto& [channels, rows] : {std::pair{1'000'000, 1}, std::pair{100'000, 3}}) {
        const auto path = dir / ("wide_" + std::to_string(channels) + "x" + std::to_string(rows) + ".brx");
        test::write_synthetic_data_file(path, test::wide_data_file(channels, rows, dir.path().string()));
        const auto start = std::chrono::steady_clock::now();
        const auto result = test::run_child({probe, path.string()}, {{"HOME", dir.path().string()}});
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%7d channels x %d rows (%.1f MB file): %s, %.1f s\n", channels, rows,
                    static_cast<double>(std::filesystem::file_size(path)) / 1e6,
                    result.exit_code == 0 ? "ok" : "probe failed", seconds);
        std::printf("%s", result.standard_output.c_str());
    }
    return 0;
}
