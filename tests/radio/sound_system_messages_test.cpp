#include <gtest/gtest.h>

#include "platform/debug.h"
#include "support/child_process.h"

namespace brellix {
namespace {

// Each line of ALSA and JACK is one line of the debug output, whether its text
// brought a line break of its own or not.
TEST(SoundSystemMessages, EachLineIsOneDebugLine) {
    const auto result = test::run_child({test::own_program_folder() + "/sound_messages_probe"}, {{kDebugVariable, "1"}});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.standard_output,
              "ALSA lib pulse.c:242:(pulse_connect) PulseAudio: Unable to connect: Timeout\n"
              "ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM cards.pcm.rear\n"
              "JACK: Cannot connect to server socket\n"
              "JACK: jack server is not running or cannot be started\n");
}

}  // namespace
}  // namespace brellix
