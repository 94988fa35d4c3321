#include "radio/sound_library.h"

#include <exception>
#include <stdexcept>

#include "platform/debug.h"

namespace brellix {

namespace {

// How often the owner looks whether the library has ended the open stream by
// itself (its device or sound server failed).
constexpr std::chrono::milliseconds kWatchPeriod{20};

// The first device with exactly two output channels whose name and host API name
// match exactly; otherwise the default output device.
int select_device(const SoundLibrary::StreamRequest& request, const std::vector<SoundDeviceLayer::Device>& devices,
                  int default_device) {
    if (!request.device_name.empty()) {
        for (std::size_t i = 0; i < devices.size(); ++i) {
            const SoundDeviceLayer::Device& d = devices[i];
            if (d.output_channels == 2 && d.name == request.device_name && d.api == request.api_name)
                return static_cast<int>(i);
        }
    }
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

SoundLibrary::SoundLibrary(std::unique_ptr<SoundDeviceLayer> layer) : layer_(std::move(layer)) {
    worker_.emplace("soundLibrary", [this](std::stop_token stop) { run(stop); });
}

SoundLibrary::~SoundLibrary() {
    if (!worker_) return;
    worker_->request_stop();
    // A call into a hung sound server is not waited for: the worker's destructor
    // leaves it to end by itself.
    if (!worker_->join_for(std::chrono::seconds(2))) debug_print("SoundLibrary: the audio library did not end in time");
}

std::shared_ptr<OutputStream> SoundLibrary::open(StreamRequest request, AudioCallback callback) {
    auto stream = std::make_shared<OutputStream>(std::move(callback));
    commands_.put(Open{stream, std::move(request)});
    return stream;
}

void SoundLibrary::close(std::shared_ptr<OutputStream> stream) {
    if (!stream) return;
    stream->given_up_.store(true, std::memory_order_release);
    commands_.put(Close{std::move(stream)});
}

void SoundLibrary::look_for_devices() { commands_.put(LookForDevices{}); }

std::uint64_t SoundLibrary::read_devices() {
    std::lock_guard lock(devices_mutex_);
    // Under the lock: the questions reach the queue in their numbers' order.
    commands_.put(ListDevices{});
    return ++device_questions_;
}

std::vector<SoundDeviceLayer::Device> SoundLibrary::devices(std::uint64_t reading, std::chrono::milliseconds wait) {
    std::unique_lock lock(devices_mutex_);
    devices_read_.wait_for(lock, wait, [&] { return device_readings_ >= reading; });
    return devices_;
}

void SoundLibrary::run(std::stop_token stop) {
    std::string why;
    if (!start_library(why)) debug_print("SoundLibrary: the audio library did not start:", why);
    while (!stop.stop_requested()) {
        if (auto command = commands_.get(kWatchPeriod)) {
            std::visit(
                [this](auto& c) {
                    using C = std::decay_t<decltype(c)>;
                    if constexpr (std::is_same_v<C, Open> || std::is_same_v<C, Close>) handle(c);
                    else if constexpr (std::is_same_v<C, LookForDevices>) stale_ = true;
                    else list_devices();
                },
                *command);
        }
        watch_stream();
    }
    if (open_stream_) {
        Close close{open_stream_};
        handle(close);
    }
    end_library();
}

bool SoundLibrary::start_library(std::string& why) {
    if (started_ && !stale_) return true;
    end_library();
    try {
        layer_->initialize();
        started_ = true;
        stale_ = false;
    } catch (const std::exception& error) {
        why = error.what();
        return false;
    }
    std::vector<SoundDeviceLayer::Device> found = layer_->devices();
    {
        std::lock_guard lock(devices_mutex_);
        devices_ = std::move(found);
    }
    return true;
}

void SoundLibrary::end_library() {
    if (!started_) return;
    layer_->terminate();
    started_ = false;
}

void SoundLibrary::handle(Open& open) {
    OutputStream& stream = *open.stream;
    // Given up before its turn came (the opener closed it while a call hung):
    // opening it would only hold up what waits behind it.
    if (stream.given_up_.load(std::memory_order_acquire)) return;
    if (open_stream_) {
        Close close{open_stream_};
        handle(close);
    }
    try {
        std::string why;
        if (!start_library(why)) throw std::runtime_error(why);
        const StreamRequest& r = open.request;
        const int device = select_device(r, layer_->devices(), layer_->default_output_device());
        if (device < 0) throw std::runtime_error("no sound output device");
        layer_->start_stream(device, r.sample_rate, r.frames_per_buffer, r.suggested_latency, &stream.library_callback_);
        open_stream_ = open.stream;
        stream.set_state(OutputStream::State::open);
    } catch (const std::exception& error) {
        // The devices may be others by the next try: the library starts anew then.
        stale_ = true;
        stream.set_failure(error.what());
    }
}

void SoundLibrary::handle(Close& close) {
    const OutputStream::State state = close.stream->state();
    close.stream->set_state(OutputStream::State::closed);
    if (close.stream != open_stream_) return;
    layer_->stop_stream();
    open_stream_.reset();
    // A stream that failed leaves a device list that may be stale.
    if (state == OutputStream::State::ended) stale_ = true;
}

void SoundLibrary::list_devices() {
    // With no stream open the library starts anew, so that a device plugged in
    // since the last reading shows up.
    if (!open_stream_) stale_ = true;
    std::string why;
    if (!start_library(why)) {
        debug_print("SoundLibrary: no device list:", why);
        std::lock_guard lock(devices_mutex_);
        devices_.clear();
    }
    {
        std::lock_guard lock(devices_mutex_);
        ++device_readings_;
    }
    devices_read_.notify_all();
}

void SoundLibrary::watch_stream() {
    if (!open_stream_ || open_stream_->state() != OutputStream::State::open) return;
    if (!layer_->stream_active()) open_stream_->set_state(OutputStream::State::ended);
}

std::shared_ptr<SoundLibrary> program_sound_library() {
    static const std::shared_ptr<SoundLibrary> library = std::make_shared<SoundLibrary>(make_portaudio_layer());
    return library;
}

}  // namespace brellix
