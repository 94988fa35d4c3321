// The sound output devices as the audio library lists them, asked of the
// library's one owner (the receiver's output uses the same). The owner reads the
// list anew for every question while no stream is open, so that a device plugged
// in since the last question shows up; the question is put when the Setup dialog
// is made, so that the list is there by the time its button is pressed.

#include "dialogs/setup_values.h"
#include "radio/sound_library.h"

namespace brellix::dialogs {

namespace {

// How long the device button waits for a list under way before it shows the one
// read last (a sound server that hangs holds up the reading).
constexpr std::chrono::milliseconds kListWait{2000};

class LibraryDeviceList final : public AudioDeviceEnumerator {
public:
    explicit LibraryDeviceList(std::shared_ptr<SoundLibrary> library)
        : library_(std::move(library)), reading_(library_->read_devices()) {}

    std::vector<AudioDevice> devices() override {
        // The first question was put when the list was made; later ones now.
        const std::uint64_t reading = first_ ? reading_ : library_->read_devices();
        first_ = false;
        std::vector<AudioDevice> found;
        for (const SoundDeviceLayer::Device& device : library_->devices(reading, kListWait).devices)
            if (!device.name.empty() || !device.api.empty())
                found.push_back({device.name, device.api, device.output_channels});
        return found;
    }

private:
    std::shared_ptr<SoundLibrary> library_;
    std::uint64_t reading_;
    bool first_ = true;
};

}  // namespace

std::unique_ptr<AudioDeviceEnumerator> make_portaudio_enumerator() {
    return make_library_device_list(program_sound_library());
}

std::unique_ptr<AudioDeviceEnumerator> make_library_device_list(std::shared_ptr<SoundLibrary> library) {
    return std::make_unique<LibraryDeviceList>(std::move(library));
}

}  // namespace brellix::dialogs
