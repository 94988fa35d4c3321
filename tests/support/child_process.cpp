/*
 * Runs code or programs in child processes and reports how they ended. Two functions fork and run
 * a callable directly; the others start a program through run_child_reading, which gathers its
 * output, asks it to stop with SIGTERM when a condition holds or time runs out, and kills it at a
 * later deadline. The public run_child variants differ only in the ChildRun settings they pass to
 * that one loop. The output pipes steer the loop: it ends when they reach end of file, and only
 * then is the child reaped.
 */
#include "support/child_process.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace brellix::test {

// The exit status carries the result, so only the low 8 bits of the body's return value arrive:
// 256 reads as 0. An exception gives 2, and death by a signal gives -1.
int run_forked(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int code = 1;
        try {
            code = body();
        } catch (...) {
            // No exception may leave the child, or it would unwind into the caller's code and run
            // the rest of the tests a second time.
            code = 2;
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Repeats the body until SIGKILL strikes at an arbitrary point, and returns how many rounds were
// completed. A round cut short is not counted, as its byte is written only after the body returns.
long run_forked_until_killed(const std::function<void()>& body, long microseconds) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::close(pipe_ends[0]);
        for (;;) {
            try {
                body();
            } catch (...) {
                ::_exit(2);
            }
            const char done = 1;
            // One byte per finished round. Bytes already in the pipe survive the death of the
            // writer, so the parent can count them afterwards.
            if (::write(pipe_ends[1], &done, 1) != 1) ::_exit(3);
        }
    }
    ::close(pipe_ends[1]);
    ::usleep(static_cast<useconds_t>(microseconds));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    long finished = 0;
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(pipe_ends[0], buffer, sizeof buffer);
        // End of file comes once the child is dead, because the parent closed its own copy of the
        // write end.
        if (n <= 0) break;
        finished += n;
    }
    ::close(pipe_ends[0]);
    return finished;
}

namespace {

// The callers use designated initializers, which must follow the order of these members. Time
// limits left at zero set no kill deadline, and without terminate_when no SIGTERM is sent.
struct ChildRun {
    bool inherit_environment = true;
    std::map<std::string, std::string> set{};
    std::vector<std::string> unset{};
    // Set: SIGTERM once it holds for the output so far, or at the deadline.
    std::function<bool(const std::string&)> terminate_when{};
    int terminate_seconds = 0;
    // Non-zero: SIGKILL when the child still runs this long after its start.
    int kill_seconds = 0;
    // Non-zero: SIGKILL when the child still runs this long after the SIGTERM.
    int kill_seconds_after_request = 0;
    bool collect_error = false;
};

// The sanitizers' settings (their suppressions among them) belong to the test
// run, not to the environment a test gives its child: a child started with none
// of this process's variables still gets them.
bool is_sanitizer_setting(const std::string& name) {
    // ALSA_CONFIG_PATH is treated in the same way, so an otherwise bare child uses the same sound
    // configuration as the test run.
    return name == "ASAN_OPTIONS" || name == "LSAN_OPTIONS" || name == "UBSAN_OPTIONS" || name == "TSAN_OPTIONS" ||
           name == "ALSA_CONFIG_PATH";
}

std::vector<std::string> child_environment(const ChildRun& run) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        if (!run.inherit_environment && !is_sanitizer_setting(name)) continue;
        // Names that will be set are dropped first, so the child never sees an inherited entry and
        // a new one under the same name. A name both set and unset ends up set, since the set
        // values are appended without looking at the unset list.
        bool drop = run.set.count(name) > 0;
        for (const auto& u : run.unset) drop = drop || u == name;
        if (!drop) environment.push_back(text);
    }
    for (const auto& [name, value] : run.set) environment.push_back(name + "=" + value);
    return environment;
}

ChildResult run_child_reading(const std::vector<std::string>& arguments, const ChildRun& run) {
    std::vector<std::string> environment = child_environment(run);
    std::vector<char*> argv;
    // posix_spawn takes pointers to non-const characters, hence the cast. The pointers refer to
    // the caller's strings, which outlive the call.
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // Taken only after the environment is complete, since a growing vector may move its strings
    // and leave these pointers dangling.
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    int output_pipe[2];
    // Stays at -1 when errors are not collected; the child then writes to the stderr of the test
    // run.
    int error_pipe[2] = {-1, -1};
    if (::pipe(output_pipe) != 0) throw std::runtime_error("pipe failed");
    if (run.collect_error && ::pipe(error_pipe) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Runs in the child before the program starts: the write end becomes its stdout, and the read
    // end is closed so that only the parent holds it.
    posix_spawn_file_actions_adddup2(&actions, output_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output_pipe[0]);
    if (run.collect_error) {
        posix_spawn_file_actions_adddup2(&actions, error_pipe[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, error_pipe[0]);
    }
    pid_t pid = 0;
    // argv[0] is used as a path, without a search through PATH. A failure comes back as a return
    // value, not through errno.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(output_pipe[1]);
    // The parent must give up its write ends, or the reads below would never reach end of file.
    if (run.collect_error) ::close(error_pipe[1]);
    if (spawned != 0) {
        ::close(output_pipe[0]);
        if (run.collect_error) ::close(error_pipe[0]);
        throw std::runtime_error("cannot start " + arguments.front());
    }

    ChildResult result;
    char buffer[4096];
    bool terminated = false;
    bool killed = false;
    const auto started = std::chrono::steady_clock::now();
    const auto terminate_deadline = started + std::chrono::seconds(run.terminate_seconds);
    bool kill_armed = run.kill_seconds > 0;
    auto kill_deadline = started + std::chrono::seconds(run.kill_seconds);
    std::chrono::steady_clock::time_point requested_at;
    pollfd ends[2] = {{output_pipe[0], POLLIN, 0}, {error_pipe[0], POLLIN, 0}};
    const nfds_t count = run.collect_error ? 2 : 1;
    std::string* texts[2] = {&result.standard_output, &result.standard_error};
    while (ends[0].fd >= 0 || (count == 2 && ends[1].fd >= 0)) {
        const auto now = std::chrono::steady_clock::now();
        if (run.terminate_when && !terminated) {
            // Tested against all output so far on each pass until SIGTERM is sent. The last result
            // is kept, so text_seen tells a condition that was met from a deadline that ran out.
            result.text_seen = run.terminate_when(result.standard_output);
            if (result.text_seen || now > terminate_deadline) {
                ::kill(pid, SIGTERM);
                terminated = true;
                requested_at = std::chrono::steady_clock::now();
                if (run.kill_seconds_after_request > 0) {
                    kill_armed = true;
                    // Replaces an earlier kill deadline, so the child has its full time after the
                    // request. With a request 10 s after the start and 5 s allowed, SIGKILL
                    // follows after about 15 s.
                    kill_deadline = requested_at + std::chrono::seconds(run.kill_seconds_after_request);
                }
            }
        }
        // The child is not reaped until the loop has ended, so its process id cannot have passed
        // to another process, even if it has already exited.
        if (kill_armed && !killed && now > kill_deadline) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
        // Waits at most 100 ms, so the condition and the deadlines are checked again even while
        // the child is silent.
        if (::poll(ends, count, 100) <= 0) continue;
        for (nfds_t i = 0; i < count; ++i) {
            // A child that closes its end raises POLLHUP, perhaps without POLLIN, so any event
            // leads to a read, which then returns 0.
            if (ends[i].fd < 0 || ends[i].revents == 0) continue;
            const ssize_t n = ::read(ends[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                ::close(ends[i].fd);
                // poll ignores negative descriptors, so one finished pipe does not disturb the
                // wait for the other; the outer loop ends when both are gone.
                ends[i].fd = -1;
            }
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal leaves the exit code at its initial value.
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    // Measured from SIGTERM until the child has been reaped, and left out when SIGKILL was needed,
    // as the child then did not end on request.
    if (terminated && !killed)
        result.end_after_request =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - requested_at);
    return result;
}

}  // namespace

ChildResult run_child(const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& set,
                      const std::vector<std::string>& unset) {
    // No time limit here: the call lasts as long as the child keeps its stdout open.
    return run_child_reading(arguments, ChildRun{.set = set, .unset = unset});
}

ChildResult run_child_until(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& set,
                            const std::string& text, int most_seconds) {
    // A child that the request does not end is killed a minute later.
    return run_child_reading(arguments, ChildRun{.set = set,
                                                 .terminate_when =
                                                     [text](const std::string& output) {
                                                         // The text is captured by value and searched in the
                                                         // whole output, so it is found even when it arrives
                                                         // split over two reads.
                                                         return output.find(text) != std::string::npos;
                                                     },
                                                 .terminate_seconds = most_seconds,
                                                 .kill_seconds = most_seconds + 60});
}

ChildResult run_child_when(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& set,
                           const std::function<bool(const std::string& output)>& ready, int most_seconds,
                           int kill_seconds) {
    // No limit from the start of the child is needed: SIGTERM is due after most_seconds at the
    // latest, and the kill time runs from there.
    return run_child_reading(arguments, ChildRun{.set = set,
                                                 .terminate_when = ready,
                                                 .terminate_seconds = most_seconds,
                                                 .kill_seconds_after_request = kill_seconds});
}

ChildResult run_child_to_end(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& set,
                             int most_seconds) {
    // Sends no SIGTERM; a child still running after most_seconds gets SIGKILL directly.
    return run_child_reading(arguments, ChildRun{.set = set, .kill_seconds = most_seconds});
}

ChildResult run_child_alone(const std::vector<std::string>& arguments,
                            const std::map<std::string, std::string>& environment, int most_seconds) {
    return run_child_reading(arguments, ChildRun{.inherit_environment = false,
                                                 .set = environment,
                                                 .kill_seconds = most_seconds,
                                                 .collect_error = true});
}

ChildResult run_child_alone_until(const std::vector<std::string>& arguments,
                                  const std::map<std::string, std::string>& environment, const std::string& text,
                                  int most_seconds) {
    return run_child_reading(arguments, ChildRun{.inherit_environment = false,
                                                 .set = environment,
                                                 .terminate_when =
                                                     [text](const std::string& output) {
                                                         return output.find(text) != std::string::npos;
                                                     },
                                                 .terminate_seconds = most_seconds,
                                                 .kill_seconds = most_seconds + 60,
                                                 .collect_error = true});
}

std::string own_program_folder() {
    // The link names the running executable itself, so the result depends neither on the working
    // directory nor on how the program was called.
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

}  // namespace brellix::test
