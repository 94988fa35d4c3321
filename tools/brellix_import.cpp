// brellix-import: runs one import from the command line.
//
//   brellix-import                          makes a short demo recording set and imports it
//   brellix-import [options] PATH [PATH...]  imports a folder, one recording or several
//   brellix-import --write-demo              only writes the demo set; its folder is the last line
//
// Options: --method CODE (f10k, f9k, fmw, f5k, f1k, ffm; default f10k) and
// --max-threads N (0: one worker per processor, the default).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "analysis/import_constants.h"
#include "analysis/import_generator.h"
#include "export/export_image.h"
#include "model/data_loader.h"
#include "platform/number_text.h"
#include "platform/osapi_directories.h"
#include "platform/program_end.h"
#include "platform/worker.h"
#include "recording/band_recording.h"
#include "signal/fft.h"

namespace {

using namespace brellix;
namespace fs = std::filesystem;

std::atomic<bool> interrupted{false};

void on_interrupt(int) { interrupted.store(true); }

struct Options {
    std::string method = std::string(ImportMethod::CARRIER_10K);
    int max_threads = 0;
    std::vector<std::string> paths;
    bool write_demo_only = false;
};

void print_usage() {
    std::cerr << "usage: brellix-import [--method CODE] [--max-threads N] [PATH ...]\n"
                 "       brellix-import --write-demo\n"
                 "  without PATH: makes a demo recording set and imports it\n"
                 "  --write-demo: only writes the demo set and prints its folder last\n"
                 "  CODE: f10k, f9k, fmw, f5k, f1k or ffm (default f10k)\n";
}

std::optional<Options> parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--method" || arg == "-m") && i + 1 < argc) {
            options.method = argv[++i];
            if (!default_parameters_of(options.method)) {
                std::cerr << "Unknown import method " << options.method << "\n";
                return std::nullopt;
            }
        } else if ((arg == "--max-threads" || arg == "-t") && i + 1 < argc) {
            const auto n = parse_digits(argv[++i]);
            if (!n || *n > 4096) {
                std::cerr << "--max-threads needs a whole number\n";
                return std::nullopt;
            }
            options.max_threads = static_cast<int>(*n);
        } else if (arg == "--write-demo") {
            options.write_demo_only = true;
        } else if (arg == "--help" || arg == "-h" || arg.starts_with("-")) {
            return std::nullopt;
        } else {
            options.paths.push_back(arg);
        }
    }
    return options;
}

// The parameter set an unattended import uses: the method's defaults, no location.
nlohmann::ordered_json import_parameters(const Options& options) {
    if (options.paths.size() == 1) return default_import_parameters(options.method, options.paths.front());
    return default_import_parameters(options.method, options.paths);
}

// ---- Demo recordings -----------------------------------------------------------------

// A new private folder (mode 0700, a name no one could plant beforehand) in the
// system's temporary folder for each demo: runs of two users never meet, and no
// link planted there can redirect what is written.
fs::path make_demo_recordings() {
    std::string name = (fs::temp_directory_path() / "brellix-demo-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "cannot make a folder for the demo recordings");
    const fs::path folder = name;
    write_demo_recordings(folder);
    std::cout << "Demo recordings: two parts of 90 s of 16-bit I/Q at " << kDemoSamplingRateHz
              << " Hz around " << kDemoCenterFrequencyHz / 1000 << " kHz in " << folder.string() << "\n";
    return folder;
}

// The written and the measured level of each demo carrier on the 10 kHz raster.
void report_demo_levels(const std::string& data_file_path, const nlohmann::ordered_json& parameters) {
    DataLoader loader;
    const auto loaded = loader.load_file(data_file_path);
    if (!loaded) {
        std::cout << "The data file does not load: " << loaded.message() << "\n";
        return;
    }
    const AnalysisInfo10K& analysis = loaded.value()->analysis_10k;
    if (!analysis.frequency_list_khz || analysis.data.empty()) return;
    const std::int64_t fft_frames = static_cast<std::int64_t>(kDemoSamplingRateHz / parameters["fft_resolution_hz"].get<double>());
    std::cout << "Carrier   written   measured (mean over " << analysis.data.size() << " rows)\n";
    for (const BandCarrier& carrier : demo_carriers()) {
        const double khz = carrier.frequency_hz / 1000;
        const auto& channels = *analysis.frequency_list_khz;
        const auto found = std::find(channels.begin(), channels.end(), static_cast<std::int64_t>(khz));
        if (found == channels.end()) continue;
        const auto channel = static_cast<std::size_t>(found - channels.begin());
        double sum = 0.0;
        for (const AnalysisData& row : analysis.data) sum += row.signal[channel];
        std::cout << "  " << integer_text(static_cast<std::int64_t>(khz)) << " kHz  "
                  << fixed_text(band_carrier_level_db(carrier.amplitude, fft_frames), 1) << " dB  "
                  << fixed_text(sum / static_cast<double>(analysis.data.size()), 1) << " dB\n";
    }
}

// Set by the import's workers whenever a result is ready, so that the end of the
// import is seen at once rather than at the next tick of the progress display.
class ResultSignal {
public:
    void notify() {
        {
            std::lock_guard lock(mutex_);
            ready_ = true;
        }
        changed_.notify_one();
    }
    void wait_for(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, timeout, [this] { return ready_; });
        ready_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ready_ = false;
};

int run_import(const Options& options, bool demo) {
    auto report = std::make_shared<AnalysisReportExporter>();
    Generator generator(import_parameters(options), options.max_threads, report);
    auto result_ready = std::make_shared<ResultSignal>();
    generator.set_wake_up([result_ready] { result_ready->notify(); });
    const auto started_at = std::chrono::steady_clock::now();
    if (Status started = start_and_wait(generator); !started) {
        std::cerr << started.message() << "\n";
        return 1;
    }
    std::cout << "Importing " << generator.file_list().size() << " recording(s) with method " << options.method
              << ": " << generator.job_count() << " jobs on " << generator.worker_count() << " workers\n";
    int last_percent = -1;
    auto last_print = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    while (true) {
        if (interrupted.load()) {
            generator.cancel();
            std::cerr << "Import cancelled\n";
            return 130;
        }
        const PollResult result = generator.poll_result();
        if (result.state == PollState::WAIT) {
            // The progress at most every 100 ms, as a slow terminal can take it.
            const int percent = static_cast<int>(result.fraction * 100);
            const auto now = std::chrono::steady_clock::now();
            if (percent != last_percent && now - last_print >= std::chrono::milliseconds(100)) {
                std::cout << "  " << percent << " %\n" << std::flush;
                last_percent = percent;
                last_print = now;
            }
            result_ready->wait_for(std::chrono::milliseconds(100));
            continue;
        }
        if (result.state == PollState::DONE) {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started_at).count();
            std::cout << "  100 %\nDone in " << fixed_text(seconds, 2) << " s (FFT planning "
                      << fixed_text(fft_planning_seconds(), 3) << " s).\nAnalysis data file: "
                      << result.data_file_path << "\n";
            for (const std::string& image : report->written_images()) std::cout << "Report image: " << image << "\n";
            if (result.warning) std::cout << "Warning: " << *result.warning << "\n";
            if (demo) report_demo_levels(result.data_file_path, generator.parameters());
            return 0;
        }
        if (result.state == PollState::QUITTING) {
            std::cerr << "Import cancelled\n";
            return 130;
        }
        std::cerr << result.text << "\n";
        return 1;
    }
}


// The demo set or the given recordings, imported; the exit code.
int run(Options& options, bool demo) {
    try {
        if (options.write_demo_only) {
            std::cout << make_demo_recordings().string() << "\n";
            return 0;
        }
        if (demo) {
            if (options.method != ImportMethod::CARRIER_10K && options.method != ImportMethod::CARRIER_9K &&
                options.method != ImportMethod::CARRIER_MW) {
                std::cerr << "The demo recordings hold medium wave: use f10k, f9k or fmw\n";
                return 2;
            }
            options.paths.push_back(make_demo_recordings().string());
        }
        return run_import(options, demo);
    } catch (const std::exception& error) {
        std::cerr << "Error: " << error.what() << "\n";
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    auto options = parse_options(argc, argv);
    if (!options) {
        print_usage();
        return 2;
    }
    std::signal(SIGINT, on_interrupt);
    std::signal(SIGTERM, on_interrupt);
    const bool demo = options->paths.empty();
    use_fft_wisdom_folder(get_program_directory());
    const int status = run(*options, demo);
    // The import is written already; a plan still being measured is kept for the
    // next run.
    if (status == 0) wait_for_background_fft_planning();
    // Every worker stops and is joined before the statics go.
    return end_program(status);
}
