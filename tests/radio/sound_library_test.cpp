// The audio library's one owner: every call into the library on the owner's
// thread, whoever asks and from where; and, on the real library where no sound
// server runs, tries that stay quiet.
#include "radio/sound_library.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace brellix {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A library that notes the thread of every call, and whether two calls ever
// overlapped, or it was started twice or ended while not started (PortAudio
// counts its starts and ends without a lock).
struct CallLog {
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> in_call{0};
    bool overlapped = false;
    bool unbalanced = false;
    bool started = false;
    int starts = 0;

    struct Call {
        CallLog& log;
        explicit Call(CallLog& l) : log(l) {
            if (log.in_call.fetch_add(1) > 0) log.overlapped = true;
            std::lock_guard lock(log.mutex);
            log.threads.insert(std::this_thread::get_id());
        }
        ~Call() { log.in_call.fetch_sub(1); }
    };
};

class LoggedLayer final : public SoundDeviceLayer {
public:
    explicit LoggedLayer(CallLog& log) : log_(log) {}
    void initialize() override {
        CallLog::Call call(log_);
        std::this_thread::sleep_for(2ms);  // a start takes a while: overlaps would show
        std::lock_guard lock(log_.mutex);
        if (log_.started) log_.unbalanced = true;
        log_.started = true;
        ++log_.starts;
    }
    void terminate() override {
        CallLog::Call call(log_);
        std::lock_guard lock(log_.mutex);
        if (!log_.started) log_.unbalanced = true;
        log_.started = false;
    }
    std::vector<Device> devices() override {
        CallLog::Call call(log_);
        return {{"default", "ALSA", 2, 0.1}};
    }
    int default_output_device() override {
        CallLog::Call call(log_);
        return 0;
    }
    void start_stream(int, int, int, double, AudioCallback*) override {
        CallLog::Call call(log_);
        streaming_ = true;
    }
    void stop_stream() override {
        CallLog::Call call(log_);
        streaming_ = false;
    }
    bool stream_active() override {
        CallLog::Call call(log_);
        return streaming_;
    }

private:
    CallLog& log_;
    bool streaming_ = false;
};

// The receiver's output and the Setup dialog's device list at the same time,
// from two threads: the library sees one thread only, its owner's, and is
// started and ended in turn.
TEST(SoundLibrary, EveryCallIntoTheAudioLibraryComesFromItsOwnersThread) {
    CallLog log;
    {
        auto library = std::make_shared<SoundLibrary>(std::make_unique<LoggedLayer>(log));
        std::atomic<bool> done{false};
        std::thread output([&] {
            auto device = make_portaudio_backend(library);
            for (int i = 0; i < 20; ++i) {
                device->start({24000, 1200, "", ""}, [](std::span<float>, AudioStatusFlags) {});
                for (int k = 0; k < 3; ++k) {
                    device->check_stream(Clock::now());
                    std::this_thread::sleep_for(1ms);
                }
                if (i % 5 == 0) device->look_for_devices();
                device->stop();
            }
            done = true;
        });
        std::size_t listed = 0;
        while (!done) listed += library->devices(library->read_devices(), 1s).size();
        output.join();
        EXPECT_GT(listed, 0u);
    }
    EXPECT_FALSE(log.overlapped);
    EXPECT_FALSE(log.unbalanced);
    EXPECT_FALSE(log.started);  // ended with the library
    EXPECT_GT(log.starts, 1);   // started anew for the lists asked while nothing played
    ASSERT_EQ(log.threads.size(), 1u);
    EXPECT_NE(*log.threads.begin(), std::this_thread::get_id());
}

// What a file descriptor's output goes to while this lives: a file of its own.
class CapturedOutput {
public:
    CapturedOutput(int fd, const std::filesystem::path& file) : fd_(fd), file_(file) {
        std::fflush(nullptr);
        saved_ = ::dup(fd_);
        const int into = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(into, fd_);
        ::close(into);
    }
    ~CapturedOutput() { restore(); }
    // The lines written meanwhile.
    std::vector<std::string> restore() {
        if (saved_ >= 0) {
            std::fflush(nullptr);
            ::dup2(saved_, fd_);
            ::close(saved_);
            saved_ = -1;
        }
        std::ifstream in(file_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) lines.push_back(line);
        return lines;
    }

private:
    int fd_;
    std::filesystem::path file_;
    int saved_ = -1;
};

// PortAudio itself where no sound server runs (none is reached at the names
// given): the library's sound systems (ALSA, JACK) print a dozen lines and more
// at every start of it. Tried again and again, as the output does while it
// plays without a device, the program prints none of them.
TEST(RealSoundLibrary, TriesWithoutASoundServerPrintNothing) {
    test::TempDir dir;
    ::setenv("PULSE_SERVER", ("unix:" + (dir / "no-server").string()).c_str(), 1);
    ::setenv("JACK_DEFAULT_SERVER", "brellix-test-no-server", 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);
    std::vector<std::string> printed;
    {
        CapturedOutput errors(STDERR_FILENO, dir / "stderr.txt");
        {
            auto library = std::make_shared<SoundLibrary>(make_portaudio_layer());
            auto device = make_portaudio_backend(library);
            for (int attempt = 0; attempt < 4; ++attempt) {
                device->start({24000, 1200, "", ""}, [](std::span<float>, AudioStatusFlags) {});
                const auto deadline = Clock::now() + 20s;
                while (Clock::now() < deadline && !device->check_stream(Clock::now()) && !device->takes_buffers())
                    std::this_thread::sleep_for(5ms);
                device->stop();
                library->devices(library->read_devices(), 20s);
            }
        }
        printed = errors.restore();
    }
    std::ostringstream all;
    for (const std::string& line : printed) all << line << "\n";
    EXPECT_TRUE(printed.empty()) << printed.size() << " lines:\n" << all.str();
}

}  // namespace
}  // namespace brellix
