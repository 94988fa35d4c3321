#pragma once
// Recordings and parameter sets for the import engine's tests.

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "analysis/import_constants.h"
#include "analysis/import_generator.h"
#include "recording/band_recording.h"
#include "support/recording_writers.h"

namespace brellix::test {

// The parameter set an import of `method` gets from the batch processor.
inline nlohmann::ordered_json import_parameters(std::string_view method, nlohmann::ordered_json import_path) {
    return default_import_parameters(method, std::move(import_path));
}

// A recording of `seconds` whole seconds of a quiet band with one carrier.
inline void write_quiet_recording(const std::filesystem::path& path, UtcTime start, std::int64_t seconds,
                                  std::int64_t rate = 48000, std::int64_t centre = 1000000) {
    BandRecording spec;
    spec.sampling_rate_hz = rate;
    spec.center_frequency_hz = centre;
    spec.start = start;
    spec.frames = rate * seconds;
    spec.carriers = {{static_cast<double>(centre), 0.01, 0.0}};
    spec.noise_rms = 1e-4;
    write_band_recording(path, spec);
}

// Polls until the import answers anything but WAIT (at most a minute).
inline PollResult poll_to_end(Generator& generator) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (true) {
        PollResult result = generator.poll_result();
        if (result.state != PollState::WAIT || std::chrono::steady_clock::now() > give_up) return result;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Imports the recordings in `folder` with the 10 kHz method and a row a second
// (short recordings give enough rows); the data file's path, or nothing when the
// import failed.
inline std::string import_a_row_a_second(const std::filesystem::path& folder) {
    nlohmann::ordered_json parameters = import_parameters("f10k", folder.string());
    parameters["time_interval_ms"] = 1000;
    Generator generator(std::move(parameters), 2);
    if (!generator.start().ok()) return {};
    const PollResult imported = poll_to_end(generator);
    return imported.tag() == "DONE" ? imported.data_file_path : std::string();
}

}  // namespace brellix::test
