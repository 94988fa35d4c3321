// The sound output devices as PortAudio lists them. PortAudio reads its device
// list once when it is initialised, so each query initialises it and terminates
// it again: a device plugged in since the last query shows up. (While the
// receiver's output stream holds the library open, the list stays the one read
// when that stream's session began.)

#include <portaudio.h>

#include "dialogs/setup_values.h"

namespace brellix::dialogs {

namespace {

class PortAudioEnumerator final : public AudioDeviceEnumerator {
public:
    std::vector<AudioDevice> devices() override {
        std::vector<AudioDevice> found;
        if (Pa_Initialize() != paNoError) return found;
        const PaDeviceIndex count = Pa_GetDeviceCount();
        for (PaDeviceIndex i = 0; i < count; ++i) {
            const PaDeviceInfo* device = Pa_GetDeviceInfo(i);
            if (device == nullptr) continue;
            const PaHostApiInfo* api = Pa_GetHostApiInfo(device->hostApi);
            found.push_back({device->name != nullptr ? device->name : "",
                             api != nullptr && api->name != nullptr ? api->name : "", device->maxOutputChannels});
        }
        Pa_Terminate();
        return found;
    }
};

}  // namespace

std::unique_ptr<AudioDeviceEnumerator> make_portaudio_enumerator() { return std::make_unique<PortAudioEnumerator>(); }

}  // namespace brellix::dialogs
