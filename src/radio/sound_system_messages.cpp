#include "radio/sound_system_messages.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include <dlfcn.h>

#include "platform/debug.h"

namespace brellix {

namespace {

// The handlers are looked up in the libraries the audio library brought in, so
// that the program needs neither library's headers and runs where the audio
// library was built without one of them.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler);
using JackMessageFunction = void (*)(const char* message);
using JackSetMessageFunction = void (*)(JackMessageFunction);

// Some of the texts end in a line break of their own (those of ALSA's PulseAudio
// plugin, for one), most do not; debug_print ends the line itself.
std::string without_line_break(std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

void alsa_message(const char* file, int line, const char* function, int /*error*/, const char* format, ...) {
    if (!debug::enable_debug_output()) return;
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    debug_print(std::string("ALSA lib ") + (file ? file : "") + ":" + std::to_string(line) + ":(" +
                (function ? function : "") + ") " + without_line_break(text));
}

void jack_message(const char* message) {
    if (message != nullptr && *message != '\0') debug_print("JACK: " + without_line_break(message));
}

template <typename Function>
Function look_up(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_DEFAULT, name));
}

}  // namespace

void send_sound_system_messages_to_debug_output() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (const auto set = look_up<AlsaSetErrorHandler>("snd_lib_error_set_handler")) set(&alsa_message);
        if (const auto set = look_up<JackSetMessageFunction>("jack_set_error_function")) set(&jack_message);
        if (const auto set = look_up<JackSetMessageFunction>("jack_set_info_function")) set(&jack_message);
    });
}

}  // namespace brellix
