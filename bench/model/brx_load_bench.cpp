// Loading a large analysis data file: time and peak memory of DataLoader beside a
// plain read of the same file. The file (f1k-like: 2000 channels, 11 500 rows,
// about 300 MB on one line) is generated once and kept in /tmp.
//
// Every measurement runs in a child process of its own, so its peak resident size
// (VmHWM) is its own.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "model/data_loader.h"
#include "platform/helpers.h"
#include "support/bench_support.h"

namespace {

using namespace brellix;
using Clock = std::chrono::steady_clock;

constexpr int kChannels = 2000;
constexpr int kRows = 11500;
const std::filesystem::path kFolder = "/tmp/brellix_bench_model";
const std::filesystem::path kFile = kFolder / "f1k_like.brx";

void generate() {
    const auto start = Clock::now();
    test::SyntheticDataFile file = test::f1k_like_data_file(kChannels, kRows, "/tmp/brellix_bench_model/recordings");
    file.with_averages = true;
    test::write_synthetic_data_file(kFile, file);
    std::printf("generated %s (%.1f MB) in %.2f s with the streaming writer\n", kFile.c_str(),
                static_cast<double>(std::filesystem::file_size(kFile)) / 1e6,
                std::chrono::duration<double>(Clock::now() - start).count());
}

using Figures = test::ChildFigures;

// The best time and the highest peak of each piece of work over `rounds` rounds,
// the pieces taking turns, so that a busy moment of the machine falls on all of
// them alike.
std::vector<Figures> best_of(int rounds, const std::vector<std::function<long()>>& works) {
    std::vector<Figures> best(works.size());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < works.size(); ++i) {
            const Figures f = test::measure_in_child([] {}, works[i]);
            if (round == 0 || f.seconds < best[i].seconds) best[i].seconds = f.seconds;
            best[i].peak_kib = std::max(best[i].peak_kib, f.peak_kib);
            best[i].value = f.value;
        }
    }
    return best;
}

long read_in_pieces() {
    std::ifstream in(kFile, std::ios::binary);
    std::vector<char> buffer(std::size_t{1} << 20);
    long total = 0;
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
        total += in.gcount();
    return total > 0 ? 0 : -1;
}

long read_whole() {
    std::ifstream in(kFile, std::ios::binary);
    std::string text(std::filesystem::file_size(kFile), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    return text.empty() ? -1 : 0;
}

long load() {
    DataLoader loader;
    const auto result = loader.load_file(kFile.string(), false);
    if (!result.ok()) {
        std::printf("load failed: %s\n", result.message().c_str());
        return -1;
    }
    long floats = 0;
    for (const auto& row : result.value()->analysis_1k.data)
        floats += static_cast<long>(row.signal.size() + row.noise.size());
    return floats;
}

}  // namespace

int main(int argc, char** argv) {
    const bool regenerate = argc > 1 && std::string(argv[1]) == "--regenerate";
    if (regenerate || !std::filesystem::exists(kFile)) generate();
    const double megabytes = static_cast<double>(std::filesystem::file_size(kFile)) / 1e6;
    read_in_pieces();  // bring the file into the page cache

    const std::vector<Figures> figures = best_of(5, {read_in_pieces, read_whole, load});
    const Figures& pieces = figures[0];
    const Figures& whole = figures[1];
    const Figures& loaded = figures[2];
    const double payload_mb = static_cast<double>(loaded.value) * 4 / 1e6;

    std::printf("file: %.1f MB, level payload: %ld floats = %.1f MB\n", megabytes, loaded.value, payload_mb);
    std::printf("plain read, 1 MB pieces : %6.3f s  peak +%7.1f MB\n", pieces.seconds, pieces.peak_kib / 1024.0);
    std::printf("plain read, whole file  : %6.3f s  peak +%7.1f MB\n", whole.seconds, whole.peak_kib / 1024.0);
    std::printf("DataLoader.load_file    : %6.3f s  peak +%7.1f MB\n", loaded.seconds, loaded.peak_kib / 1024.0);
    std::printf("load / whole-file read  : %.2fx (goal <= 3x)\n", loaded.seconds / whole.seconds);
    std::printf("load peak / payload     : %.2fx (goal <= 2x)\n", loaded.peak_kib / 1024.0 * 1.048576 / payload_mb);
    return loaded.value > 0 ? 0 : 1;
}
