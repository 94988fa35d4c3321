#pragma once
// The program's one owner of the audio library (PortAudio). Every call into the
// library runs on the owner's own thread, in the order asked: its start, the
// device list, opening and closing the output stream, its end (only the open
// stream's writes run on a thread of the stream's own). Whoever asks goes on at
// once and sees the outcome when it comes, so a sound server that hangs one of
// those calls holds up that thread alone: never the receiver's output stage,
// never the window.
//
// The library reads its device list when it starts and keeps the list as read.
// It starts as soon as the owner is made, so that the first playback does not wait
// for it. Whenever the devices may have changed (a stream that failed while it
// played, look_for_devices(), a device list asked for while no stream is open) it
// starts anew at once, on the owner's thread, so that the next open finds it
// started; never while a stream is open, which the library's end would end too:
// then it starts anew as soon as that stream has closed. An open that fails on a
// list read earlier reads the list anew and tries once more. An open for a device
// that the list lacks (one plugged in since) reads the list anew before the
// default device stands in for it, once for each list, so that a device that is
// gone does not cost a start at every open. With no stream open the owner's
// thread sleeps until it is asked for something. What the library's sound
// systems print on standard error (ALSA's and JACK's lines at every start
// where no sound server runs) goes to the debug output instead.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/worker.h"
#include "radio/audio_backend.h"

namespace brellix {

class SoundLibraryOwner;

// One output stream from its open to its close, shared by the one who opened it,
// the owner's thread and the thread that writes the stream.
class OutputStream {
public:
    enum class State { opening, open, not_opened, ended, closed };

    explicit OutputStream(AudioCallback callback);
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    State state() const { return state_.load(std::memory_order_acquire); }
    // Why the stream did not open (state not_opened).
    std::string failure() const;
    // Buffers the device has asked for since the stream opened.
    std::uint64_t buffers() const { return buffers_.load(std::memory_order_relaxed); }
    // From now on the callback is not called; a call under way has ended when
    // this returns. The stream itself closes later, on the owner's thread.
    void mute() { gate_.close(); }

private:
    friend class SoundLibrary;
    friend class SoundLibraryOwner;
    void set_state(State state) { state_.store(state, std::memory_order_release); }
    void set_failure(std::string why);

    std::atomic<bool> given_up_{false};  // closed by its opener, maybe before its open came
    AudioCallback callback_;  // the opener's, behind the gate
    CallbackGate gate_;
    AudioCallback library_callback_;  // what the library calls: counts, then the gate
    std::atomic<State> state_{State::opening};
    std::atomic<std::uint64_t> buffers_{0};
    mutable std::mutex mutex_;
    std::string failure_;
};

class SoundLibrary {
public:
    struct StreamRequest {
        int sample_rate = 0;
        int frames_per_buffer = 0;
        double suggested_latency = 0.0;  // seconds the device holds ahead
        std::string device_name;  // empty: the default output device
        std::string api_name;
    };

    explicit SoundLibrary(std::unique_ptr<SoundDeviceLayer> layer);
    // Closes a stream still open and ends the library; a call that hangs is not
    // waited for long (nor by the program's end, which exits without the thread).
    ~SoundLibrary();
    SoundLibrary(const SoundLibrary&) = delete;
    SoundLibrary& operator=(const SoundLibrary&) = delete;

    // Opens and starts an output stream on the device named (the first with two
    // output channels, that name and that host API), or on the default output
    // device; `callback` runs for every buffer the device asks for until the
    // stream is muted. The outcome shows in the stream's state.
    std::shared_ptr<OutputStream> open(StreamRequest request, AudioCallback callback);
    // Closes the stream (what the device holds is dropped). Mute it first.
    void close(std::shared_ptr<OutputStream> stream);
    // The devices may have changed (the user chose one, a stream failed): the
    // library starts anew, in the background, unless the list it read last has
    // been neither shown nor played on (as at the program's start, when the
    // stored device is handed over).
    void look_for_devices();
    // Asks for the output devices: read anew when no stream is open, else as read
    // when the open stream's library start read them. The number of the reading
    // that answers, for devices().
    std::uint64_t read_devices();
    struct DeviceList {
        std::vector<SoundDeviceLayer::Device> devices;
        bool answered = false;  // by the reading asked for; else as read before it
    };
    // The devices of that reading, waiting at most `wait` for it; the list read
    // last when it has not come by then.
    DeviceList devices(std::uint64_t reading, std::chrono::milliseconds wait = {});

private:
    // What the owner's thread uses, kept alive by that thread too: a call that
    // hangs past this object's end still finds its layer and its queue.
    std::shared_ptr<SoundLibraryOwner> owner_;
    std::optional<Worker> worker_;
};

// The audio library as the program has it: PortAudio, one owner for the receiver
// and the Setup dialog's device list, made (and started) at its first use.
std::shared_ptr<SoundLibrary> program_sound_library();

}  // namespace brellix
