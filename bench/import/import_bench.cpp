// Whole-import benchmark: ten minutes of a 2 MS/s 16-bit band (two recordings of
// five minutes, made once and kept under /tmp), imported with "f10k" at its default
// settings on all cores from a warm page cache. Prints the recorded seconds per
// wall second, and the import's throughput against plain reads of exactly the byte
// ranges the import reads: in parallel (the same ranges dealt to the same number of
// threads in the same runs) and sequentially (one thread, in file order). 1.0 means
// the import is as fast as reading its bytes.
//
//   bench_import [--runs N] [--max-threads N] [--cold 1]
//
// With --cold 1 the recordings are dropped from the page cache before every run
// instead (posix_fadvise on these files only): the same comparison from the disk.
//
// Then the same import on one worker (best of the runs too): how close all workers
// come to N times its throughput, for the whole import and for its job phase. And
// the machine's own answer to that question: the import's transforms alone, from
// memory, on as many threads and on one. Where the machine itself does not scale
// (other programs busy on its cores, shared caches and memory), the import cannot.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "analysis/import_constants.h"
#include "analysis/import_file_set.h"
#include "analysis/import_frequency_grid.h"
#include "analysis/import_generator.h"
#include "analysis/import_job_planning.h"
#include "analysis/import_settings.h"
#include "platform/number_text.h"
#include "platform/osapi_process.h"
#include "platform/worker.h"
#include "recording/sdr_wav_header.h"
#include "recording/band_recording.h"
#include "signal/fft.h"
#include "signal/window.h"

namespace {

using namespace brellix;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kRate = 2000000;
constexpr std::int64_t kCentre = 1000000;
constexpr std::int64_t kPartSeconds = 300;
constexpr int kParts = 2;
const fs::path kFolder = "/tmp/brellix-import-bench";

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string part_name(int part) { return "band_part" + std::to_string(part + 1) + ".wav"; }

// The recordings, made when missing (or of another size).
void ensure_recordings() {
    fs::create_directories(kFolder);
    BandRecording spec;
    spec.sampling_rate_hz = kRate;
    spec.center_frequency_hz = kCentre;
    spec.frames = kRate * kPartSeconds;
    spec.noise_rms = 3e-5;
    // A medium-wave evening: strong and weak carriers on both rasters.
    const double carriers[][2] = {{531, 0.02},  {603, 0.05},   {693, 0.01},  {810, 0.08},  {909, 0.003},
                                  {1000, 0.1},  {1089, 0.004}, {1215, 0.03}, {1350, 0.001}, {1440, 0.06},
                                  {1530, 0.02}, {1602, 0.005}};
    for (std::size_t i = 0; i < std::size(carriers); ++i)
        spec.carriers.push_back({carriers[i][0] * 1000, carriers[i][1], 0.4 * static_cast<double>(i)});
    const UtcTime start = utc_time(2024, 1, 31, 22, 0, 0);
    for (int part = 0; part < kParts; ++part) {
        const fs::path path = kFolder / part_name(part);
        std::error_code error;
        const auto size = fs::file_size(path, error);
        if (!error && size > static_cast<std::uintmax_t>(spec.frames * 4)) continue;
        std::cout << "Making " << path.string() << " (" << kPartSeconds << " s at " << kRate << " Hz) ..."
                  << std::flush;
        const auto t = Clock::now();
        spec.start = start + std::chrono::seconds(kPartSeconds * part);
        spec.first_frame = spec.frames * part;
        write_band_recording(path, spec);
        std::cout << " " << fixed_text(seconds_since(t), 1) << " s\n";
    }
    // No data files of earlier runs: each run writes the same name.
    for (const auto& item : fs::directory_iterator(kFolder))
        if (item.path().extension() != ".wav") fs::remove(item.path());
}

// Reads every byte of the recordings once, so both measurements start from memory.
void warm_page_cache() {
    std::vector<char> buffer(8 << 20);
    for (int part = 0; part < kParts; ++part) {
        const int fd = ::open((kFolder / part_name(part)).c_str(), O_RDONLY);
        if (fd < 0) continue;
        while (::read(fd, buffer.data(), buffer.size()) > 0) {
        }
        ::close(fd);
    }
}

// Asks the kernel to forget the cached pages of the recordings.
void drop_from_page_cache() {
    for (int part = 0; part < kParts; ++part) {
        const int fd = ::open((kFolder / part_name(part)).c_str(), O_RDONLY);
        if (fd < 0) continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

nlohmann::ordered_json parameters() {
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    p["advanced_settings"] = import_advanced_settings();
    p["command"] = "f10k";
    for (const auto& [key, value] : default_parameters_of("f10k")->items()) p[key] = value;
    p["import_path"] = kFolder.string();
    p["qth_name"] = "not set";
    return p;
}

struct ByteRange {
    std::string path;
    std::int64_t offset;
    std::int64_t length;
};

// The byte ranges of every analysis job, as the import plans them, per job.
std::vector<std::vector<ByteRange>> planned_ranges(std::int64_t& bytes) {
    nlohmann::ordered_json p = parameters();
    const ImportSettings settings = read_import_settings(p).value();
    std::vector<RecordingEntry> list = get_file_list(p).value();
    const auto blocks = form_recording_blocks(list);
    const RecordingEntry& first = list.front();
    const FrequencyGrid grid = frequency_grid({settings.analysis_name, first.sampling_rate_hz, first.center_frequency_hz,
                                               settings.fft_resolution_hz, settings.khz_per_channel,
                                               settings.calibration_method})
                                   .value();
    const PlanContext context{settings, grid, first.file_format, first.sampling_rate_hz, first.center_frequency_hz};
    std::vector<std::vector<ByteRange>> jobs;
    bytes = 0;
    bool new_block = false;
    for (const RecordingBlock& block : blocks) {
        const auto entries = block.of(list);
        const auto planned =
            create_analysis_jobs(context, entries, new_block, align_block_times(entries, settings.time_interval_ms));
        for (const AnalysisJob& job : planned.value()) {
            std::vector<ByteRange> ranges;
            for (const Measurement& m : job.measurement_list)
                for (const Chunk& c : m) {
                    const std::int64_t data_start = *SdrWavHeader(c.path).data_start_pos;
                    ranges.push_back({c.path, data_start + c.frame_pos * 4, c.frame_count * 4});
                    bytes += c.frame_count * 4;
                }
            jobs.push_back(std::move(ranges));
        }
        new_block = true;
    }
    return jobs;
}

// The same ranges, read with pread by `threads` threads in contiguous runs of jobs.
double plain_parallel_read(const std::vector<std::vector<ByteRange>>& jobs, std::size_t threads) {
    const auto t = Clock::now();
    std::vector<std::thread> readers;
    for (std::size_t w = 0; w < threads; ++w) {
        readers.emplace_back([&, w] {
            std::vector<char> buffer;
            std::string open_path;
            int fd = -1;
            for (std::size_t n = 0; n < jobs.size(); ++n) {
                if (worker_for_job(n, jobs.size(), threads) != w) continue;
                for (const ByteRange& r : jobs[n]) {
                    if (r.path != open_path) {
                        if (fd >= 0) ::close(fd);
                        fd = ::open(r.path.c_str(), O_RDONLY);
                        open_path = r.path;
                    }
                    buffer.resize(static_cast<std::size_t>(r.length));
                    if (::pread(fd, buffer.data(), buffer.size(), r.offset) != r.length) std::abort();
                }
            }
            if (fd >= 0) ::close(fd);
        });
    }
    for (auto& reader : readers) reader.join();
    return seconds_since(t);
}

// The import's transforms without the import: `threads` threads take `transforms`
// windowed transforms of `n` points from memory, one at a time from a shared count,
// as the workers take jobs, at the workers' priority. Seconds of the whole, threads
// started and joined.
double compute_only(std::size_t threads, std::size_t transforms, std::size_t n) {
    std::vector<std::complex<float>> samples(n);
    for (std::size_t i = 0; i < n; ++i)
        samples[i] = {static_cast<float>(i % 97) * 1e-3f, static_cast<float>(i % 89) * -1e-3f};
    const std::vector<double> window = blackman_window(n);
    prepare_fft_plans(n);
    std::atomic<std::size_t> next{0};
    const auto t = Clock::now();
    std::vector<std::thread> workers;
    for (std::size_t w = 0; w < threads; ++w)
        workers.emplace_back([&] {
            (void)osapi_process::set_priority(osapi_process::PRIO_BELOW_NORMAL);
            FftBuffer<std::complex<double>> data(n);
            while (next.fetch_add(1) < transforms) {
                for (std::size_t i = 0; i < n; ++i) data[i] = std::complex<double>(samples[i]) * window[i];
                fft_forward_in_place(data.data(), n);
            }
        });
    for (auto& worker : workers) worker.join();
    return seconds_since(t);
}

// Where an import's wall time goes: the start (recording headers, planning, test
// write, workers started), the jobs, and the final poll (workers stopped, file written).
struct ImportTimes {
    double total = 0, start = 0, jobs = 0, finish = 0;
};

ImportTimes run_import(int max_threads, std::size_t& workers) {
    ImportTimes times;
    const auto t = Clock::now();
    Generator generator(parameters(), max_threads);
    if (Status started = start_and_wait(generator); !started) {
        std::cerr << started.message() << "\n";
        std::exit(1);
    }
    times.start = seconds_since(t);
    workers = generator.worker_count();
    while (true) {
        const auto poll = Clock::now();
        const PollResult result = generator.poll_result();
        if (result.state == PollState::DONE) {
            times.finish = seconds_since(poll);
            break;
        }
        if (result.state != PollState::WAIT) {
            std::cerr << result.text << "\n";
            std::exit(1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    times.total = seconds_since(t);
    times.jobs = times.total - times.start - times.finish;
    for (const auto& item : fs::directory_iterator(kFolder))
        if (item.path().extension() == ".brx") fs::remove(item.path());
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    int max_threads = 0;
    bool cold = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
        if (option == "--max-threads") max_threads = std::atoi(argv[i + 1]);
        if (option == "--cold") cold = std::atoi(argv[i + 1]) != 0;
    }
    ensure_recordings();
    // Both measurements start from the same state of the page cache.
    const auto prepare_cache = [cold] { cold ? drop_from_page_cache() : warm_page_cache(); };
    prepare_cache();

    std::int64_t bytes = 0;
    const auto jobs = planned_ranges(bytes);
    const double recorded_seconds = static_cast<double>(kParts * kPartSeconds);
    std::cout << "Recording: " << kParts << " x " << kPartSeconds << " s at " << kRate << " Hz, 16-bit I/Q, "
              << jobs.size() << " analysis jobs reading " << fixed_text(static_cast<double>(bytes) / 1e6, 1)
              << " MB of " << fixed_text(recorded_seconds * kRate * 4 / 1e6, 0) << " MB\n";

    std::vector<double> imports;
    std::vector<ImportTimes> details;
    std::size_t workers = 0;
    for (int run = 0; run < runs; ++run) {
        if (cold) prepare_cache();
        details.push_back(run_import(max_threads, workers));
        imports.push_back(details.back().total);
    }
    std::vector<double> reads;
    std::vector<double> sequential_reads;  // one thread, in file order
    for (int run = 0; run < runs; ++run) {
        if (cold) prepare_cache();
        reads.push_back(plain_parallel_read(jobs, workers));
        if (cold) prepare_cache();
        sequential_reads.push_back(plain_parallel_read(jobs, 1));
    }
    std::cout << (cold ? "Page cache: recordings dropped before every run (read from disk)\n"
                       : "Page cache: warm (recordings read from memory)\n");

    const double best_import = *std::min_element(imports.begin(), imports.end());
    const double best_read = *std::min_element(reads.begin(), reads.end());
    std::cout << "Workers: " << workers << "\n";
    std::cout << "Import: first run " << fixed_text(imports.front(), 3) << " s (with FFT planning), best "
              << fixed_text(best_import, 3) << " s\n";
    const ImportTimes& best = *std::min_element(details.begin(), details.end(),
                                                [](const auto& a, const auto& b) { return a.total < b.total; });
    std::cout << "  best run: start " << fixed_text(best.start * 1e3, 1) << " ms, jobs " << fixed_text(best.jobs * 1e3, 1)
              << " ms, finish " << fixed_text(best.finish * 1e3, 1) << " ms\n";
    std::cout << "Recorded seconds per wall second: " << fixed_text(recorded_seconds / best_import, 1)
              << " (first run " << fixed_text(recorded_seconds / imports.front(), 1) << ")\n";
    std::cout << "Plain parallel read of the same ranges: best " << fixed_text(best_read, 4) << " s ("
              << fixed_text(static_cast<double>(bytes) / best_read / 1e9, 2) << " GB/s)\n";
    const double best_sequential = *std::min_element(sequential_reads.begin(), sequential_reads.end());
    std::cout << "Plain sequential read of the same ranges (one thread): best " << fixed_text(best_sequential, 4)
              << " s (" << fixed_text(static_cast<double>(bytes) / best_sequential / 1e9, 2) << " GB/s)\n";
    std::cout << "Import throughput / parallel read throughput: " << fixed_text(best_read / best_import, 3) << "\n";
    std::cout << "Import throughput / sequential read throughput: " << fixed_text(best_sequential / best_import, 3)
              << (cold ? " (goal >= 0.8)\n" : "\n");
    // The same import on one worker: how close the workers come to all of them
    // working to the end.
    if (workers > 1) {
        std::vector<ImportTimes> singles;
        for (int run = 0; run < runs; ++run) {
            if (cold) prepare_cache();
            std::size_t one = 0;
            singles.push_back(run_import(1, one));
        }
        const ImportTimes& single = *std::min_element(
            singles.begin(), singles.end(), [](const auto& a, const auto& b) { return a.total < b.total; });
        const double n = static_cast<double>(workers);
        std::cout << "One worker: best " << fixed_text(single.total, 3) << " s (start "
                  << fixed_text(single.start * 1e3, 1) << " ms, jobs " << fixed_text(single.jobs * 1e3, 1)
                  << " ms, finish " << fixed_text(single.finish * 1e3, 1) << " ms)\n";
        std::cout << workers << " workers / " << workers << " x one worker, whole import: "
                  << fixed_text(single.total / best_import / n, 3) << " (goal >= 0.8); job phase alone: "
                  << fixed_text(single.jobs / best.jobs / n, 3) << "\n";

        // The machine's own scaling on the same transforms.
        const auto resolution_hz = (*default_parameters_of("f10k"))["fft_resolution_hz"].get<std::int64_t>();
        const std::size_t fft_frames = static_cast<std::size_t>(kRate / resolution_hz);
        const std::size_t transforms = static_cast<std::size_t>(bytes / 4) / fft_frames;
        double one_thread = 1e30, all_threads = 1e30;
        for (int run = 0; run < runs; ++run) {
            one_thread = std::min(one_thread, compute_only(1, transforms, fft_frames));
            all_threads = std::min(all_threads, compute_only(workers, transforms, fft_frames));
        }
        std::cout << "Control, the import's " << transforms << " transforms of " << fft_frames
                  << " points from memory: one thread " << fixed_text(one_thread * 1e3, 1) << " ms, " << workers
                  << " threads " << fixed_text(all_threads * 1e3, 1) << " ms: "
                  << fixed_text(one_thread / all_threads / n, 3) << " of " << workers << " x one thread\n";
        // 1.0: the import's jobs scale exactly as far as the machine lets plain transforms scale.
        std::cout << "Job phase scaling / control scaling: "
                  << fixed_text((single.jobs / best.jobs) / (one_thread / all_threads), 3) << "\n";
    }
    return 0;
}
