#pragma once
// A generated import of medium-wave stations to play: three AM stations, each
// with its own tone, recorded for 30 s and imported with a row a second.

#include <complex>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>

#include "analysis/import_test_support.h"
#include "platform/utc_time.h"
#include "support/iq_recording.h"

namespace brellix::app {

inline constexpr std::int64_t kStationsRate = 192000;
inline constexpr std::int64_t kStationsCentreHz = 1000000;
inline const UtcTime kStationsStart = utc_time(2024, 1, 31, 20);
inline constexpr double kAudioRate = 24000.0;

struct Station {
    double khz;
    double tone_hz;
};
// Three AM stations, each 50 % modulated with its own tone.
inline constexpr Station kStations[] = {{950, 400}, {1020, 700}, {1070, 1100}};
// The first of them carries a second tone high in its band, at 30 %.
struct TwoToneStation {
    double khz;
    double tone_hz;
    double high_tone_hz;
};
inline constexpr TwoToneStation kTwoToneStation{950, 400, 3000};
// And a plain carrier 1 kHz above the 1040 kHz channel: silent in AM, a 1 kHz
// tone in USB.
inline constexpr double kToneChannelKhz = 1040;

// 30 s of the stations, imported with a row a second; the data file's path, or
// nothing when the import failed.
inline std::string imported_stations(const std::filesystem::path& folder) {
    constexpr double pi = std::numbers::pi;
    test::write_iq_recording(folder / "stations.wav", kStationsRate, 30 * kStationsRate, kStationsCentreHz,
                             kStationsStart, [](double t) {
                                 std::complex<double> sum;
                                 for (const Station& s : kStations) {
                                     double envelope = 1.0 + 0.5 * std::cos(2 * pi * s.tone_hz * t);
                                     if (s.khz == kTwoToneStation.khz)
                                         envelope += 0.3 * std::cos(2 * pi * kTwoToneStation.high_tone_hz * t);
                                     sum += std::polar(0.2 * envelope, 2 * pi * (s.khz * 1000 - kStationsCentreHz) * t);
                                 }
                                 sum += std::polar(0.2, 2 * pi * ((kToneChannelKhz + 1) * 1000 - kStationsCentreHz) * t);
                                 return sum;
                             });
    return test::import_a_row_a_second(folder);
}

}  // namespace brellix::app
