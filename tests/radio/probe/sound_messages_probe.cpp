// Sends lines through ALSA's and JACK's own message hooks once the program has
// taken them over, as those libraries do when they complain: some lines end in a
// line break of their own, some do not.
#include <dlfcn.h>

#include <portaudio.h>

#include "radio/sound_system_messages.h"

namespace {

using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using JackMessageFunction = void (*)(const char* message);

template <typename Pointer>
Pointer* hook(const char* name) {
    return static_cast<Pointer*>(::dlsym(RTLD_DEFAULT, name));
}

}  // namespace

int main() {
    // The audio library brings in the sound systems' libraries, as in the program.
    if (Pa_GetVersion() <= 0) return 2;
    brellix::send_sound_system_messages_to_debug_output();
    AlsaErrorHandler* alsa = hook<AlsaErrorHandler>("snd_lib_error");
    JackMessageFunction* jack_error = hook<JackMessageFunction>("jack_error_callback");
    JackMessageFunction* jack_info = hook<JackMessageFunction>("jack_info_callback");
    if (alsa == nullptr || jack_error == nullptr || jack_info == nullptr) return 3;
    (*alsa)("pulse.c", 242, "pulse_connect", 0, "PulseAudio: Unable to connect: %s\n", "Timeout");
    (*alsa)("pcm.c", 2666, "snd_pcm_open_noupdate", 0, "Unknown PCM %s", "cards.pcm.rear");
    (*jack_error)("Cannot connect to server socket\n");
    (*jack_info)("jack server is not running or cannot be started");
    return 0;
}
