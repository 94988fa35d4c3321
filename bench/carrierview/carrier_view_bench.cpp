// Generating the default carrier view (1 Hz, 60 s, 400 Hz) of a 4-hour night of
// 16-bit I/Q at 2 MS/s on all processors, beside the time it takes to read the
// bytes the view needs, cold (pages dropped first) and warm; and the peak memory
// of one line worker at 1, 0.1 and 0.05 Hz and over more lines.
//
// The night is four 1-hour RF64 recordings (28.8 GB each) made as sparse files:
// only the second each line reads every minute holds samples (1.9 GB in all);
// the rest are holes, which the reader sees as silence.
//   carrier_view_bench [folder]   (default: the system's temporary folder; removed after)
// Each time is the best of three runs.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

#include "carrierview/carrier_view_generator.h"
#include "carrierview/carrier_view_plan.h"
#include "carrierview/line_computer.h"
#include "carrierview/line_worker.h"
#include "platform/worker.h"
#include "recording/sdr_data_file.h"
#include "recording/sdr_wav_header.h"
#include "support/bench_support.h"
#include "support/recording_writers.h"

namespace {

namespace fs = std::filesystem;
using namespace brellix;
using namespace brellix::carrierview;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kRate = 2'000'000;
// Carriers are given as offsets from this centre: 1,000,000 Hz plus an offset of 5000 Hz lands on
// 1005 kHz, the frequency that default_view asks for.
constexpr std::int64_t kCentreHz = 1'000'000;
constexpr int kHours = 4;
// 7,200,000,000 frames an hour do not fit in 32 bits, so the factors have to stay 64-bit.
constexpr std::int64_t kFramesPerHour = kRate * 3600;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One second of a band around 1005 kHz: three carriers a few Hz apart and noise.
std::vector<std::int16_t> one_second_of_signal() {
    std::vector<std::int16_t> values(2 * kRate);
    // The fixed seed gives the same noise in each execution, which keeps timings comparable.
    std::mt19937 generator(7);
    std::normal_distribution<double> noise(0.0, 300.0);
    const double carriers[] = {5000.0, 5003.0, 4991.5};
    const double amplitudes[] = {6000.0, 2000.0, 800.0};
    for (std::int64_t n = 0; n < kRate; ++n) {
        const double t = static_cast<double>(n) / kRate;
        std::complex<double> v(noise(generator), noise(generator));
        for (int c = 0; c < 3; ++c) v += std::polar(amplitudes[c], 2.0 * std::numbers::pi * carriers[c] * t);
        // Rounding is by truncation. The clamp keeps a rare noise peak inside the 16-bit range,
        // since converting a double outside it is undefined.
        values[2 * n] = static_cast<std::int16_t>(std::clamp(v.real(), -32768.0, 32767.0));
        values[2 * n + 1] = static_cast<std::int16_t>(std::clamp(v.imag(), -32768.0, 32767.0));
    }
    return values;
}

// Writes the hourly recordings and describes them in a container as if they had been opened by the
// program. The start of 18:00 must agree with default_view, otherwise the view would cover times
// without recordings.
std::shared_ptr<DataContainer> make_night(const fs::path& folder) {
    auto data = std::make_shared<DataContainer>();
    data->sampling_rate_hz = kRate;
    data->center_frequency_hz = kCentreHz;
    // Each hour's header and file entry are dated from this one time, so the recordings follow
    // each other without gaps.
    const UtcTime begin = utc_time(2024, 1, 15, 18);
    const std::vector<std::int16_t> second = one_second_of_signal();
    for (int hour = 0; hour < kHours; ++hour) {
        const fs::path path = folder / ("night_" + std::to_string(hour) + ".wav");
        test::WavSpec wav;
        wav.container = test::WavContainer::rf64;
        wav.sampling_rate_hz = kRate;
        wav.subtype = "PCM_16";
        wav.frames = kFramesPerHour;
        wav.sparse_samples = true;
        wav.chunks = {test::vendor_chunk(test::WavVendor::sdr_console, kCentreHz, begin + std::chrono::hours(hour), kRate)};
        const test::WrittenWav written = test::write_wav(path, wav);
        // The first second of every minute: what the default view reads.
        const int fd = ::open(path.c_str(), O_WRONLY);
        for (int minute = 0; minute < 60; ++minute) {
            // The offset is computed in off_t because it outgrows 32 bits: minute 59 starts 59 *
            // 60 * 2,000,000 * 4 = 28,320,000,000 bytes after the start of the samples.
            const off_t at = written.data_start_pos + static_cast<off_t>(minute) * 60 * kRate * 4;
            // The whole second goes out in one call, and a short write counts as a failure,
            // because a partly written second would leave silence where the view reads.
            if (::pwrite(fd, second.data(), second.size() * 2, at) != static_cast<ssize_t>(second.size() * 2))
                throw std::runtime_error("cannot write " + path.string());
        }
        ::fsync(fd);
        ::close(fd);
        FileInfo info;
        info.name = path.filename().string();
        info.path = path.string();
        info.date = begin + std::chrono::hours(hour);
        info.frames = kFramesPerHour;
        // The format is read back from the finished file's header rather than assumed, and is
        // empty when the header names none.
        info.file_format = SdrWavHeader(path.string()).format.value_or("");
        info.accessible = true;
        data->file_list.push_back(info);
    }
    // Closes the list at 22:00, the end of the fourth hour, with no recording behind it.
    data->append_file(std::nullopt, begin + std::chrono::hours(kHours), 0);
    return data;
}

// Makes the next read come from the disk. The kernel drops only clean pages on this advice, so it
// depends on make_night having synced each file after writing it.
void drop_pages(const DataContainer& data) {
    for (const FileInfo& file : data.file_list) {
        if (!file.path) continue;
        const int fd = ::open(file.path->c_str(), O_RDONLY);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// The view spans exactly the hours that make_night writes. Only the resolution varies between
// callers; the 60 s line spacing and 400 Hz width stay fixed.
CarrierViewRequest default_view(double resolution_hz = 1.0) {
    return {1005, {resolution_hz, 60, 400, 4}, {utc_time(2024, 1, 15, 18), utc_time(2024, 1, 15, 18 + kHours)}, false};
}

// The frames of every job read as the workers read them, and nothing else.
double read_needed_bytes(const DataContainer& data, const std::vector<CarrierViewJob>& jobs, std::size_t workers) {
    // The time includes starting and joining the threads.
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (std::size_t w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            std::vector<float> piece(2 * LineComputer::kPieceFrames);
            for (std::size_t n = 0; n < jobs.size(); ++n) {
                // Every thread walks the whole job list and keeps only its own share, so no lock
                // or shared counter is needed.
                if (worker_of_job(n, jobs.size(), workers) != w) continue;
                const CarrierViewJob& job = jobs[n];
                auto reader = get_data_file(job.file_list[0], job.file_format);
                reader->seek(job.file1_frame_offset);
                for (std::int64_t done = 0; done < job.sample_num_input;) {
                    // The last piece is cut to what remains, so no frame beyond the job's range is
                    // asked for.
                    const auto frames = std::min<std::int64_t>(LineComputer::kPieceFrames, job.sample_num_input - done);
                    done += static_cast<std::int64_t>(reader->read_into(piece, frames));
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    (void)data;
    return seconds_since(start);
}

double generate(const std::shared_ptr<DataContainer>& data, std::size_t* lines) {
    nlohmann::ordered_json storage = nlohmann::ordered_json::object();
    Generator generator(data, nullptr, storage, [](double, UtcTime) { return 0.0; });
    // The clock starts after the generator is built but before start(), so whatever start() does
    // counts as generation.
    const auto start = Clock::now();
    generator.start(default_view());
    PollResult result;
    do {
        // Polling every 5 ms means the measured time can run over the real end by about one pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        result = generator.poll_result();
    } while (result.kind == PollResult::Kind::WAIT);
    const double seconds = seconds_since(start);
    if (result.kind != PollResult::Kind::DONE) throw std::runtime_error("generation failed: " + result.text);
    *lines = generator.jobs().size();
    return seconds;
}

// Peak memory of one worker computing `count` lines of the night at a resolution.
long worker_peak_kib(const std::shared_ptr<DataContainer>& data, double resolution_hz, std::size_t count) {
    const CarrierViewRequest request = default_view(resolution_hz);
    const LineSizes sizes = line_sizes(kRate, 400, resolution_hz);
    std::vector<CarrierViewJob> jobs =
        plan_jobs(*data, request, sizes, {[](double, UtcTime) { return 0.0; }, recording_file_exists});
    // Lines spread over the night.
    std::vector<CarrierViewJob> chosen;
    // Multiplying before dividing spreads the picks from the first job to the last: with 240 jobs
    // and a count of 12 they are 0, 21, 43 and so on up to 239. A count of 1 takes job 0, and the
    // max avoids a division by zero.
    for (std::size_t i = 0; i < count; ++i) chosen.push_back(jobs[i * (jobs.size() - 1) / std::max<std::size_t>(1, count - 1)]);
    // Writing 5 to clear_refs resets the process's peak resident size on Linux, so memory used
    // before the work does not hide the worker's own peak.
    const auto figures = test::measure_in_child(
        [] { std::ofstream("/proc/self/clear_refs") << "5"; },
        [&] {
            auto out = make_queue<LineMessage>();
            ProcessingBlock block(" A", false, out);
            for (auto& job : chosen) block.set_job(JobMessage::data_message(job));
            // One result is awaited for each job queued, so the worker has finished all lines
            // before it is told to quit.
            for (std::size_t i = 0; i < chosen.size(); ++i) (void)out->get();
            block.quit();
            return static_cast<long>(sizes.sample_num_input);
        });
    return figures.peak_kib;
}

}  // namespace

int main(int argc, char** argv) {
    // The subfolder is added even to a folder given by the user, because everything under this
    // path is deleted at the end.
    const fs::path folder = (argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path()) / "brellix-carrier-view-bench";
    fs::create_directories(folder);
    std::printf("writing the night (4 x 1 h RF64, 16-bit I/Q at 2 MS/s, sparse) in %s ...\n", folder.c_str());
    auto start = Clock::now();
    const std::shared_ptr<DataContainer> data = make_night(folder);
    std::printf("  %.1f s\n", seconds_since(start));

    std::printf("\npeak memory of one line worker (400 Hz wide lines):\n");
    // The 0.1 Hz case is run with 1 and with 12 lines to show whether memory grows with the number
    // of lines or only with their length.
    for (const auto& [resolution, count] : {std::pair{1.0, 1}, std::pair{0.1, 1}, std::pair{0.1, 12}, std::pair{0.05, 1}}) {
        const LineSizes sizes = line_sizes(kRate, 400, resolution);
        std::printf("  %5.2f Hz, %2d line(s) of %8lld frames (%6.1f MB of samples each): %7.1f MB\n", resolution, count,
                    static_cast<long long>(sizes.sample_num_input), sizes.sample_num_input * 4 / 1e6,
                    worker_peak_kib(data, resolution, static_cast<std::size_t>(count)) / 1024.0);
    }

    const LineSizes sizes = line_sizes(kRate, 400, 1.0);
    const std::vector<CarrierViewJob> jobs =
        plan_jobs(*data, default_view(), sizes, {[](double, UtcTime) { return 0.0; }, recording_file_exists});
    const std::size_t workers = generation_worker_count(cpu_count(), 0, false);
    // A frame is 4 bytes, so 240 lines of 2,000,000 frames would make 1.92 GB.
    const double needed_gb = static_cast<double>(jobs.size()) * sizes.sample_num_input * 4 / 1e9;
    std::printf("\ndefault view of the night: %zu lines, %.2f GB of samples to read, %zu workers\n", jobs.size(),
                needed_gb, workers);
    // The best of three runs each: the machine may be shared.
    for (const bool cold : {true, false}) {
        // The start values are far above any real time, so the first run replaces them.
        double read_s = 1e9, generate_s = 1e9;
        for (int run = 0; run < 3; ++run) {
            if (cold) drop_pages(*data);
            read_s = std::min(read_s, read_needed_bytes(*data, jobs, workers));
            // The plain read has just filled the page cache, so it is emptied again; otherwise the
            // cold generation would be measured warm. The warm pass comes second and finds the
            // pages left by the cold one.
            if (cold) drop_pages(*data);
            std::size_t lines = 0;
            generate_s = std::min(generate_s, generate(data, &lines));
        }
        std::printf("  %s: reading the needed bytes %.2f s (%.2f GB/s), generating the view %.2f s: %.2f x reading (goal: at most 2)\n",
                    cold ? "cold" : "warm", read_s, needed_gb / read_s, generate_s, generate_s / read_s);
    }
    // One worker alone, warm: less exposed to other load on the machine.
    {
        // The view must have at least 24 jobs for this range to be valid.
        const std::vector<CarrierViewJob> some(jobs.begin(), jobs.begin() + 24);
        double read_s = 1e9, compute_s = 1e9;
        for (int run = 0; run < 3; ++run) {
            read_s = std::min(read_s, read_needed_bytes(*data, some, 1));
            // Building the worker is timed here, while stopping it is not, as the time is taken
            // before quit().
            const auto begun = Clock::now();
            auto out = make_queue<LineMessage>();
            ProcessingBlock block(" A", false, out);
            for (const auto& job : some) block.set_job(JobMessage::data_message(job));
            for (std::size_t i = 0; i < some.size(); ++i) (void)out->get();
            compute_s = std::min(compute_s, seconds_since(begun));
            block.quit();
        }
        std::printf("  one worker, warm, %zu lines: reading %.1f ms a line, computing %.1f ms a line: %.2f x reading\n",
                    some.size(), 1e3 * read_s / some.size(), 1e3 * compute_s / some.size(), compute_s / read_s);
    }
    fs::remove_all(folder);
    return 0;
}
