// The sound output devices as the audio library lists them, asked of the
// library's one owner (the receiver's output uses the same). The owner reads the
// list anew for every question while no stream is open, so that a device plugged
// in since the last question shows up. Nothing here waits for the answer: a sound
// server that hangs holds up the owner's thread, never the window.

#include <cstdint>
#include <utility>

#include "dialogs/setup_values.h"
#include "radio/sound_library.h"

namespace brellix::dialogs {

namespace {

class LibraryDeviceList final : public AudioDeviceEnumerator {
public:
    explicit LibraryDeviceList(std::shared_ptr<SoundLibrary> library) : library_(std::move(library)) {}

    void read_anew() override { reading_ = library_->read_devices(); }

    AudioDeviceList devices() override {
        SoundLibrary::DeviceList read = library_->devices(reading_);
        AudioDeviceList found;
        found.current = read.answered;
        for (const SoundDeviceLayer::Device& device : read.devices)
            if (!device.name.empty() || !device.api.empty())
                found.devices.push_back({device.name, device.api, device.output_channels});
        return found;
    }

private:
    std::shared_ptr<SoundLibrary> library_;
    std::uint64_t reading_ = 0;  // none asked for yet: the list read last answers
};

}  // namespace

std::unique_ptr<AudioDeviceEnumerator> make_portaudio_enumerator() {
    return make_library_device_list(program_sound_library());
}

std::unique_ptr<AudioDeviceEnumerator> make_library_device_list(std::shared_ptr<SoundLibrary> library) {
    return std::make_unique<LibraryDeviceList>(std::move(library));
}

}  // namespace brellix::dialogs
