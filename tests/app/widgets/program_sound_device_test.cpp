// The sound device in the program's window when its sound server goes away and
// comes back: the window tells it once, playback goes on without sound, and the
// sound comes back with the server. The real PortAudio backend plays to a fake of
// the audio library whose server can die while a stream plays.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "app/widgets/hosted_panel_fixture.h"
#include "app/widgets/program_window_fixture.h"
#include "platform/worker.h"
#include "radio/sound_library.h"

namespace brellix::app {
namespace {

using namespace std::chrono_literals;

// A sound server as PortAudio meets it through ALSA. While it is up, a stream
// opens on its one device and a thread of its own asks for buffers: like a
// desktop's server whose sink wakes from suspension, the first 8 at once, then
// none for 1.7 s, then one every buffer period. When it dies, an open stream
// either ends (PortAudio ends a stream whose writes fail) or is just no longer
// asked for buffers (a hung server), and no stream opens until it is back; an
// open of a hung server does not return until the server goes on.
class FakeSoundServer {
public:
    enum class Death { ends_stream, hangs };
    static constexpr int kFirstBuffers = 8;
    static constexpr std::chrono::milliseconds kWakeUp{1700};

    void set_up(bool up) {
        std::lock_guard lock(mutex_);
        up_ = up;
        changed_.notify_all();
    }
    void die(Death death) {
        std::lock_guard lock(mutex_);
        up_ = false;
        death_ = death;
    }
    // An open that fails takes this long (a connection that is refused late).
    void set_failing_open_time(std::chrono::milliseconds time) {
        std::lock_guard lock(mutex_);
        failing_open_time_ = time;
    }
    int opens_tried() {
        std::lock_guard lock(mutex_);
        return opens_tried_;
    }
    // Opens under way (a hung server holds them).
    int opens_waiting() {
        std::lock_guard lock(mutex_);
        return opens_waiting_;
    }
    // Frames of sound (not silence) the server has been given.
    std::size_t sound_frames() const { return sound_frames_.load(); }
    // How long those frames play at the rate of the last stream opened.
    std::chrono::milliseconds sound_heard() const {
        const int rate = sample_rate_.load();
        if (rate <= 0) return {};
        return std::chrono::milliseconds(sound_frames() * 1000 / static_cast<std::size_t>(rate));
    }

    void open(int sample_rate, int frames_per_buffer, AudioCallback* callback) {
        std::unique_lock lock(mutex_);
        ++opens_tried_;
        ++opens_waiting_;
        if (!up_ && death_ == Death::hangs) changed_.wait(lock, [this] { return up_; });
        if (!up_) changed_.wait_for(lock, failing_open_time_, [this] { return up_; });
        --opens_waiting_;
        if (!up_) throw std::runtime_error("cannot open the sound output: Unanticipated host error");
        active_ = true;
        sample_rate_ = sample_rate;
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(static_cast<double>(frames_per_buffer) / sample_rate));
        stream_.emplace("fakeSoundServer", [this, callback, period,
                                            frames = static_cast<std::size_t>(frames_per_buffer)](std::stop_token stop) {
            std::vector<float> buffer(frames * 2);
            const auto play = [&] {
                (*callback)(buffer, 0);
                std::size_t sound = 0;
                for (std::size_t i = 0; i < frames; ++i) sound += buffer[2 * i] != 0.0f;
                sound_frames_ += sound;
            };
            for (int i = 0; i < kFirstBuffers && asking(); ++i) play();
            std::this_thread::sleep_for(kWakeUp);  // not cut short by a stop: an abort waits as PortAudio's does
            auto next = std::chrono::steady_clock::now();
            while (!stop.stop_requested()) {
                if (!asking()) {
                    if (!active_) return;
                } else {
                    play();
                }
                next += period;
                std::this_thread::sleep_until(next);
            }
        });
    }
    void close() {
        std::optional<Worker> stream;
        {
            std::lock_guard lock(mutex_);
            stream.swap(stream_);
            active_ = false;
        }
        if (stream) {
            stream->request_stop();
            stream->join();
        }
    }
    bool active() const { return active_.load(); }

private:
    // From the stream's thread: whether the server still takes sound; a death
    // that ends the stream ends it here.
    bool asking() {
        std::lock_guard lock(mutex_);
        if (up_) return true;
        if (death_ == Death::ends_stream) active_ = false;
        return false;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool up_ = true;
    Death death_ = Death::ends_stream;
    std::chrono::milliseconds failing_open_time_{0};
    int opens_tried_ = 0;
    int opens_waiting_ = 0;
    std::atomic<bool> active_{false};
    std::atomic<std::size_t> sound_frames_{0};
    std::atomic<int> sample_rate_{0};
    std::optional<Worker> stream_;
};

// PortAudio through ALSA on that server. The library's start or end while a
// stream is open (which would close the stream under its user) fails the test.
class FakeAlsaLayer final : public SoundDeviceLayer {
public:
    explicit FakeAlsaLayer(FakeSoundServer& server) : server_(server) {}
    ~FakeAlsaLayer() override { server_.close(); }
    void initialize() override { EXPECT_FALSE(stream_open_) << "the audio library started under an open stream"; }
    void terminate() override { EXPECT_FALSE(stream_open_) << "the audio library ended under an open stream"; }
    std::vector<Device> devices() override { return {{"default", "ALSA", 2, 0.1}}; }
    int default_output_device() override { return 0; }
    void start_stream(int, int sample_rate, int frames_per_buffer, double, AudioCallback* callback) override {
        server_.open(sample_rate, frames_per_buffer, callback);
        stream_open_ = true;
    }
    void stop_stream() override {
        server_.close();
        stream_open_ = false;
    }
    bool stream_active() override { return server_.active(); }

private:
    FakeSoundServer& server_;
    bool stream_open_ = false;  // the owner's thread only
};

const std::string kNoSoundText = "Playback goes on without sound.";

struct ProgramSoundDeviceTest : ProgramWindowTest {
    FakeSoundServer server;

    void TearDown() override {
        ProgramWindowTest::TearDown();
        // The audio library's owner closes the last stream on its own thread: it
        // has ended, and left the server, once the receiver is gone.
        receiver.reset();
    }

    void start_on_server() {
        start(make_portaudio_backend(std::make_shared<SoundLibrary>(std::make_unique<FakeAlsaLayer>(server))), 500ms);
        std::filesystem::create_directories(home / "recordings");
        const std::string data_file = imported_stations(home / "recordings");
        ASSERT_FALSE(data_file.empty());
        load(data_file);
    }
    void play(double khz, int second) { window().restart_player(khz, kStationsStart + std::chrono::seconds(second)); }
    bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        return QTest::qWaitFor(done, static_cast<int>(limit.count()));
    }
    // Waits for the sound device's message box and closes it; its text.
    std::string take_box() {
        if (!wait_for([this] { return window().message_box_popup() != nullptr; }, 8000ms)) return {};
        const std::string text = box().second;
        press(window().message_box_popup(), "message_box_button1");
        return text;
    }
    UtcTime play_date() const { return window().coordinates_player().date().value_or(UtcTime{}); }
    // The longest time the play marker stood still within `duration`.
    std::chrono::milliseconds longest_marker_stand(std::chrono::milliseconds duration) {
        using Clock = std::chrono::steady_clock;
        const auto end = Clock::now() + duration;
        UtcTime date = play_date();
        auto moved = Clock::now();
        Clock::duration longest{};
        while (Clock::now() < end) {
            QApplication::processEvents();
            std::this_thread::sleep_for(5ms);
            const auto now = Clock::now();
            if (play_date() != date) {
                date = play_date();
                moved = now;
            }
            longest = std::max(longest, now - moved);
        }
        return std::chrono::duration_cast<std::chrono::milliseconds>(longest);
    }
};

void play_lose_and_regain_the_server(ProgramSoundDeviceTest& t, FakeSoundServer::Death death,
                                     const std::string& told) {
    t.start_on_server();
    t.play(1020, 5);
    ASSERT_TRUE(t.wait_for([&] { return t.server.sound_frames() > 2400; }, 10000ms));
    EXPECT_EQ(t.window().message_box_popup(), nullptr);

    t.server.die(death);
    const std::string text = t.take_box();
    EXPECT_EQ(text, "The sound output stopped (" + told + "). " + kNoSoundText);
    // Playback goes on without sound: the play marker moves on.
    const UtcTime date = t.play_date();
    ASSERT_TRUE(t.wait_for([&] { return t.play_date() >= date + 1s; }, 5000ms));
    EXPECT_EQ(t.window().message_box_popup(), nullptr) << t.box().second;  // told once

    // The server comes back while playing: the sound comes back with it, untold.
    const std::size_t heard = t.server.sound_frames();
    t.server.set_up(true);
    ASSERT_TRUE(t.wait_for([&] { return t.server.sound_frames() > heard + 2400; }, 5000ms));
    EXPECT_EQ(t.window().message_box_popup(), nullptr);
}

TEST_F(ProgramSoundDeviceTest, AServerThatEndsTheStreamWhilePlayingIsToldOnceAndTheSoundComesBack) {
    play_lose_and_regain_the_server(*this, FakeSoundServer::Death::ends_stream, "the device or sound server ended it");
}

TEST_F(ProgramSoundDeviceTest, AServerThatHangsWhilePlayingIsToldOnceAndTheSoundComesBack) {
    play_lose_and_regain_the_server(*this, FakeSoundServer::Death::hangs,
                                    "the device or sound server stopped asking for sound");
}

// No sound server at all: told at the first start; later starts try the device
// and stay quiet, until the user chooses a device in Setup; once a start has
// played on the device again, a new failure is told again.
TEST_F(ProgramSoundDeviceTest, AFailedDeviceIsToldOnceUntilItPlaysAgainOrADeviceIsChosen) {
    server.set_up(false);
    start_on_server();
    play(1020, 5);
    EXPECT_NE(take_box().find("The sound device could not be opened (cannot open the sound output"),
              std::string::npos);
    for (const double khz : {950.0, 1070.0, 1020.0}) {
        const int tried = server.opens_tried();
        play(khz, 8);
        ASSERT_TRUE(wait_for([&] { return server.opens_tried() > tried; }, 5000ms));
        run_for(200ms);
        EXPECT_EQ(window().message_box_popup(), nullptr) << box().second;
    }
    // Space stops and plays again: quiet too.
    QTest::keyClick(&window(), Qt::Key_Space);
    run_for(200ms);
    QTest::keyClick(&window(), Qt::Key_Space);
    run_for(300ms);
    EXPECT_EQ(window().message_box_popup(), nullptr) << box().second;

    // Setup's device choice: a new device, whose failure is told.
    receiver->set_sound_device("", "");
    play(950, 12);
    EXPECT_NE(take_box().find("could not be opened"), std::string::npos);

    // The server comes; the device plays; then it dies: that is told again. It
    // plays well past the time it takes to count as playing again: that time runs
    // from when the program first sees the stream, later than its first sound.
    server.set_up(true);
    const std::chrono::milliseconds heard = server.sound_heard();
    play(1020, 15);
    ASSERT_TRUE(wait_for([&] { return server.sound_heard() > heard + 2 * FallbackAudioBackend::played_again; },
                         10000ms));
    EXPECT_EQ(window().message_box_popup(), nullptr);
    server.die(FakeSoundServer::Death::ends_stream);
    EXPECT_EQ(take_box(), "The sound output stopped (the device or sound server ended it). " + kNoSoundText);
}

// A desktop's server wakes its sink for every new stream: it takes the first
// buffers, then asks for nothing for well over a second. At a first start, a
// restart after the stream has closed and a switch while playing, that is a slow
// start, not a failure.
TEST_F(ProgramSoundDeviceTest, AServerSlowToWakeItsSinkIsNoFailure) {
    start_on_server();
    const auto sound_grows = [this] {
        const std::chrono::milliseconds heard = server.sound_heard();
        return wait_for([&] { return server.sound_heard() > heard + FakeSoundServer::kWakeUp + 500ms; }, 10000ms);
    };
    play(1020, 5);
    EXPECT_TRUE(sound_grows());
    QTest::keyClick(&window(), Qt::Key_Space);
    run_for(2000ms);  // the output closes its stream after 1.5 s with nothing to play
    const int opens = server.opens_tried();
    QTest::keyClick(&window(), Qt::Key_Space);
    EXPECT_TRUE(sound_grows());
    EXPECT_GT(server.opens_tried(), opens);
    play(950, 20);
    EXPECT_TRUE(sound_grows());
    EXPECT_EQ(window().message_box_popup(), nullptr) << box().second;
}

// A server that hangs holds up the calls into the audio library, a retry's
// among them; playback answers as usual all the while: a stop, a seek to
// another place, the receiver's end.
TEST_F(ProgramSoundDeviceTest, AHungServerHoldsUpNeitherPlaybackNorTheReceiversEnd) {
    start_on_server();
    play(1020, 5);
    ASSERT_TRUE(wait_for([&] { return server.sound_frames() > 2400; }, 10000ms));
    server.die(FakeSoundServer::Death::hangs);
    EXPECT_EQ(take_box(), "The sound output stopped (the device or sound server stopped asking for sound). " +
                              kNoSoundText);
    ASSERT_TRUE(wait_for([&] { return server.opens_waiting() == 1; }, 5000ms));  // a retry, held

    // A seek: the marker is at the new place at once.
    play(950, 20);
    EXPECT_TRUE(wait_for([&] { return play_date() >= kStationsStart + 20s; }, 500ms));
    EXPECT_LT(longest_marker_stand(1500ms), 400ms);
    // A stop: the marker stands.
    QTest::keyClick(&window(), Qt::Key_Space);
    run_for(300ms);
    const UtcTime stopped = play_date();
    run_for(500ms);
    EXPECT_EQ(play_date(), stopped);
    // The receiver's end.
    const auto ending = std::chrono::steady_clock::now();
    EXPECT_TRUE(receiver->radio_shutdown().first);
    EXPECT_LT(std::chrono::steady_clock::now() - ending, 1s);
    EXPECT_EQ(server.opens_waiting(), 1);
    server.set_up(true);  // the held call returns before the server goes
}

// No sound server: the device is tried again and again while playing, each try
// taking a while to fail; the playback goes on unhindered by them.
TEST_F(ProgramSoundDeviceTest, TriesOfAMissingServerNeverHoldTheMarker) {
    server.set_up(false);
    server.set_failing_open_time(300ms);
    start_on_server();
    play(1020, 5);
    EXPECT_NE(take_box().find("The sound device could not be opened"), std::string::npos);
    const int tried = server.opens_tried();
    EXPECT_LT(longest_marker_stand(3000ms), 250ms);
    EXPECT_GE(server.opens_tried(), tried + 2);  // tried at 0.5 s, 1 s and 2 s apart
    EXPECT_EQ(window().message_box_popup(), nullptr) << box().second;
}

}  // namespace
}  // namespace brellix::app
