// The player link on the real receiver: a generated recording of AM stations, a
// point played, its tone heard on the capture device, the play position following
// the played dates, a second point switching to the other station.
#include <gtest/gtest.h>

#include <complex>
#include <numbers>
#include <thread>

#include "app/headless_player_widget.h"
#include "app/player_fakes.h"
#include "app/receiver_radio.h"
#include "app/window_player_link.h"
#include "signal/fft.h"
#include "support/audio_measure.h"
#include "support/fake_scheduler.h"
#include "support/iq_recording.h"
#include "support/temp_dir.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;
constexpr double kPi = std::numbers::pi;
constexpr std::int64_t kRate = 192000;
constexpr std::int64_t kCentreHz = 1000000;
const UtcTime kStart = utc_time(2024, 1, 31, 20);

// Three stations 50 % modulated with their own tone.
struct Station {
    double khz;
    double tone_hz;
};
constexpr Station kStations[] = {{950, 400}, {1020, 700}, {1070, 1100}};

// Writes the stations as complex samples around the centre frequency: 950 kHz lies at -50 kHz,
// 1020 at +20 and 1070 at +70, inside the ±96 kHz that a rate of 192000 can hold. Each carrier
// peaks at 0.2 * 1.5 = 0.3, so the sum of three stays within 0.9.
std::shared_ptr<DataContainer> am_stations(const std::filesystem::path& folder, double seconds) {
    const auto frames = static_cast<std::int64_t>(seconds * kRate);
    const FileInfo file = brellix::test::write_iq_recording(
        folder / "am.wav", kRate, frames, kCentreHz, kStart, [](double t) {
            std::complex<double> sum;
            for (const Station& s : kStations)
                sum += std::polar(0.2 * (1.0 + 0.5 * std::cos(2 * kPi * s.tone_hz * t)),
                                  2 * kPi * (s.khz * 1000 - kCentreHz) * t);
            return sum;
        });
    auto dc = std::make_shared<DataContainer>();
    dc->sampling_rate_hz = kRate;
    dc->center_frequency_hz = kCentreHz;
    dc->file_list = {file};
    // An entry without a file name closes the list and carries the end date. For 8 s there are
    // 1536000 frames, which give 8000000 microseconds; multiplying before dividing keeps the
    // fraction.
    dc->append_file(std::nullopt, kStart + std::chrono::microseconds(frames * 1000000 / kRate), 0);
    dc->date_begin = kStart;
    dc->date_end = dc->file_list.back().date;
    return dc;
}

// Each station's tone against the strongest of the others, in dB.
double tone_margin_db(std::span<const float> audio, const Station& heard) {
    const double own = brellix::test::tone_amplitude(audio, heard.tone_hz, 24000.0);
    // A tiny floor instead of zero keeps the division finite when the other tones are absent.
    double other = 1e-12;
    for (const Station& s : kStations)
        if (s.tone_hz != heard.tone_hz) other = std::max(other, brellix::test::tone_amplitude(audio, s.tone_hz, 24000.0));
    return 20 * std::log10(own / other);
}

struct PlayerEndToEnd : ::testing::Test {
    brellix::test::TempDir dir;
    test::FakeHost host;
    // Not owned: the receiver owns the backend, so this pointer is valid while radio lives. It has
    // to be taken before the move.
    CaptureAudioBackend* backend = nullptr;
    std::unique_ptr<ReceiverRadio> radio;
    std::unique_ptr<HeadlessPlayerWidget> panel;
    brellix::test::FakeScheduler scheduler;
    WindowSettings settings;
    std::unique_ptr<WindowPlayerLink> link;

    void SetUp() override {
        set_fft_planning(FftPlanning::estimate);
        host.dc = am_stations(dir.path(), 8.0);
        host.info = std::make_unique<InfoData>();
        auto capture = std::make_unique<CaptureAudioBackend>();
        backend = capture.get();
        radio = std::make_unique<ReceiverRadio>(std::move(capture), make_null_backend());
        // The receiver must run before init_player_widget(), which otherwise wires the panel but
        // fetches no data queue, and polling would then bring no dates.
        radio->radio_startup();
        panel = std::make_unique<HeadlessPlayerWidget>([this](double v) { radio->controller().set_volume(v); });
        settings.demodulator = "AM";
        settings.volume_level = 1.0;
        link = std::make_unique<WindowPlayerLink>(host, *panel, *radio, scheduler, settings, WindowPlayerLink::Doors{});
        link->set_balance(0.0);
        link->init_player_widget();
    }
    void TearDown() override {
        // The link holds references to the receiver and the panel, so it goes before the receiver
        // is shut down.
        link.reset();
        EXPECT_TRUE(radio->radio_shutdown().first);
    }

    // Plays while polling like the window's timer until `blocks` dates of the
    // current playback came back; the audio played meanwhile.
    std::vector<float> listen(int blocks) {
        const std::size_t before = backend->frames().size();
        int dates = 0;
        // Reads the play position unchecked, so a playback must have been started before listen()
        // is called.
        UtcTime last = *host.position.date();
        // Ends the loop if the receiver stalls. The caller then gets what was played so far, and
        // its size check fails if that is too little.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (dates < blocks && std::chrono::steady_clock::now() < deadline) {
            // The test itself pulls the audio, one block per turn, and the short sleep leaves the
            // receiver's threads time to produce the next one.
            backend->pump(1);
            std::this_thread::sleep_for(2ms);
            link->poll_radio_data();
            // Counts changes of the position, so several dates read in one poll count once.
            if (*host.position.date() != last) {
                last = *host.position.date();
                ++dates;
            }
        }
        auto frames = backend->frames();
        // Drops what was captured before this call, so that the second listen() does not measure
        // the first station.
        frames.erase(frames.begin(), frames.begin() + static_cast<std::ptrdiff_t>(before));
        return brellix::test::played_left(frames, static_cast<std::size_t>(backend->parameters().frames_per_buffer));
    }
};

TEST_F(PlayerEndToEnd, APlayedPointSoundsItsStationAndASecondPointSwitches) {
    link->restart_player(1020.0, kStart + 1s);
    ASSERT_TRUE(radio->is_radio_playing());
    auto audio = listen(40);
    ASSERT_GE(audio.size(), 24000u);
    // Measures the last 16384 samples, past the transient of the start. The size check above keeps
    // the subtraction from wrapping and leaves at least 7616 samples out.
    const std::span<const float> settled = std::span<const float>(audio).subspan(audio.size() - 16384);
    // 30 dB means the station's own tone is about 32 times as strong as the strongest foreign one.
    EXPECT_GE(tone_margin_db(settled, kStations[1]), 30.0);
    // The play position follows the played dates, the marker each second.
    EXPECT_GT(*host.position.date(), kStart + 2s);
    EXPECT_EQ(host.position.frequency_khz(), 1020.0);
    // A start logs "marker scroll", so a plain "marker" can come only from following the played
    // dates.
    EXPECT_GE(std::count(host.calls.begin(), host.calls.end(), "marker"), 1);

    link->restart_player(1070.0, kStart + 4s);
    audio = listen(40);
    ASSERT_GE(audio.size(), 24000u);
    EXPECT_GE(tone_margin_db(std::span<const float>(audio).subspan(audio.size() - 16384), kStations[2]), 30.0);
    // The restart itself sets the position to 4 s; passing 5 s takes dates reported by the second
    // playback.
    EXPECT_GT(*host.position.date(), kStart + 5s);
}

}  // namespace
}  // namespace brellix::app
