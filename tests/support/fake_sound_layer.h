#pragma once
// The audio library's calls (SoundDeviceLayer) faked as PortAudio behaves, for
// tests of the library's owner and of what the program builds on it: the device
// list is read when the library starts and stays as read until its end; a start
// can be held, as a sound server that hangs holds it; one stream at a time, on a
// device still present, whose buffers the test plays (pump). The machine counts the library's starts and ends
// and notes every start or end made while a stream is open: PortAudio's end would
// close that stream under the one playing on it. Header only.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "radio/audio_backend.h"

namespace brellix::test {

// The machine behind the fake layer, shared by the test and the layer (which the
// library's owner keeps, maybe longer than the test).
class FakeSoundMachine {
    template <typename Get>
    auto read(Get get) const {
        std::lock_guard lock(mutex_);
        return get();
    }

public:
    using Device = SoundDeviceLayer::Device;

    // The devices present now, read by the library's next start; the first is the default.
    void set_present(std::vector<Device> devices) {
        std::lock_guard lock(mutex_);
        present_ = std::move(devices);
    }
    // While held, a library start waits (its device list does not come).
    void hold_starts(bool hold) {
        std::lock_guard lock(mutex_);
        hold_ = hold;
        changed_.notify_all();
    }
    // The stream ends by itself, as when its device or sound server fails.
    void end_stream() {
        std::lock_guard lock(mutex_);
        active_ = false;
    }
    // Plays one buffer if a stream is open.
    void pump() {
        std::lock_guard lock(mutex_);
        if (callback_ != nullptr) (*callback_)(buffer_, 0);
    }

    int starts() const { return read([this] { return starts_; }); }
    int ends() const { return read([this] { return ends_; }); }
    int starts_waiting() const { return read([this] { return waiting_; }); }
    bool streaming() const { return read([this] { return callback_ != nullptr; }); }
    std::vector<std::string> opened() const { return read([this] { return opened_; }); }
    // "start" and "end" for each made while a stream was open.
    std::vector<std::string> under_open_stream() const { return read([this] { return under_stream_; }); }
    int stream_checks() const { return read([this] { return stream_checks_; }); }

    // Waits at most `limit` for `done`; its outcome.
    bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds limit) const {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return done();
    }

    // ---- the layer's side ----
    std::vector<Device> start() {
        std::unique_lock lock(mutex_);
        if (callback_ != nullptr) under_stream_.push_back("start");
        ++waiting_;
        changed_.wait(lock, [this] { return !hold_; });
        --waiting_;
        ++starts_;
        return present_;
    }
    void end() {
        std::lock_guard lock(mutex_);
        if (callback_ != nullptr) under_stream_.push_back("end");
        ++ends_;
    }
    // A device that has gone since the list was read does not open.
    void open(const std::string& device, int frames_per_buffer, AudioCallback* callback) {
        std::lock_guard lock(mutex_);
        if (std::none_of(present_.begin(), present_.end(), [&](const Device& d) { return d.name == device; }))
            throw std::runtime_error("cannot open the sound output: Device unavailable");
        opened_.push_back(device);
        buffer_.assign(static_cast<std::size_t>(frames_per_buffer) * 2, 0.0f);
        callback_ = callback;
        active_ = true;
    }
    void close() {
        std::lock_guard lock(mutex_);
        callback_ = nullptr;
    }
    bool active() {
        std::lock_guard lock(mutex_);
        ++stream_checks_;
        return callback_ != nullptr && active_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Device> present_ = {{"default", "ALSA", 2, 0.1}};
    bool hold_ = false;
    int waiting_ = 0;
    int starts_ = 0;
    int ends_ = 0;
    int stream_checks_ = 0;
    std::vector<std::string> opened_;
    std::vector<std::string> under_stream_;
    AudioCallback* callback_ = nullptr;
    bool active_ = false;
    std::vector<float> buffer_;
};

class FakeSoundLayer final : public SoundDeviceLayer {
public:
    explicit FakeSoundLayer(std::shared_ptr<FakeSoundMachine> machine) : machine_(std::move(machine)) {}
    void initialize() override { seen_ = machine_->start(); }
    void terminate() override {
        machine_->end();
        seen_.clear();
    }
    std::vector<Device> devices() override { return seen_; }
    int default_output_device() override { return seen_.empty() ? -1 : 0; }
    void start_stream(int device, int, int frames_per_buffer, double, AudioCallback* callback) override {
        machine_->open(seen_.at(static_cast<std::size_t>(device)).name, frames_per_buffer, callback);
    }
    void stop_stream() override { machine_->close(); }
    bool stream_active() override { return machine_->active(); }

private:
    std::shared_ptr<FakeSoundMachine> machine_;
    std::vector<Device> seen_;
};

}  // namespace brellix::test
