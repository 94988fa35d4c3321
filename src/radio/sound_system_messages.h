#pragma once
// The sound systems under the audio library write their own complaints to
// standard error: where no sound server runs, ALSA and JACK print a dozen lines
// or more at every start of the library ("Cannot connect to server socket", "ALSA
// lib pcm.c: Unknown PCM cards.pcm.rear", ...). The program tells the user
// itself what failed; these lines go to the debug output instead.

namespace brellix {

// Installs ALSA's error handler and JACK's error and information functions
// (where those libraries are loaded); once per process, before the library's
// first start.
void send_sound_system_messages_to_debug_output();

}  // namespace brellix
