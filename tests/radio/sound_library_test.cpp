// The audio library's one owner: every call into the library on the owner's
// thread, whoever asks and from where; and, on the real library where no sound
// server runs, tries that stay quiet.
#include "radio/sound_library.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "support/fake_sound_layer.h"
#include "support/temp_dir.h"

namespace brellix {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A library that notes the thread of every call, and whether two calls ever
// overlapped, or it was started twice or ended while not started (PortAudio
// counts its starts and ends without a lock), or started or ended while a stream
// was open (its end closes that stream under its user).
struct CallLog {
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::atomic<int> in_call{0};
    bool overlapped = false;
    bool unbalanced = false;
    bool under_stream = false;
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
        if (streaming_) log_.under_stream = true;
        log_.started = true;
        ++log_.starts;
    }
    void terminate() override {
        CallLog::Call call(log_);
        std::lock_guard lock(log_.mutex);
        if (!log_.started) log_.unbalanced = true;
        if (streaming_) log_.under_stream = true;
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
        while (!done) listed += library->devices(library->read_devices(), 1s).devices.size();
        output.join();
        EXPECT_GT(listed, 0u);
    }
    EXPECT_FALSE(log.overlapped);
    EXPECT_FALSE(log.unbalanced);
    EXPECT_FALSE(log.under_stream);
    EXPECT_FALSE(log.started);  // ended with the library
    EXPECT_GT(log.starts, 1);   // started anew for the lists asked while nothing played
    ASSERT_EQ(log.threads.size(), 1u);
    EXPECT_NE(*log.threads.begin(), std::this_thread::get_id());
}

// The owner on a machine faked as PortAudio behaves (its list read at every
// start of the library).
struct SoundLibraryOwnerTest : ::testing::Test {
    std::shared_ptr<test::FakeSoundMachine> machine = std::make_shared<test::FakeSoundMachine>();
    std::shared_ptr<SoundLibrary> library;

    void make_library() {
        library = std::make_shared<SoundLibrary>(std::make_unique<test::FakeSoundLayer>(machine));
        ASSERT_TRUE(machine->wait_for([&] { return machine->starts() == 1; }, 5s));
    }
    void TearDown() override {
        library.reset();
        EXPECT_TRUE(machine->under_open_stream().empty());
    }
    // A stream asked for, once its open has come through.
    std::shared_ptr<OutputStream> open() {
        auto stream = library->open({24000, 240, 0.05, "", ""}, [](std::span<float>, AudioStatusFlags) {});
        EXPECT_TRUE(machine->wait_for([&] { return stream->state() != OutputStream::State::opening; }, 5s));
        return stream;
    }
    void close(std::shared_ptr<OutputStream> stream) {
        stream->mute();
        library->close(stream);
        EXPECT_TRUE(machine->wait_for([&] { return stream->state() == OutputStream::State::closed; }, 5s));
    }
    bool starts_become(int starts) {
        return machine->wait_for([&] { return machine->starts() == starts; }, 5s);
    }
};

// Wherever the devices may have changed, the library starts anew at once, with
// no open waiting for it; the next open finds it started.
TEST_F(SoundLibraryOwnerTest, WhereTheDevicesMayHaveChangedTheLibraryStartsAnewAtOnceNotAtTheNextOpen) {
    make_library();
    // Nothing has used the list its own start read: a device handed over now
    // (the program's start hands over the stored one) is no change.
    library->look_for_devices();
    auto stream = open();
    EXPECT_EQ(stream->state(), OutputStream::State::open);
    EXPECT_EQ(machine->starts(), 1);

    // A device chosen while a stream plays: anew once the stream has closed.
    library->look_for_devices();
    close(stream);
    EXPECT_TRUE(starts_become(2));
    stream = open();
    EXPECT_EQ(machine->starts(), 2);

    // A stream the library ended by itself (its sound server failed).
    machine->end_stream();
    ASSERT_TRUE(machine->wait_for([&] { return stream->state() == OutputStream::State::ended; }, 5s));
    close(stream);
    EXPECT_TRUE(starts_become(3));

    // A device list asked for while nothing plays is read anew; a device chosen
    // from it afterwards starts the library anew again.
    EXPECT_TRUE(library->devices(library->read_devices(), 5s).answered);
    EXPECT_EQ(machine->starts(), 4);
    library->look_for_devices();
    EXPECT_TRUE(starts_become(5));
    stream = open();
    EXPECT_EQ(stream->state(), OutputStream::State::open);
    EXPECT_EQ(machine->starts(), 5);
    EXPECT_EQ(machine->ends(), 4);
}

// A device list asked for while a stream plays, after a device choice, answers
// with the list the stream's start read: the library's end would close the
// stream under its player. It starts anew once the stream has closed.
TEST_F(SoundLibraryOwnerTest, TheLibraryNeverEndsUnderAnOpenStream) {
    make_library();
    auto stream = open();
    machine->set_present({{"default", "ALSA", 2, 0.1}, {"Headphones", "ALSA", 2, 0.05}});
    library->look_for_devices();
    const SoundLibrary::DeviceList listed = library->devices(library->read_devices(), 5s);
    EXPECT_TRUE(listed.answered);
    EXPECT_EQ(listed.devices.size(), 1u);
    EXPECT_EQ(stream->state(), OutputStream::State::open);
    EXPECT_TRUE(machine->streaming());
    EXPECT_EQ(machine->ends(), 0);
    close(stream);
    EXPECT_TRUE(starts_become(2));
    EXPECT_EQ(library->devices(library->read_devices(), 5s).devices.size(), 2u);
}

// An open that fails on a list read before a device came reads the list anew
// and opens on the device, instead of failing until the next open.
TEST_F(SoundLibraryOwnerTest, AnOpenThatFailsOnAnEarlierListReadsTheListAnew) {
    machine->set_present({});
    make_library();
    machine->set_present({{"Speakers", "ALSA", 2, 0.05}});
    const auto stream = open();
    EXPECT_EQ(stream->state(), OutputStream::State::open);
    EXPECT_EQ(machine->opened(), std::vector<std::string>{"Speakers"});
    EXPECT_EQ(machine->starts(), 2);
    // No device at all: the open fails, having read the list anew once.
    close(stream);
    machine->set_present({});
    const auto failed = open();
    EXPECT_EQ(failed->state(), OutputStream::State::not_opened);
    EXPECT_EQ(failed->failure(), "no sound output device");
    EXPECT_EQ(machine->starts(), 3);
}

// The tasks of this process named `name` (the worker threads' names).
std::set<std::string> tasks_named(const std::string& name) {
    std::set<std::string> found;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name) found.insert(task.path().filename().string());
    }
    return found;
}

long voluntary_switches(const std::string& task) {
    std::ifstream status("/proc/self/task/" + task + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
    return -1;
}

// With no stream open the owner's thread sleeps until it is asked for something:
// an idle window does not wake it fifty times a second. Only an open stream is
// watched, for an end the library makes by itself.
TEST_F(SoundLibraryOwnerTest, WithNoStreamOpenTheOwnersThreadSleeps) {
    const std::set<std::string> before = tasks_named("soundLibrary");
    make_library();
    std::string owner;
    for (const std::string& task : tasks_named("soundLibrary"))
        if (!before.contains(task)) owner = task;
    ASSERT_FALSE(owner.empty());
    EXPECT_TRUE(library->devices(library->read_devices(), 5s).answered);  // through with its work

    const long idle_from = voluntary_switches(owner);
    std::this_thread::sleep_for(500ms);
    EXPECT_LE(voluntary_switches(owner) - idle_from, 2);

    const auto stream = open();
    ASSERT_TRUE(machine->wait_for([&] { return machine->stream_checks() >= 3; }, 5s));
    close(stream);
    const int checks = machine->stream_checks();
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(machine->stream_checks(), checks);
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
