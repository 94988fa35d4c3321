#pragma once
// A PipeWire of the playback benchmark's own, run as a Debian 12 desktop runs
// it: pipewire, WirePlumber (which links new streams to the default sink and
// suspends a sink that has been idle) and pipewire-pulse, on a session bus of
// their own. Everything they read and write lies in a private folder: the
// runtime folder with their sockets, the configuration, the state, the home.

#include <filesystem>
#include <string>
#include <vector>

#include "playback_bench_sound.h"

namespace brellix::playback_bench {

class PipeWireProcesses {
public:
    explicit PipeWireProcesses(std::filesystem::path folder) : folder_(std::move(folder)) {}
    ~PipeWireProcesses() { stop(); }
    PipeWireProcesses(const PipeWireProcesses&) = delete;
    PipeWireProcesses& operator=(const PipeWireProcesses&) = delete;

    // Starts them with `sinks` as null sinks at 48 kHz, the first one the
    // default; WirePlumber suspends a sink after `suspend_seconds` idle (0:
    // never). An empty text once pipewire-pulse answers; otherwise why not.
    std::string start(const std::vector<std::string>& sinks, int suspend_seconds);
    // Ends them, the last started first.
    void stop();

    std::filesystem::path runtime() const { return folder_ / "runtime"; }
    // pipewire-pulse's socket.
    std::string pulse_socket() const { return (runtime() / "pulse" / "native").string(); }
    // The end of each one's log, for a start that fails.
    std::string last_lines() const;

private:
    void write_configuration(const std::vector<std::string>& sinks, int suspend_seconds) const;
    std::vector<std::string> environment() const;
    // Starts one of them; waits until `socket` (if any) accepts.
    std::string start_one(ChildProcess& process, const std::vector<std::string>& arguments, const std::string& log,
                          const std::string& socket);

    std::filesystem::path folder_;
    ChildProcess bus_, pipewire_, session_manager_, pulse_;
};

}  // namespace brellix::playback_bench
