/*
 * Runs a private PulseAudio or PipeWire server with null sinks, records what a sink plays, and
 * finds in the samples when a tone is heard and where the sound breaks off. The pulseaudio server,
 * parec, the pactl queries and the load loops are child processes, each leading a process group
 * that is signalled as a whole. The server has to start first: it waits for its sinks, then points
 * this process's environment at itself for the clients opened afterwards. A reader thread gathers
 * the recorded samples under a mutex and estimates the clock time of the first one, which the
 * measuring functions use to turn moments into sample positions and back. What starts something
 * returns an empty text on success and the reason otherwise.
 */
#include "playback_bench_sound.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fstream>
#include <numbers>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "playback_desktop_pipewire.h"
#include "support/temp_dir.h"

extern char** environ;

namespace brellix::playback_bench {

// ---- child processes ---------------------------------------------------------------

std::string ChildProcess::start(const std::vector<std::string>& arguments, const Setup& setup) {
    // The object can be started again: an earlier child is ended and its pipe ends are closed
    // before the members are overwritten.
    end();
    // -1 marks an end that was not made, which the closing code below tests for.
    int output[2] = {-1, -1}, input[2] = {-1, -1};
    // O_CLOEXEC keeps both pipe ends out of children; the copy that dup2 makes for the child's
    // standard stream loses the flag and stays open. A write end inherited by some other child
    // would keep the reader from seeing the end of the output.
    if (setup.output_pipe && ::pipe2(output, O_CLOEXEC) != 0) return "no pipe";
    if (setup.input_pipe && ::pipe2(input, O_CLOEXEC) != 0) {
        if (output[0] >= 0) {
            ::close(output[0]);
            ::close(output[1]);
        }
        return "no pipe";
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (setup.input_pipe)
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    else if (setup.input_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, setup.input_fd, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const char* log = setup.output_file.empty() ? "/dev/null" : setup.output_file.c_str();
    // With an output pipe, standard output goes to the pipe and standard error to the log, so
    // messages do not mix with the lines being read. Without one, both go to the log.
    if (setup.output_pipe) {
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, log, O_WRONLY | O_CREAT | O_APPEND, 0600);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, log, O_WRONLY | O_CREAT | O_APPEND, 0600);
        // A duplicate of descriptor 1 rather than a second open, so this action must come after
        // the one that opens the log.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 makes the child the leader of a new group whose number is its own pid. That is why
    // the other methods can signal -pid_ and reach what the child itself started, without reaching
    // this process.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    // The arrays point into the strings of arguments and setup, which stay alive until the spawn
    // returns. Both lists must end with a null pointer.
    std::vector<char*> argv, envp;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : setup.environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // posix_spawnp looks the program up in PATH and returns the error number itself instead of
    // setting errno. An empty environment in the setup means that the child inherits this
    // process's current one, including what PrivateSoundServer::start() has set.
    const int spawned = posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(),
                                     setup.environment.empty() ? environ : envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends are closed here, also after a failed spawn. While this process held the
    // write end, read_line() could never see the end of the output.
    if (output[1] >= 0) ::close(output[1]);
    if (input[0] >= 0) ::close(input[0]);
    output_fd_ = output[0];
    input_fd_ = input[1];
    pending_.clear();
    if (spawned != 0) {
        // After a failure there is no process to signal, so pid_ is cleared before end(), which
        // then just closes the pipe ends.
        pid_ = -1;
        end();
        return arguments.front() + " does not run (" + std::strerror(spawned) + ")";
    }
    return {};
}

// Signals the group without waiting for it or closing the pipes. MonitorRecording::stop() needs
// this form because its thread is still reading the output.
void ChildProcess::request_end() {
    if (pid_ > 0) ::kill(-pid_, SIGTERM);
}

// Asks the group to end, gives the child until the patience runs out, then kills it. It also reaps
// the child and closes the pipe ends; without a child it does just the closing, so calling it
// again does no harm.
void ChildProcess::end(Clock::duration patience) {
    if (pid_ > 0) {
        ::kill(-pid_, SIGTERM);
        const auto deadline = Clock::now() + patience;
        int status = 0;
        // waitpid gives 0 while the child runs. The pid of a reaped child and the -1 of an error
        // both leave the loop.
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                ::kill(-pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(5ms);
        }
        // What it started and left behind ends with it.
        ::kill(-pid_, SIGKILL);
        pid_ = -1;
    }
    if (output_fd_ >= 0) ::close(output_fd_);
    if (input_fd_ >= 0) ::close(input_fd_);
    output_fd_ = input_fd_ = -1;
}

// Reaps the child if it has ended, so pid_ is cleared and a later end() has no process left to
// wait for. The output pipe stays open: what the child wrote before ending can still be read. A
// child that was never started counts as ended.
bool ChildProcess::ended() {
    if (pid_ <= 0) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
    ::kill(-pid_, SIGKILL);
    pid_ = -1;
    return true;
}

// Returns the next line without its newline. One read may bring several lines, so the rest waits
// in pending_ for later calls. No value means either that the time is over or that the output has
// ended; the two differ in output_fd_, which is -1 after the end.
std::optional<std::string> ChildProcess::read_line(Clock::duration wait) {
    const auto deadline = Clock::now() + wait;
    for (;;) {
        if (const auto end = pending_.find('\n'); end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        if (output_fd_ < 0) return std::nullopt;
        // Looks at least once, also when the wait is over.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd ready{output_fd_, POLLIN, 0};
        // A result of 0 or less is a timeout or an interrupted call. The wait is given up when no
        // whole millisecond is left, and otherwise goes on with the remaining time.
        if (::poll(&ready, 1, static_cast<int>(std::max<long long>(0, left))) <= 0) {
            if (left <= 0) return std::nullopt;
            continue;
        }
        char bytes[512];
        const ssize_t n = ::read(output_fd_, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR) continue;
        // At the end of the output, a last line without a newline is still handed out once. The
        // exchange empties pending_, so the call after that returns no value.
        if (n <= 0) {
            ::close(output_fd_);
            output_fd_ = -1;
            if (pending_.empty()) return std::nullopt;
            return std::exchange(pending_, {});
        }
        pending_.append(bytes, static_cast<std::size_t>(n));
    }
}

void ChildProcess::write_line(const std::string& line) {
    if (input_fd_ < 0) return;
    const std::string text = line + "\n";
    (void)!::write(input_fd_, text.data(), text.size());
}

// Returns the whole output, or no value when the command does not start or has not closed its
// output in time; a partial output is dropped. The exit status is not looked at, so a command that
// fails without printing to standard output gives an empty text.
std::optional<std::string> command_output(const std::vector<std::string>& arguments, Clock::duration wait) {
    ChildProcess command;
    if (!command.start(arguments, ChildProcess::Setup().with_output_pipe()).empty()) return std::nullopt;
    // One deadline holds for the whole command: each line gets just the time that the earlier ones
    // left over.
    const auto deadline = Clock::now() + wait;
    std::string text;
    while (Clock::now() < deadline) {
        const auto line = command.read_line(deadline - Clock::now());
        if (!line) break;
        text += *line + "\n";
    }
    // read_line() lets go of the descriptor at the end of the output, which tells a finished
    // command from one whose time ran out.
    const bool done = command.output_fd() < 0;
    command.end();
    if (!done) return std::nullopt;
    return text;
}

std::string load_average() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    if (!(file >> one >> five >> fifteen)) return "unknown";
    return one + " " + five + " " + fifteen;
}

std::string BusyProcesses::start(int count) {
    // Shell loops in the child's process group, which end() ends as a whole.
    const std::string loops = "i=0; while [ $i -lt " + std::to_string(count) +
                              " ]; do (while :; do :; done) & i=$((i+1)); done; wait";
    const std::string why = processes_.start({"sh", "-c", loops}, {});
    if (!why.empty()) return why;
    // A shell that cannot run the loops has ended by now, while a working one stays in its final
    // wait. The second also lets the load build up before anything is measured.
    std::this_thread::sleep_for(1s);
    if (processes_.ended()) return "the busy processes ended at once";
    return {};
}

// ---- the private server --------------------------------------------------------------

bool unix_socket_accepts(const std::string& path) {
    // Tries a connection because the socket's file alone does not show that a server is listening
    // behind it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zeroed and one byte less than its size is copied, so the path stays
    // terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

std::string file_tail(const std::filesystem::path& path, std::size_t bytes) {
    std::string text = test::read_file(path);
    if (text.size() > bytes) text = "..." + text.substr(text.size() - bytes);
    return text;
}

// The prefixes are compared with whole NAME=value entries. "HOME=" therefore removes just that
// variable, while "PULSE_" removes all whose names begin that way.
std::vector<std::string> environment_without(const std::vector<std::string>& prefixes) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (std::none_of(prefixes.begin(), prefixes.end(),
                         [&entry](const std::string& prefix) { return entry.rfind(prefix, 0) == 0; }))
            environment.push_back(entry);
    }
    return environment;
}

const char* server_name(SoundServerKind kind) { return kind == SoundServerKind::pipewire ? "PipeWire" : "PulseAudio"; }

namespace {

// A folder of ALSA plugins beside the system's (BRELLIX_BENCH_ALSA_PLUGINS), such
// as pipewire-alsa's unpacked where Debian does not install it beside PulseAudio;
// empty when none is given.
std::filesystem::path extra_alsa_plugins() {
    const char* folder = std::getenv("BRELLIX_BENCH_ALSA_PLUGINS");
    return folder != nullptr ? std::filesystem::path(folder) : std::filesystem::path();
}

// The plugin of `type` in that folder, if it is there.
std::optional<std::filesystem::path> extra_alsa_plugin(const std::string& kind, const std::string& type) {
    const std::filesystem::path folder = extra_alsa_plugins();
    if (folder.empty()) return std::nullopt;
    const std::filesystem::path file = folder / ("libasound_module_" + kind + "_" + type + ".so");
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return std::nullopt;
    return file;
}

// Whether ALSA has the plugin of `type` (pcm type pulse, pipewire) where Debian
// puts them or in the extra folder.
bool alsa_plugin_installed(const std::string& type) {
    if (extra_alsa_plugin("pcm", type)) return true;
    const std::string file = "libasound_module_pcm_" + type + ".so";
    std::error_code error;
    // Looks one level down, since distributions put alsa-lib into a folder named after the
    // architecture. With the error code, a missing /usr/lib or an entry that is no folder counts
    // as not found instead of throwing here.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib", error))
        if (std::filesystem::exists(entry.path() / "alsa-lib" / file, error)) return true;
    return std::filesystem::exists(std::filesystem::path("/usr/lib/alsa-lib") / file, error);
}

// A value of `pactl info`, such as "Server Name"; empty when it does not tell it.
std::string server_info(const std::string& socket, const std::string& name) {
    // The socket is named explicitly, so the query does not depend on PULSE_SERVER, which start()
    // sets later than its first queries.
    const auto info = command_output({"pactl", "-s", "unix:" + socket, "info"});
    if (!info) return {};
    std::istringstream lines(*info);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(name + ": ", 0) == 0) return line.substr(name.size() + 2);
    return {};
}

}  // namespace

PrivateSoundServer::PrivateSoundServer(const std::filesystem::path& folder, Setup setup)
    : folder_(folder), setup_(std::move(setup)) {}

PrivateSoundServer::~PrivateSoundServer() { stop(); }

std::string PrivateSoundServer::start() {
    std::string why = setup_.kind == SoundServerKind::pipewire ? start_pipewire() : start_pulseaudio();
    if (why.empty()) why = wait_for_sinks();
    // The reason already holds the last lines of the server's log, so the processes can be stopped
    // before it is returned.
    if (!why.empty()) {
        stop();
        return why;
    }
    const std::string name = server_info(socket_, "Server Name");
    // A PipeWire server names itself with its version in the server name; for PulseAudio the
    // version has to be asked for separately.
    identity_ = name.find("PipeWire") != std::string::npos ? name : name + " " + server_info(socket_, "Server Version");

    const std::filesystem::path alsa = folder_ / "asound.conf";
    // With no sink named, the default device of this configuration plays to the server's default
    // sink.
    write_alsa_config(alsa, {});
    ::setenv("ALSA_CONFIG_PATH", alsa.c_str(), 1);
    ::setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
    if (pipewire_) {
        if (const char* before = std::getenv("PIPEWIRE_RUNTIME_DIR")) pipewire_runtime_before_ = before;
        ::setenv("PIPEWIRE_RUNTIME_DIR", pipewire_->runtime().c_str(), 1);
    }
    return {};
}

std::string PrivateSoundServer::start_pulseaudio() {
    if (!alsa_plugin_installed("pulse"))
        return "ALSA's pulse plugin is not installed; scripts/setup.sh installs it with the benchmarks";
    alsa_plugin_ = "pulse";
    // A runtime folder and a home of its own keep this server apart from the socket, cookie and
    // settings of the user's server.
    const std::filesystem::path runtime = folder_ / "runtime", home = folder_ / "home";
    std::filesystem::create_directories(runtime);
    std::filesystem::create_directories(home);
    ::chmod(runtime.c_str(), 0700);
    socket_ = (runtime / "native").string();
    // The server runs with -n, which skips the system's default script, so these lines are all the
    // modules it loads. Anonymous access spares the clients the cookie, which lies in the private
    // home.
    std::string script = "load-module module-native-protocol-unix socket=" + socket_ + " auth-anonymous=1\n";
    for (const auto& sink : setup_.sinks)
        script += "load-module module-null-sink sink_name=" + sink + " " + setup_.sink_options + "\n";
    if (setup_.suspend_when_idle) script += "load-module module-suspend-on-idle timeout=1\n";
    // The first sink becomes the default one, so the list of sinks must not be empty;
    // wait_for_sinks() relies on the same rule.
    script += "set-default-sink " + setup_.sinks.front() + "\n";
    test::write_file(folder_ / "server.pa", script);

    // Any PULSE_ variable of the caller could steer the new server to other settings or paths.
    std::vector<std::string> environment = environment_without({"XDG_RUNTIME_DIR=", "HOME=", "PULSE_"});
    environment.push_back("XDG_RUNTIME_DIR=" + runtime.string());
    environment.push_back("HOME=" + home.string());
    // Without daemonizing, the server stays the direct child that end() can signal and reap. The
    // idle time of -1 keeps it running while no client is connected, and its log on standard error
    // lands in the file that last_lines() reads.
    const std::string why = server_.start({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                           "--use-pid-file=no", "--log-target=stderr", "-F",
                                           (folder_ / "server.pa").string()},
                                          ChildProcess::Setup().with_environment(environment).with_output_file(
                                              (folder_ / "server.log").string()));
    if (!why.empty()) return why + "; scripts/setup.sh installs it with the benchmarks";
    const auto deadline = Clock::now() + 10s;
    while (Clock::now() < deadline && !unix_socket_accepts(socket_)) {
        // A server that fails on its script is reported at once with its log, rather than after
        // the full 10 s.
        if (server_.ended()) return "pulseaudio ended at once: " + last_lines();
        std::this_thread::sleep_for(20ms);
    }
    if (!unix_socket_accepts(socket_)) return "pulseaudio did not answer within 10 s: " + last_lines();
    return {};
}

std::string PrivateSoundServer::start_pipewire() {
    // As a Debian 12 desktop routes ALSA's clients: through pipewire-alsa. Debian
    // lets that not stand beside PulseAudio; without it, ALSA's pulse plugin
    // reaches PipeWire through pipewire-pulse, as on a desktop that has no
    // pipewire-alsa. (Its plugins unpacked in a folder named by
    // BRELLIX_BENCH_ALSA_PLUGINS stand in for it installed.)
    alsa_plugin_ = alsa_plugin_installed("pipewire") ? "pipewire" : "pulse";
    if (alsa_plugin_ == "pulse" && !alsa_plugin_installed("pulse"))
        return "ALSA has neither the pipewire nor the pulse plugin; scripts/setup.sh installs the second with the "
               "benchmarks";
    // The member is set before the processes start, so that stop() and last_lines() also work on a
    // start that failed halfway.
    pipewire_ = std::make_unique<PipeWireProcesses>(folder_);
    socket_ = pipewire_->pulse_socket();
    return pipewire_->start(setup_.sinks, setup_.suspend_when_idle ? 1 : 0);
}

// A server that accepts connections may still be making its sinks. It is ready when the default
// sink is the first of the setup and pactl lists a state for each sink. While the default is
// wrong, the sinks are not queried, which saves a pactl process per sink and round.
std::string PrivateSoundServer::wait_for_sinks() const {
    const auto deadline = Clock::now() + 10s;
    for (;;) {
        bool all = server_info(socket_, "Default Sink") == setup_.sinks.front();
        for (const auto& sink : setup_.sinks) all = all && !sink_state(sink).empty();
        if (all) return {};
        if (Clock::now() > deadline)
            return std::string(server_name(setup_.kind)) + " has not made its sinks within 10 s: " + last_lines();
        std::this_thread::sleep_for(50ms);
    }
}

void PrivateSoundServer::stop() {
    server_.end();
    if (pipewire_) pipewire_->stop();
    if (pipewire_runtime_before_)
        ::setenv("PIPEWIRE_RUNTIME_DIR", pipewire_runtime_before_->c_str(), 1);
    else if (pipewire_)
        ::unsetenv("PIPEWIRE_RUNTIME_DIR");
    pipewire_runtime_before_.reset();
}

std::string PrivateSoundServer::description() const {
    const std::string suspends = setup_.suspend_when_idle
                                     ? setup_.kind == SoundServerKind::pipewire
                                           ? ", suspended by WirePlumber after 1 s idle"
                                           : ", suspended by module-suspend-on-idle after 1 s idle"
                                     : ", never suspended";
    if (setup_.kind == SoundServerKind::pulseaudio)
        return identity_ + ", null sinks (" + setup_.sink_options + ")" + suspends + "; ALSA through its pulse plugin";
    const std::string extra = extra_alsa_plugin("pcm", "pipewire") ? " (unpacked in " + extra_alsa_plugins().string() + ")" : "";
    return identity_ + " with WirePlumber and pipewire-pulse, null sinks at 48 kHz" + suspends + "; ALSA through " +
           (alsa_plugin_ == "pipewire" ? "pipewire-alsa" + extra
                                       : std::string("its pulse plugin and pipewire-pulse (no pipewire-alsa: "
                                                     "Debian 12 does not install it beside PulseAudio)"));
}

// Writes a configuration whose default PCM and control lead to the private server. An empty sink
// leaves out the line that names one, so the server's default sink is used. The exclamation mark
// makes the entry replace an earlier default instead of merging with it.
void PrivateSoundServer::write_alsa_config(const std::filesystem::path& path, const std::string& sink) const {
    if (alsa_plugin_ == "pipewire") {
        // A plugin from the extra folder is named to ALSA with its path.
        std::string types;
        for (const char* kind : {"pcm", "ctl"})
            if (const auto lib = extra_alsa_plugin(kind, "pipewire"))
                types += std::string(kind) + "_type.pipewire {\n  lib \"" + lib->string() + "\"\n}\n";
        const std::string node = sink.empty() ? std::string() : "  playback_node \"" + sink + "\"\n";
        test::write_file(path, types + "pcm.!default {\n  type pipewire\n" + node + "}\nctl.!default {\n  type pipewire\n}\n");
        return;
    }
    const std::string device = sink.empty() ? std::string() : "  device \"" + sink + "\"\n";
    test::write_file(path, "pcm.!default {\n  type pulse\n  server \"unix:" + socket_ + "\"\n" + device +
                               "}\nctl.!default {\n  type pulse\n  server \"unix:" + socket_ + "\"\n}\n");
}

// Gives a configuration with two ways to play: the default device still goes to the default sink,
// and the PCM called `pcm` goes to `sink`. It exists just for the pipewire plugin; with the pulse
// plugin there is no value.
std::optional<std::filesystem::path> PrivateSoundServer::alsa_config_with_named(const std::string& pcm,
                                                                             const std::string& sink) const {
    if (alsa_plugin_ != "pipewire") return std::nullopt;
    const std::filesystem::path path = folder_ / ("asound-named-" + pcm + ".conf");
    write_alsa_config(path, {});
    test::write_file(path, test::read_file(path) + "pcm." + pcm + " {\n  type pipewire\n  playback_node \"" + sink +
                               "\"\n  channels 2\n}\n");
    return path;
}

// The sink's name is part of the file name, so configurations for different sinks can be in use
// side by side.
std::filesystem::path PrivateSoundServer::alsa_config_for(const std::string& sink) const {
    const std::filesystem::path path = folder_ / ("asound-" + sink + ".conf");
    write_alsa_config(path, sink);
    return path;
}

// An empty result means that pactl gave no answer or does not list the sink.
std::string PrivateSoundServer::sink_state(const std::string& sink) const {
    const auto listed = command_output({"pactl", "-s", "unix:" + socket_, "list", "short", "sinks"});
    if (!listed) return {};
    std::istringstream lines(*listed);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        // The short listing separates its fields with tabs: number, name, driver, sample format
        // and, last, the state, such as RUNNING or SUSPENDED.
        if (fields.size() >= 3 && fields[1] == sink) return fields.back();
    }
    return {};
}

// Looks at the state before the time, so even a limit of zero gets one look. Each look runs a
// pactl process, which adds to the 100 ms between looks.
bool PrivateSoundServer::wait_for_state(const std::string& sink, const std::string& state,
                                        Clock::duration limit) const {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        if (sink_state(sink) == state) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(100ms);
    }
}

// The long listing spreads a sink over many lines: its name line decides whether the lines after
// it belong to the wanted sink.
std::optional<double> PrivateSoundServer::configured_latency_ms(const std::string& sink) const {
    const auto listed = command_output({"pactl", "-s", "unix:" + socket_, "list", "sinks"});
    if (!listed) return std::nullopt;
    std::istringstream lines(*listed);
    bool in_sink = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Name: ") != std::string::npos) in_sink = line.substr(line.find("Name: ") + 6) == sink;
        const auto at = line.find("configured ");
        // pipewire-pulse tells 0: its sinks follow the graph's quantum.
        if (in_sink && line.find("Latency:") != std::string::npos && at != std::string::npos) {
            // The value starts 11 characters on, after "configured " with its space, and is in
            // microseconds: "configured 20000 usec" gives 20 ms.
            const double ms = std::atof(line.c_str() + at + 11) / 1000.0;
            return ms > 0.0 ? std::optional<double>(ms) : std::nullopt;
        }
    }
    return std::nullopt;
}

std::string PrivateSoundServer::last_lines() const {
    if (pipewire_) return pipewire_->last_lines();
    return file_tail(folder_ / "server.log", 600);
}

// ---- the monitor ---------------------------------------------------------------------

std::string MonitorRecording::start(const std::string& sink, int latency_ms, bool wait_for_samples) {
    // Taken before parec starts, so it is earlier than any recorded sample.
    attached_at_ = Clock::now();
    // The monitor of a sink delivers what the sink plays. The format asked for here, one channel
    // of 32-bit floats, is what read_all() takes apart.
    const std::string why = recorder_.start({"parec", "-d", sink + ".monitor", "--raw", "--format=float32le",
                                             "--channels=1", "--rate=" + std::to_string(rate),
                                             "--latency-msec=" + std::to_string(latency_ms)},
                                            ChildProcess::Setup().with_output_pipe());
    if (!why.empty()) return why + "; scripts/setup.sh installs it with the benchmarks";
    // Started after the recorder, because the thread fetches the output descriptor once, at its
    // beginning.
    reader_.emplace("monitorRecording", [this] { read_all(); });
    if (!wait_for_samples) return {};
    const auto deadline = Clock::now() + 5s;
    while (Clock::now() < deadline && recorded() < rate / 10) std::this_thread::sleep_for(10ms);
    // A tenth of a second of samples shows that the recording runs. On failure the reader and
    // parec are left for stop() to end.
    if (recorded() < rate / 10) return "parec records nothing from the monitor";
    return {};
}

void MonitorRecording::stop() {
    if (!reader_) return;
    // The reader ends with parec's output; only then are the pipes closed.
    recorder_.request_end();
    // Were the pipe closed before the thread has ended, it could read from a descriptor number
    // already given to another file.
    reader_->join();
    reader_.reset();
    recorder_.end();
}

std::size_t MonitorRecording::recorded() const {
    std::lock_guard lock(mutex_);
    return samples_.size();
}

// The extra 200 ms cover samples still on their way through the server and parec. This waits by
// the clock alone and does not look at the recording, so heard_after() checks how many samples it
// got.
void MonitorRecording::wait_until_recorded(Clock::time_point until) const {
    while (Clock::now() < until + 200ms) std::this_thread::sleep_for(5ms);
}

// Turns a moment into a sample position by its distance from the origin: 2.5 s after it is
// position 2.5 * rate. The result may be shorter than asked for when the recording ends earlier,
// and is empty before the first sample or beyond the last.
MonitorRecording::Stretch MonitorRecording::stretch(Clock::time_point from, Clock::duration duration) const {
    std::lock_guard lock(mutex_);
    Stretch stretch;
    if (!origin_set_) return stretch;
    const double seconds = std::chrono::duration<double>(from - origin_).count();
    // A start before the recording is moved to sample 0. The stretch then begins later than
    // `from`, which is why it carries its own start time.
    const auto begin = static_cast<std::ptrdiff_t>(std::max(0.0, seconds * rate));
    const auto count = static_cast<std::ptrdiff_t>(std::chrono::duration<double>(duration).count() * rate);
    const auto size = static_cast<std::ptrdiff_t>(samples_.size());
    // Computed back from the whole sample position, so the time belongs exactly to the first
    // sample returned.
    stretch.first = origin_ + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(static_cast<double>(begin) / rate));
    if (begin >= size) return stretch;
    stretch.samples.assign(samples_.begin() + begin, samples_.begin() + std::min(size, begin + count));
    return stretch;
}

void MonitorRecording::read_all() {
    // A read can end inside a sample. Of 10 bytes, 8 make two samples and 2 wait here for the next
    // read to complete the third.
    std::size_t partial = 0;  // bytes of an unfinished sample
    std::array<char, 4> partial_bytes{};
    const int fd = recorder_.output_fd();
    for (;;) {
        char bytes[4096];
        const ssize_t n = ::read(fd, bytes, sizeof bytes);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            return;
        }
        // Taken before the lock, so that waiting for another thread does not make the samples seem
        // to have arrived later.
        const auto now = Clock::now();
        std::lock_guard lock(mutex_);
        for (ssize_t i = 0; i < n; ++i) {
            partial_bytes[partial++] = bytes[i];
            if (partial == 4) {
                float v;
                std::memcpy(&v, partial_bytes.data(), 4);
                samples_.push_back(v);
                partial = 0;
            }
        }
        // If the newest sample was made just now, the first one was made size / rate earlier.
        // Delays on the way can only make this estimate too late, so the earliest is kept: 1 s of
        // samples read at 1.03 s suggests 0.03 s, 2 s read at 2.01 s suggests 0.01 s, and 0.01 s
        // stays.
        const auto origin = now - std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(static_cast<double>(samples_.size()) / rate));
        if (!origin_set_ || origin < origin_) origin_ = origin;
        origin_set_ = true;
    }
}

// ---- what is heard -------------------------------------------------------------------

double tone_amplitude(std::span<const float> x, double hz) {
    // The Goertzel recurrence: it finds the strength of a single frequency in one pass with two
    // stored values, where a full transform would compute all frequencies.
    const double w = 2.0 * std::numbers::pi * hz / MonitorRecording::rate;
    const double c = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (const float v : x) {
        const double s0 = v + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The squared magnitude of the transform at this frequency. Rounding can push it slightly
    // below zero for a silent input, hence the limit before the square root.
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    // A sine of amplitude A over N samples has the magnitude A * N / 2, so the factor 2 / N gives
    // A back. This is close rather than exact when the samples do not hold a whole number of
    // periods.
    return x.empty() ? 0.0 : 2.0 * std::sqrt(std::max(0.0, power)) / static_cast<double>(x.size());
}

namespace {

// 10 ms separate frequencies about 100 Hz apart; tones closer than that blur into each other in
// such a window.
constexpr std::size_t kWindow = MonitorRecording::rate / 100;  // 10 ms
// Shorter runs of zeros do not count as a gap, so single zero samples within a tone are ignored.
constexpr std::size_t kGapSamples = MonitorRecording::rate / 500;  // 2 ms

// The end of the first 10 ms window (in steps of 5 ms) in which the change is heard.
std::optional<std::size_t> first_window_heard(std::span<const float> x, const ToneChange& change) {
    // The windows overlap by half and their end is reported, so the possible answers are 10, 15,
    // 20 ms and so on. A window that would reach past the samples is not examined.
    for (std::size_t at = 0; at + kWindow <= x.size(); at += kWindow / 2) {
        const auto window = x.subspan(at, kWindow);
        const double level = tone_amplitude(window, change.new_hz);
        if (level < 0.1 * change.level) continue;
        if (change.old_hz) {
            const double old = tone_amplitude(window, *change.old_hz);
            // While the old tone is still heard, the change has not arrived. With both levels at
            // 0.2, a window holding 0.05 of the new tone and 0.03 of the old is passed over: the
            // new one exceeds its 0.02, but so does the old one.
            if (old > 0.1 * change.old_level || old > level) continue;
        }
        return at + kWindow;
    }
    return std::nullopt;
}

}  // namespace

// Milliseconds from `started` until the new tone is heard, or no value when it is not heard within
// a second or too little was recorded. It blocks until that second is over and recorded.
std::optional<double> heard_after(const MonitorRecording& monitor, Clock::time_point started, double new_hz,
                                  std::optional<double> old_hz) {
    monitor.wait_until_recorded(started + 1s);
    const std::vector<float> before = monitor.samples(started - 200ms, 200ms);
    const std::vector<float> after = monitor.samples(started, 1s);
    // The level of the new tone is taken from 0.6 to 0.9 s, so at least nine tenths of the second
    // must be there.
    if (after.size() < MonitorRecording::rate * 9 / 10) return std::nullopt;
    const std::span<const float> all(after);
    // The reference levels come from the recording itself, so the thresholds fit any volume: the
    // new tone once it has settled, the old one in the 200 ms before the start.
    ToneChange change{new_hz, tone_amplitude(all.subspan(MonitorRecording::rate * 6 / 10, MonitorRecording::rate * 3 / 10), new_hz),
                      old_hz, old_hz ? tone_amplitude(before, *old_hz) : 0.0};
    const auto heard = first_window_heard(all, change);
    if (!heard) return std::nullopt;
    return 1000.0 * static_cast<double>(*heard) / MonitorRecording::rate;
}

// The same search for a caller that knows the levels already; the answer is a moment on the clock
// instead of a delay.
std::optional<Clock::time_point> heard_in(const MonitorRecording::Stretch& recorded, const ToneChange& change) {
    const auto heard = first_window_heard(recorded.samples, change);
    if (!heard) return std::nullopt;
    return recorded.time_of(*heard);
}

int heard_gaps(const MonitorRecording& monitor, Clock::time_point from, Clock::time_point to) {
    if (to <= from) return 0;
    const std::vector<float> x = monitor.samples(from, to - from);
    int gaps = 0;
    std::size_t silent = 0;
    for (const float v : x) {
        silent = v == 0.0f ? silent + 1 : 0;
        // Counts when the run of zeros reaches 2 ms and not again as it grows, so a gap of 2 ms
        // and one of 50 ms each count once.
        if (silent == kGapSamples) ++gaps;
    }
    return gaps;
}

// Finds the first moment followed by half a second without a gap of 2 ms or more. If a gap ends
// 105 ms into the stretch and none follows, the answer is that moment, found on reaching 605 ms.
// There is no value when the range is too short for this.
std::optional<Clock::time_point> steady_from(const MonitorRecording& monitor, Clock::time_point from,
                                             Clock::time_point to) {
    if (to <= from) return std::nullopt;
    const MonitorRecording::Stretch s = monitor.stretch(from, to - from);
    std::size_t silent = 0, clean_since = 0;
    for (std::size_t i = 0; i < s.samples.size(); ++i) {
        if (s.samples[i] == 0.0f) {
            ++silent;
            continue;
        }
        // The sound returns after a real gap, so the half second starts anew here. A shorter run
        // of zeros leaves the start where it was.
        if (silent >= kGapSamples) clean_since = i;
        silent = 0;
        if (i - clean_since >= MonitorRecording::rate / 2) return s.time_of(clean_since);
    }
    return std::nullopt;
}

}  // namespace brellix::playback_bench
