#include "radio/sound_library.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <stdexcept>
#include <utility>
#include <variant>

#include "platform/debug.h"
#include "platform/message_queue.h"

namespace brellix {

namespace {

// How often the owner looks, while a stream plays, whether the library has ended
// it by itself (its device or sound server failed).
constexpr std::chrono::milliseconds kWatchPeriod{20};
// How long the end of the owner waits for a call under way.
constexpr std::chrono::seconds kEndWait{2};

// The first device with exactly two output channels whose name and host API name
// match exactly.
std::optional<int> named_device(const SoundLibrary::StreamRequest& request,
                                const std::vector<SoundDeviceLayer::Device>& devices) {
    if (request.device_name.empty()) return std::nullopt;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const SoundDeviceLayer::Device& d = devices[i];
        if (d.output_channels == 2 && d.name == request.device_name && d.api == request.api_name)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

// The device named; otherwise the default output device.
int select_device(const SoundLibrary::StreamRequest& request, const std::vector<SoundDeviceLayer::Device>& devices,
                  int default_device) {
    if (const std::optional<int> named = named_device(request, devices)) return *named;
    if (default_device < 0 || static_cast<std::size_t>(default_device) >= devices.size()) return -1;
    return default_device;
}

}  // namespace

OutputStream::OutputStream(AudioCallback callback) : callback_(std::move(callback)) {
    library_callback_ = [this](std::span<float> frames, AudioStatusFlags status) {
        buffers_.fetch_add(1, std::memory_order_relaxed);
        if (!gate_.pass([&] { callback_(frames, status); })) std::fill(frames.begin(), frames.end(), 0.0f);
    };
}

std::string OutputStream::failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

void OutputStream::set_failure(std::string why) {
    {
        std::lock_guard lock(mutex_);
        failure_ = std::move(why);
    }
    set_state(State::not_opened);
}

// The owner's thread and what it works on.
class SoundLibraryOwner {
public:
    struct Open {
        std::shared_ptr<OutputStream> stream;
        SoundLibrary::StreamRequest request;
    };
    struct Close {
        std::shared_ptr<OutputStream> stream;
    };
    struct LookForDevices {};
    struct ListDevices {};
    using Command = std::variant<Open, Close, LookForDevices, ListDevices>;

    explicit SoundLibraryOwner(std::unique_ptr<SoundDeviceLayer> layer) : layer_(std::move(layer)) {}

    void run(std::stop_token stop) {
        start_anew_or_tell();
        while (!stop.stop_requested()) {
            // Only a stream that plays is watched; otherwise the owner sleeps until
            // it is asked for something.
            std::optional<Command> command = watching() ? commands.get(kWatchPeriod) : commands.get(stop);
            if (command) std::visit([this](auto& c) { handle(c); }, *command);
            watch_stream();
            // The devices may have changed: the library starts anew now, while
            // nobody waits for it, rather than at the next open. Never under a
            // stream: ending the library would end that stream with it.
            if (stale_ && !open_stream_ && !stop.stop_requested()) start_anew_or_tell();
        }
        close_open_stream();
        end_library();
    }

    std::uint64_t read_devices() {
        std::lock_guard lock(devices_mutex_);
        // Under the lock: the questions reach the queue in their numbers' order.
        commands.put(ListDevices{});
        return ++device_questions_;
    }

    SoundLibrary::DeviceList devices(std::uint64_t reading, std::chrono::milliseconds wait) {
        std::unique_lock lock(devices_mutex_);
        const bool answered = devices_read_.wait_for(lock, wait, [&] { return device_readings_ >= reading; });
        return {devices_, answered};
    }

    MessageQueue<Command> commands;

private:
    bool watching() const { return open_stream_ && open_stream_->state() == OutputStream::State::open; }

    void handle(Open& open) {
        OutputStream& stream = *open.stream;
        // Given up before its turn came (the opener closed it while a call hung):
        // opening it would only hold up what waits behind it.
        if (stream.given_up_.load(std::memory_order_acquire)) return;
        close_open_stream();
        bool read_now = !started_ || stale_;  // the library starts anew for this open
        std::string why;
        bool started = start_library(why);
        // A device plugged in since the list was read (the stored one, handed
        // over at the start while it was absent): the list is read anew before
        // the default device stands in for it. Once per library start, so that a
        // device that is truly gone does not cost a start at every open.
        if (started && !read_now && lacks_device(open.request)) {
            started = start_anew(why);
            read_now = true;
        }
        bool opened = started && open_stream(open, why);
        // A device plugged in or a server back since the list was read: the
        // library reads the list anew and tries once more.
        if (!opened && !read_now) opened = start_anew(why) && open_stream(open, why);
        if (!opened) stream.set_failure(why);
    }

    // A device is asked for by name, the list lacks it, and this library start's
    // list has not been looked through for it yet.
    bool lacks_device(const SoundLibrary::StreamRequest& request) const {
        if (request.device_name.empty() || named_device(request, layer_->devices())) return false;
        return missing_ != std::pair(request.device_name, request.api_name);
    }

    bool open_stream(Open& open, std::string& why) {
        try {
            const SoundLibrary::StreamRequest& r = open.request;
            const std::vector<SoundDeviceLayer::Device> devices = layer_->devices();
            if (!r.device_name.empty() && !named_device(r, devices)) missing_ = {r.device_name, r.api_name};
            const int device = select_device(r, devices, layer_->default_output_device());
            if (device < 0) throw std::runtime_error("no sound output device");
            layer_->start_stream(device, r.sample_rate, r.frames_per_buffer, r.suggested_latency,
                                 &open.stream->library_callback_);
        } catch (const std::exception& error) {
            why = error.what();
            return false;
        }
        open_stream_ = open.stream;
        open_stream_->set_state(OutputStream::State::open);
        fresh_ = false;
        return true;
    }

    void handle(Close& close) {
        if (close.stream != open_stream_) return;
        close_open_stream();
    }

    void handle(LookForDevices&) {
        // A list read since the last stream played, and shown to nobody, is as
        // new as a reading now (the program's start, a failed stream's restart).
        if (!fresh_) stale_ = true;
    }

    void handle(ListDevices&) {
        // With no stream open the library starts anew, so that a device plugged in
        // since the last reading shows up; an open stream keeps the list its
        // library start read.
        if (!open_stream_) stale_ = true;
        std::string why;
        const bool started = start_library(why);
        if (!started) debug_print("SoundLibrary: no device list:", why);
        fresh_ = false;
        {
            std::lock_guard lock(devices_mutex_);
            if (!started) devices_.clear();
            ++device_readings_;
        }
        devices_read_.notify_all();
    }

    void close_open_stream() {
        if (!open_stream_) return;
        // A stream that failed leaves a device list that may be stale.
        if (open_stream_->state() == OutputStream::State::ended) stale_ = true;
        layer_->stop_stream();
        open_stream_->set_state(OutputStream::State::closed);
        open_stream_.reset();
    }

    // The library running, started anew first when its list may be stale and no
    // stream plays on it.
    bool start_library(std::string& why) {
        if (started_ && (!stale_ || open_stream_)) return true;
        return start_anew(why);
    }

    bool start_anew_or_tell() {
        std::string why;
        if (start_anew(why)) return true;
        debug_print("SoundLibrary: the audio library did not start:", why);
        return false;
    }

    // Ends the library and starts it again; its device list is read anew. A start
    // that fails is tried again at the next open or device list, not before.
    bool start_anew(std::string& why) {
        stale_ = false;
        missing_.reset();
        end_library();
        try {
            layer_->initialize();
        } catch (const std::exception& error) {
            why = error.what();
            return false;
        }
        started_ = true;
        fresh_ = true;
        std::vector<SoundDeviceLayer::Device> found = layer_->devices();
        std::lock_guard lock(devices_mutex_);
        devices_ = std::move(found);
        return true;
    }

    void end_library() {
        if (!started_) return;
        layer_->terminate();
        started_ = false;
    }

    void watch_stream() {
        if (!watching()) return;
        if (!layer_->stream_active()) open_stream_->set_state(OutputStream::State::ended);
    }

    // The owner's thread only:
    std::unique_ptr<SoundDeviceLayer> layer_;
    bool started_ = false;
    bool stale_ = false;  // the device list may have changed since the library started
    bool fresh_ = false;  // started anew since a stream last played or a list was shown
    // The device (name, host API) an open looked for in this library start's list
    // and did not find.
    std::optional<std::pair<std::string, std::string>> missing_;
    std::shared_ptr<OutputStream> open_stream_;

    std::mutex devices_mutex_;
    std::condition_variable devices_read_;
    std::vector<SoundDeviceLayer::Device> devices_;  // as read last
    std::uint64_t device_questions_ = 0;
    std::uint64_t device_readings_ = 0;
};

SoundLibrary::SoundLibrary(std::unique_ptr<SoundDeviceLayer> layer)
    : owner_(std::make_shared<SoundLibraryOwner>(std::move(layer))) {
    // It holds nothing of the user's: the program's end does not wait out a call
    // that a hung sound server holds.
    worker_.emplace("soundLibrary", [owner = owner_](std::stop_token stop) { owner->run(stop); }, Worker::CrashHandler{},
                    WorkerData::holds_none);
}

SoundLibrary::~SoundLibrary() {
    worker_->request_stop();
    // A call into a hung sound server is not waited for long: the thread keeps
    // what it works on and ends by itself once the call returns.
    if (!worker_->join_for(kEndWait)) debug_print("SoundLibrary: the audio library did not end in time");
}

std::shared_ptr<OutputStream> SoundLibrary::open(StreamRequest request, AudioCallback callback) {
    auto stream = std::make_shared<OutputStream>(std::move(callback));
    owner_->commands.put(SoundLibraryOwner::Open{stream, std::move(request)});
    return stream;
}

void SoundLibrary::close(std::shared_ptr<OutputStream> stream) {
    if (!stream) return;
    stream->given_up_.store(true, std::memory_order_release);
    owner_->commands.put(SoundLibraryOwner::Close{std::move(stream)});
}

void SoundLibrary::look_for_devices() { owner_->commands.put(SoundLibraryOwner::LookForDevices{}); }

std::uint64_t SoundLibrary::read_devices() { return owner_->read_devices(); }

SoundLibrary::DeviceList SoundLibrary::devices(std::uint64_t reading, std::chrono::milliseconds wait) {
    return owner_->devices(reading, wait);
}

std::shared_ptr<SoundLibrary> program_sound_library() {
    static const std::shared_ptr<SoundLibrary> library = std::make_shared<SoundLibrary>(make_portaudio_layer());
    return library;
}

}  // namespace brellix
