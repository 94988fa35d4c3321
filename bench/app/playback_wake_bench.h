#pragma once
// The playback benchmark's starts from a suspended sink side by side: the
// program's clicks after silence and restarts after a stop long enough for the
// sink to suspend, beside plain clients started anew on the same kind of server
// (a PortAudio client with the program's device buffer, aplay through ALSA's
// pulse plugin, PulseAudio's own pacat), each heard as the program's starts are:
// at the sink's monitor attached once the stream plays, when its tone first
// reaches a tenth of its settled level. Then the program with other choices of
// its PortAudio stream, and whether a stream's first sound is heard at all after
// the wake.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "playback_desktop_player.h"

namespace brellix::playback_bench {

// Starts of aplay anew with the program's device buffer, heard as the program's
// starts are.
struct ClientStarts {
    std::vector<double> heard;
    int starts = 0;
    int in_state = 0;  // the sink in the state asked for at the start
    int unheard = 0;
    int before_monitor = 0;  // already playing when the monitor attached: an upper bound
    std::string problem;
};
// An ALSA device other than the default, and the configuration that defines it.
struct NamedAlsaDevice {
    std::string name;
    std::filesystem::path alsa_config;
};
// `runs` starts of aplay on `server`'s program sink (through ALSA's default
// device, or `named`), each once the sink is in `sink_state` ("SUSPENDED", or
// "IDLE" while another client keeps it awake).
ClientStarts aplay_starts(const PrivateSoundServer& server, int runs, const std::string& sink_state,
                          const std::filesystem::path& log, const std::optional<NamedAlsaDevice>& named = std::nullopt);

// `runs` starts of each client from a suspended sink, on a server of `kind`.
// The program's series are `program` (the desktop part's, on PulseAudio) or,
// when that is empty, `runs` of each measured here.
void wake_comparison(TimedApplication& app, Heartbeat& heartbeat, const std::string& data_file, Figures& figures,
                     int runs, std::vector<StartKind> program, SoundServerKind kind);

}  // namespace brellix::playback_bench
