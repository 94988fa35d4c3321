#include "app/receiver_radio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "signal/fft.h"
#include "support/iq_recording.h"
#include "support/temp_dir.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;

// A machine without a sound device: every start fails as PortAudio's does.
class NoDevice final : public AudioBackend {
public:
    void start(const AudioStreamParameters&, AudioCallback) override {
        ++starts;
        throw std::runtime_error("no sound output device");
    }
    void stop() override {}
    bool running() const override { return false; }
    int starts = 0;
};

TEST(BalanceGains, TheSideAwayFromTheBalanceFallsToSilenceAtTheEnd) {
    EXPECT_EQ(balance_gains(0.0), (std::pair{1.0, 1.0}));
    EXPECT_EQ(balance_gains(1.0), (std::pair{0.0, 1.0}));
    EXPECT_EQ(balance_gains(-1.0), (std::pair{1.0, 0.0}));
    // 0.5 / (6 - 2.5) = 1/7 off; 0.9 / (6 - 4.5) = 0.6 off.
    EXPECT_NEAR(balance_gains(0.5).first, 6.0 / 7.0, 1e-12);
    EXPECT_NEAR(balance_gains(-0.9).second, 0.4, 1e-12);
    EXPECT_NEAR(balance_gains(0.05).first, 0.9913, 5e-5);
}

TEST(FallbackAudio, AFailedDeviceIsToldOnceAndTheFallbackPlays) {
    auto device = std::make_unique<NoDevice>();
    NoDevice* failing = device.get();
    auto capture = std::make_unique<CaptureAudioBackend>();
    CaptureAudioBackend* played = capture.get();
    FallbackAudioBackend output(std::move(device), std::move(capture));
    EXPECT_FALSE(output.take_failure());
    output.start({48000, 256, "", ""}, [](std::span<float> frames, AudioStatusFlags) {
        for (float& v : frames) v = 0.5f;
    });
    EXPECT_TRUE(output.running());
    EXPECT_EQ(played->pump(2), 2);
    EXPECT_EQ(played->frames().size(), 2u * 256 * 2);
    EXPECT_EQ(output.take_failure(), "no sound output device");
    EXPECT_FALSE(output.take_failure());
    output.stop();
    EXPECT_FALSE(output.running());
    // A later start tries the device again and says nothing new.
    output.start({48000, 256, "", ""}, [](std::span<float>, AudioStatusFlags) {});
    EXPECT_EQ(failing->starts, 2);
    EXPECT_FALSE(output.take_failure());
    output.stop();
}

TEST(ReceiverRadio, WithoutASoundDevicePlaybackGoesOnAndTheFailureIsToldOnce) {
    set_fft_planning(FftPlanning::estimate);
    test::TempDir dir;
    const UtcTime start = utc_time(2026, 3, 4, 5, 6, 7);
    const FileInfo file = test::write_iq_recording(dir / "am.wav", 48000, 48000 * 2, 1000000, start,
                                                   [](double) { return std::complex<double>(0.3, 0.0); });
    FileInfo end;
    end.date = start + 2s;

    auto capture = std::make_unique<CaptureAudioBackend>();
    CaptureAudioBackend* played = capture.get();
    ReceiverRadio radio(std::make_unique<NoDevice>(), std::move(capture));
    radio.radio_startup();
    const InfoQueue info = radio.controller().get_radio_data_queue(true);
    radio.controller().start_playback({file, end}, 0, 0, 48000, 1000000.0, 1000000.0, "AM", 1);

    int blocks = 0;
    bool crashed = false;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (blocks < 5 && std::chrono::steady_clock::now() < deadline) {
        played->pump(1);
        std::this_thread::sleep_for(2ms);
        while (auto message = info->try_get()) {
            blocks += std::holds_alternative<RadioInfo>(*message);
            crashed = crashed || std::holds_alternative<ProcessCrash>(*message);
        }
    }
    EXPECT_GE(blocks, 5);
    EXPECT_FALSE(crashed);
    const auto notice = radio.take_notice();
    ASSERT_TRUE(notice);
    EXPECT_NE(notice->find("no sound output device"), std::string::npos);
    EXPECT_FALSE(radio.take_notice());
    EXPECT_TRUE(radio.radio_shutdown().first);
}

}  // namespace
}  // namespace brellix::app
