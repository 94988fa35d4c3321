#include "app/receiver_radio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "radio/sound_library.h"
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

// The devices of a machine as PortAudio shows them: the list is read when the
// library starts (initialize) and stays as read until it is shut down; a stream
// opens on a device of that list, and the test plays its buffers (pump).
struct DeviceWorld {
    std::mutex mutex;
    std::vector<SoundDeviceLayer::Device> present;  // the machine's devices now; the first is the default
    int initializations = 0;
    std::vector<std::string> opened;  // the device of every stream opened
    AudioCallback* callback = nullptr;
    std::vector<float> buffer;

    void set_present(std::vector<SoundDeviceLayer::Device> devices) {
        std::lock_guard lock(mutex);
        present = std::move(devices);
    }
    std::vector<std::string> streams() {
        std::lock_guard lock(mutex);
        return opened;
    }
    bool streaming() {
        std::lock_guard lock(mutex);
        return callback != nullptr;
    }
    int library_starts() {
        std::lock_guard lock(mutex);
        return initializations;
    }
    // Plays one buffer if a stream is open.
    void pump() {
        std::lock_guard lock(mutex);
        if (callback != nullptr) (*callback)(buffer, 0);
    }
};

class FakeDeviceLayer final : public SoundDeviceLayer {
public:
    explicit FakeDeviceLayer(std::shared_ptr<DeviceWorld> world) : world_(std::move(world)) {}
    void initialize() override {
        std::lock_guard lock(world_->mutex);
        ++world_->initializations;
        seen_ = world_->present;
    }
    void terminate() override { seen_.clear(); }
    std::vector<Device> devices() override { return seen_; }
    int default_output_device() override { return seen_.empty() ? -1 : 0; }
    void start_stream(int device, int, int frames_per_buffer, double, AudioCallback* callback) override {
        std::lock_guard lock(world_->mutex);
        world_->opened.push_back(seen_.at(static_cast<std::size_t>(device)).name);
        world_->buffer.assign(static_cast<std::size_t>(frames_per_buffer) * 2, 0.0f);
        world_->callback = callback;
    }
    void stop_stream() override {
        std::lock_guard lock(world_->mutex);
        world_->callback = nullptr;
    }
    bool stream_active() override { return true; }

private:
    std::shared_ptr<DeviceWorld> world_;
    std::vector<Device> seen_;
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
    EXPECT_EQ(output.take_failure(), (SoundDeviceFailure{StreamFailure::Kind::not_opened, "no sound output device"}));
    EXPECT_FALSE(output.take_failure());
    EXPECT_TRUE(output.degraded());
    output.stop();
    EXPECT_FALSE(output.running());
    // A later start (the user's next action) tries the device again; the same
    // failure is not told again.
    output.start({48000, 256, "", ""}, [](std::span<float>, AudioStatusFlags) {});
    EXPECT_EQ(failing->starts, 2);
    EXPECT_FALSE(output.take_failure());
    output.stop();
    // A device the user chooses is a new one: its failure is told.
    output.look_for_devices();
    output.start({48000, 256, "", ""}, [](std::span<float>, AudioStatusFlags) {});
    EXPECT_EQ(failing->starts, 3);
    EXPECT_EQ(output.take_failure(), (SoundDeviceFailure{StreamFailure::Kind::not_opened, "no sound output device"}));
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

// The sound device as the user meets it: none at the first playback, one that
// appears later, one chosen in Setup that was not there when the list was last
// read, and none again. The device layer is faked as PortAudio behaves (its list
// is read only when the library starts).
TEST(ReceiverRadio, AfterASoundDeviceFailureTheNextStartLooksAtTheDevicesAgain) {
    set_fft_planning(FftPlanning::estimate);
    test::TempDir dir;
    const UtcTime start = utc_time(2026, 3, 4, 5, 6, 7);
    const FileInfo file = test::write_iq_recording(dir / "am.wav", 48000, 48000 * 30, 1000000, start,
                                                   [](double) { return std::complex<double>(0.3, 0.0); });
    FileInfo end;
    end.date = start + 30s;

    auto world = std::make_shared<DeviceWorld>();
    auto capture = std::make_unique<CaptureAudioBackend>();
    CaptureAudioBackend* fallback = capture.get();
    ReceiverRadio radio(make_portaudio_backend(std::make_shared<SoundLibrary>(std::make_unique<FakeDeviceLayer>(world))), std::move(capture));
    radio.radio_startup();
    const InfoQueue info = radio.controller().get_radio_data_queue(true);
    int request = 0;
    const auto play = [&] {
        const int start_frame = 48000 * request;
        ++request;
        radio.controller().start_playback({file, end}, 0, start_frame, 48000, 1000000.0, 1000000.0, "AM", request);
    };
    // Plays device and fallback buffers until `done` or 20 s; the notices told meanwhile.
    std::vector<std::string> notices;
    const auto run_until = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            world->pump();
            fallback->pump(1);
            std::this_thread::sleep_for(2ms);
            while (info->try_get()) {
            }
            if (auto notice = radio.take_notice()) notices.push_back(*notice);
        }
        return done();
    };
    const auto blocks_on_fallback = [&] { return fallback->frames().size() / 2400; };

    // No device: playback goes on without one, and that is told once.
    play();
    ASSERT_TRUE(run_until([&] { return blocks_on_fallback() >= 6; }));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("no sound output device"), std::string::npos);
    EXPECT_TRUE(world->streams().empty());

    // A device appears; the user stops and plays again: it plays there, nothing is told.
    world->set_present({{"Speakers", "ALSA", 2, 0.05}});
    radio.stop_player();
    play();
    ASSERT_TRUE(run_until([&] { return world->streaming(); }));
    EXPECT_EQ(world->streams(), (std::vector<std::string>{"Speakers"}));
    // The device failed last time: it opens behind the fallback, which plays
    // until the device has asked for its first buffer.
    const auto for_a_while = [](std::chrono::milliseconds d) {
        return [t = std::chrono::steady_clock::now(), d] { return std::chrono::steady_clock::now() - t > d; };
    };
    run_until(for_a_while(100ms));
    const std::size_t fallback_blocks = blocks_on_fallback();
    run_until(for_a_while(300ms));
    EXPECT_EQ(blocks_on_fallback(), fallback_blocks);
    EXPECT_EQ(notices.size(), 1u);

    // Setup: a device that was not there at the last reading is chosen while
    // playing; the stream moves to it.
    world->set_present({{"Speakers", "ALSA", 2, 0.05}, {"Headphones", "ALSA", 2, 0.05}});
    radio.set_sound_device("Headphones", "ALSA");
    ASSERT_TRUE(run_until([&] { return world->streams().size() == 2 && world->streaming(); }));
    EXPECT_EQ(world->streams().back(), "Headphones");
    EXPECT_EQ(notices.size(), 1u);

    // The devices go; the user chooses the default device in Setup: the failure
    // is told again, once, and playback goes on without a device.
    world->set_present({});
    radio.set_sound_device("", "");
    ASSERT_TRUE(run_until([&] { return notices.size() == 2 && blocks_on_fallback() >= fallback_blocks + 4; }));
    EXPECT_NE(notices[1].find("no sound output device"), std::string::npos);

    // A click on another carrier while playing without a device looks again and
    // stays quiet: the failure was told.
    const int initializations = world->library_starts();
    play();
    ASSERT_TRUE(run_until([&] { return world->library_starts() > initializations; }));
    const std::size_t later = blocks_on_fallback();
    ASSERT_TRUE(run_until([&] { return blocks_on_fallback() >= later + 8; }));
    EXPECT_EQ(notices.size(), 2u);
    EXPECT_EQ(world->streams().size(), 2u);
    EXPECT_TRUE(radio.radio_shutdown().first);
}

}  // namespace
}  // namespace brellix::app
