#pragma once
// The playback benchmark's series on a sound server as a desktop has it: a
// private PulseAudio whose sinks suspend when idle, with nothing attached while
// the program starts. Starts and switches in the window, gaps over minutes of
// steady tone beside a plain client, and the first click of a freshly started
// program.

#include <string>

#include "playback_bench_window.h"

namespace brellix::playback_bench {

// Clicks after silence, Space restarts after a stop and switches between two
// carriers while playing, `starts` in all (in rounds of five).
void desktop_starts(TimedApplication& app, Heartbeat& heartbeat, const std::string& data_file, Figures& figures,
                    int starts);

// `seconds` of steady tone from the program counted for gaps beside a plain
// client, on the machine as it is and with 16 busy processes.
void gap_counts(const std::string& data_file, int seconds);

// `runs` first clicks of a freshly started program each, on the machine as it is
// and with 16 busy processes.
void fresh_program_starts(const std::string& data_file, int runs);

// The freshly started program (a copy of the benchmark started by
// fresh_program_starts; a QApplication must exist): makes the window and the
// receiver, loads the data file, clicks when told to and says what it saw.
int fresh_program_main(const std::string& data_file, const std::string& wisdom_folder);

// The plain client (a copy of the benchmark started by gap_counts): a steady tone
// through PortAudio with the program's device buffer, for at most `seconds`.
int plain_client_main(double seconds);

}  // namespace brellix::playback_bench
