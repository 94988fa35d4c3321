/*
 * Writes a configuration for a private PipeWire desktop sound server into a folder and runs its
 * four processes from there: session bus, PipeWire, session manager and PulseAudio front end. The
 * configuration is written before any process starts, since the daemons read it as they start up.
 * Every process gets the same environment, whose paths point into the folder, so they find each
 * other and not the user's own sound server. Failures travel as text: an empty string means
 * success, and the first failure stops whatever was started.
 */
#include "playback_desktop_pipewire.h"

#include <thread>

#include <sys/stat.h>

#include "support/temp_dir.h"

namespace brellix::playback_bench {

namespace {

// Counted anew for each process waited for, so a whole start can take about 30 s over its three
// sockets. The failure message in start_one spells out the same 10 s.
constexpr auto kAnswerWithin = 10s;

// The name goes between quotes unescaped, so it must hold no quote or backslash. The sink lingers
// because the object that creates it does not stay to own it.
std::string null_sink(const std::string& name, int priority, int suspend_seconds) {
    return "  { factory = adapter\n"
           "    args = {\n"
           "      factory.name = support.null-audio-sink\n"
           "      node.name = \"" + name + "\"\n"
           "      node.description = \"" + name + "\"\n"
           "      media.class = Audio/Sink\n"
           "      object.linger = true\n"
           "      audio.position = [ FL FR ]\n"
           "      audio.rate = 48000\n"
           "      priority.session = " + std::to_string(priority) + "\n"
           "      priority.driver = " + std::to_string(priority) + "\n"
           "      session.suspend-timeout-seconds = " + std::to_string(suspend_seconds) + "\n"
           "    }\n"
           "  }\n";
}

}  // namespace

void PipeWireProcesses::write_configuration(const std::vector<std::string>& sinks, int suspend_seconds) const {
    const std::filesystem::path config = folder_ / "config";
    for (const char* part : {"pipewire/pipewire.conf.d", "pipewire/pipewire-pulse.conf.d", "wireplumber/main.lua.d",
                             "wireplumber/bluetooth.lua.d"})
        std::filesystem::create_directories(config / part);
    // In a virtual machine PipeWire would raise its least quantum to 21 ms; a
    // desktop on its own hardware keeps Debian's.
    std::string server = "context.properties = {\n  vm.overrides = { default.clock.min-quantum = 16 }\n}\n"
                         "context.objects = [\n";
    // The session manager prefers the higher priority as default sink, so the first name wins: two
    // sinks get 2000 and 1999.
    for (std::size_t i = 0; i < sinks.size(); ++i)
        server += null_sink(sinks[i], 2000 - static_cast<int>(i), suspend_seconds);
    test::write_file(config / "pipewire/pipewire.conf.d/brellix-bench.conf", server + "]\n");
    // 256/48000 is about 5.3 ms. Like the override above, it takes effect only in a virtual
    // machine.
    test::write_file(config / "pipewire/pipewire-pulse.conf.d/brellix-bench.conf",
                     "pulse.properties = {\n  vm.overrides = { pulse.min.quantum = 256/48000 }\n}\n");
    // No devices to look for, and no system bus to ask for them.
    test::write_file(config / "wireplumber/main.lua.d/60-brellix-bench.lua",
                     "alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\nlibcamera_monitor.enabled = false\n");
    // WirePlumber reads these files in name order: 60 comes after the stock 50 files that create
    // the tables and before the 90 file that enables the monitors.
    test::write_file(config / "wireplumber/bluetooth.lua.d/60-brellix-bench.lua", "bluez_monitor.enabled = false\n");
}

std::vector<std::string> PipeWireProcesses::environment() const {
    std::vector<std::string> environment = environment_without(
        {"XDG_RUNTIME_DIR=", "XDG_CONFIG_HOME=", "XDG_STATE_HOME=", "XDG_DATA_HOME=", "HOME=", "PIPEWIRE_", "PULSE_",
         "DBUS_SESSION_BUS_ADDRESS=", "DISPLAY=", "WAYLAND_DISPLAY=", "ALSA_CONFIG_PATH="});
    // Must be the folder in which start() waits for the sockets.
    environment.push_back("XDG_RUNTIME_DIR=" + runtime().string());
    environment.push_back("PIPEWIRE_RUNTIME_DIR=" + runtime().string());
    environment.push_back("XDG_CONFIG_HOME=" + (folder_ / "config").string());
    environment.push_back("XDG_STATE_HOME=" + (folder_ / "state").string());
    environment.push_back("HOME=" + (folder_ / "home").string());
    environment.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (runtime() / "bus").string());
    return environment;
}

// Without a socket name it returns as soon as the process is launched, and an early end goes
// unnoticed here.
std::string PipeWireProcesses::start_one(ChildProcess& process, const std::vector<std::string>& arguments,
                                         const std::string& log, const std::string& socket) {
    const std::string why =
        process.start(arguments, ChildProcess::Setup().with_environment(environment()).with_output_file(
                                     (folder_ / log).string()));
    if (!why.empty()) return why + "; scripts/setup.sh installs it with the benchmarks";
    const auto deadline = Clock::now() + kAnswerWithin;
    while (!socket.empty() && !unix_socket_accepts(socket)) {
        if (process.ended()) return arguments.front() + " ended at once: " + last_lines();
        if (Clock::now() > deadline) return arguments.front() + " did not answer within 10 s: " + last_lines();
        std::this_thread::sleep_for(20ms);
    }
    return {};
}

std::string PipeWireProcesses::start(const std::vector<std::string>& sinks, int suspend_seconds) {
    // The XDG rules want the runtime folder open to its owner only, hence the mode set after
    // creating it.
    for (const char* part : {"runtime", "state", "home"}) std::filesystem::create_directories(folder_ / part);
    ::chmod(runtime().c_str(), 0700);
    write_configuration(sinks, suspend_seconds);
    // WirePlumber ends without a session bus.
    std::string why = start_one(bus_,
                                {"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                 "--address=unix:path=" + (runtime() / "bus").string()},
                                "bus.log", (runtime() / "bus").string());
    if (why.empty()) why = start_one(pipewire_, {"pipewire"}, "pipewire.log", (runtime() / "pipewire-0").string());
    // The session manager offers no socket to wait for, so nothing here tells when it has set up
    // the sinks.
    if (why.empty()) why = start_one(session_manager_, {"wireplumber"}, "wireplumber.log", {});
    if (why.empty()) why = start_one(pulse_, {"pipewire-pulse"}, "pipewire-pulse.log", pulse_socket());
    if (!why.empty()) stop();
    return why;
}

void PipeWireProcesses::stop() {
    // In reverse order of starting, clients before the servers they use. After a failed start this
    // also reaches processes that were never launched.
    for (ChildProcess* process : {&pulse_, &session_manager_, &pipewire_, &bus_}) process->end();
}

// Gathers all four logs, as one process may fail because of another; empty logs are left out.
std::string PipeWireProcesses::last_lines() const {
    std::string text;
    for (const char* log : {"pipewire.log", "wireplumber.log", "pipewire-pulse.log", "bus.log"}) {
        const std::string tail = file_tail(folder_ / log, 300);
        if (!tail.empty()) text += std::string(text.empty() ? "" : "; ") + log + ": " + tail;
    }
    return text;
}

}  // namespace brellix::playback_bench
