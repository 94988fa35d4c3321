// PortAudio itself on an ALSA device that keeps what it is given in a file.
#include "radio/audio_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/temp_dir.h"

namespace brellix {
namespace {

using namespace std::chrono_literals;

// A device that plays its buffer in order (a card, pipewire-alsa's PCM) plays
// first what it was given first: a stream must start with the playback's own
// sound, not behind silence the library put there. (The callback stream that
// PortAudio's ALSA host runs filled the whole device buffer with silence before it
// asked for the first buffer: 30 ms of it, heard before every start.)
TEST(PortAudioLayer, TheDeviceIsGivenThePlaybacksSoundFirst) {
    test::TempDir dir;
    const std::filesystem::path played = dir / "played.raw";
    // The null PCM takes whatever comes, as fast as it comes; the file plugin in
    // front of it keeps it.
    test::write_file(dir / "asound.conf", "pcm.!default {\n  type file\n  slave.pcm \"brellix_nowhere\"\n  file \"" +
                                              played.string() +
                                              "\"\n  format \"raw\"\n}\npcm.brellix_nowhere {\n  type null\n}\n");
    ::setenv("ALSA_CONFIG_PATH", (dir / "asound.conf").c_str(), 1);
    ::setenv("PULSE_SERVER", ("unix:" + (dir / "no-server").string()).c_str(), 1);
    ::setenv("JACK_DEFAULT_SERVER", "brellix-test-no-server", 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);

    std::unique_ptr<SoundDeviceLayer> layer = make_portaudio_layer();
    layer->initialize();
    const int device = layer->default_output_device();
    ASSERT_GE(device, 0);
    std::atomic<int> buffers{0};
    AudioCallback sound = [&](std::span<float> frames, AudioStatusFlags) {
        std::fill(frames.begin(), frames.end(), 0.3f);
        // At about a real device's pace once the device holds a few.
        if (buffers.fetch_add(1) >= 3) std::this_thread::sleep_for(10ms);
    };
    layer->start_stream(device, 48000, sound_device_buffer_frames(48000), sound_device_latency(), &sound);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (buffers.load() < 8 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(layer->stream_active());
    layer->stop_stream();
    layer->terminate();
    ASSERT_GE(buffers.load(), 8);

    const std::string bytes = test::read_file(played);
    ASSERT_FALSE(bytes.empty());
    // The first sample already holds the sound, whatever format the device took.
    EXPECT_LT(bytes.find_first_not_of('\0'), 4u) << bytes.find_first_not_of('\0') << " zero bytes first, of "
                                                 << bytes.size();
}

}  // namespace
}  // namespace brellix
