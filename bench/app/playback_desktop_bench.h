#pragma once
// The playback benchmark's series on a sound server as a desktop has it: a
// private PulseAudio (or PipeWire) whose sinks suspend when idle, with nothing
// attached while the program starts. Starts and switches in the window, gaps
// over minutes of steady tone beside a plain client, and the first click of a
// freshly started program.

#include <string>
#include <vector>

#include "playback_bench_sound.h"
#include "playback_desktop_player.h"
#include "playback_wake_bench.h"

namespace brellix::playback_bench {

// Clicks after silence, Space restarts after a stop and switches between two
// carriers while playing, `starts` in all (in rounds of five). The two kinds of
// start from a suspended sink (clicks after silence, restarts after a stop long
// enough), for the comparison with plain clients; none when skipped.
std::vector<StartKind> desktop_starts(TimedApplication& app, Heartbeat& heartbeat, const std::string& data_file,
                                      Figures& figures, int starts);

// `seconds` of steady tone from the program counted for gaps beside a plain
// client, on the machine as it is and with 16 busy processes.
void gap_counts(const std::string& data_file, int seconds);

// The ALSA device the fresh program stores as its sound device in the series on a named device.
inline constexpr const char* kNamedDevice = "brellix_named";
// The devices of the fresh program's series: ALSA's default device (nothing
// stored), a named device stored as the program's sound device.
struct FreshDevices {
    bool by_default = true;
    bool named = true;
};

// `runs` first clicks of a freshly started program each, with the same program's
// restart after its stream closed, on a suspended sink and on one another client
// keeps awake at 100 ms, on the machine as it is and with 16 busy processes;
// beside them as many starts of aplay anew on the sink in the same state; on a
// server of `kind`, for each of `devices`.
void fresh_program_starts(const std::string& data_file, int runs, SoundServerKind kind, const FreshDevices& devices);

// The freshly started program (a copy of the benchmark started by
// fresh_program_starts; a QApplication must exist): makes the window and the
// receiver (with `stored_device`, an ALSA device, as its stored sound device
// unless empty), loads the data file, clicks when told to, stops until its
// stream has closed, restarts with Space when told to, and says what it saw.
int fresh_program_main(const std::string& data_file, const std::string& wisdom_folder,
                       const std::string& stored_device);

// The plain client's stream: the program's device buffer unless told otherwise;
// with a marker, its first milliseconds play another tone, to tell whether the
// stream's start is heard at all.
inline constexpr double kMarkerHz = 600.0;
struct PlainClientChoice {
    double seconds = 0.0;
    double latency = program_output_latency;
    int frames = program_device_buffer_frames(program_sample_rate);
    int marker_ms = 0;
};

// The plain client (a copy of the benchmark started by gap_counts and the wake
// comparison): a steady 400 Hz tone through PortAudio for at most `seconds`. It
// says when it opens its stream and when the stream takes its first buffer, and
// at its end the longest wait between buffers and the buffers taken before it.
int plain_client_main(const PlainClientChoice& choice);

}  // namespace brellix::playback_bench
