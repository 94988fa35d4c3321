#include "support/child_process.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace brellix::test {

int run_forked(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int code = 1;
        try {
            code = body();
        } catch (...) {
            code = 2;
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
        if (n <= 0) break;
        finished += n;
    }
    ::close(pipe_ends[0]);
    return finished;
}

namespace {

ChildResult run_child_reading(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& set,
                              const std::vector<std::string>& unset, const std::string& terminate_after,
                              int most_seconds) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        bool drop = set.count(name) > 0;
        for (const auto& u : unset) drop = drop || u == name;
        if (!drop) environment.push_back(text);
    }
    for (const auto& [name, value] : set) environment.push_back(name + "=" + value);

    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    if (spawned != 0) {
        ::close(pipe_ends[0]);
        throw std::runtime_error("cannot start " + arguments.front());
    }

    ChildResult result;
    char buffer[4096];
    bool terminated = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(most_seconds);
    for (;;) {
        if (!terminate_after.empty() && !terminated) {
            pollfd readable{pipe_ends[0], POLLIN, 0};
            const bool late = std::chrono::steady_clock::now() > deadline;
            if (late || result.standard_output.find(terminate_after) != std::string::npos) {
                ::kill(pid, SIGTERM);
                terminated = true;
            } else if (::poll(&readable, 1, 100) == 0) {
                continue;
            }
        }
        const ssize_t n = ::read(pipe_ends[0], buffer, sizeof buffer);
        if (n <= 0) break;
        result.standard_output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    return result;
}

}  // namespace

ChildResult run_child(const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& set,
                      const std::vector<std::string>& unset) {
    return run_child_reading(arguments, set, unset, "", 0);
}

ChildResult run_child_until(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& set,
                            const std::string& text, int most_seconds) {
    return run_child_reading(arguments, set, {}, text, most_seconds);
}

std::string own_program_folder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

}  // namespace brellix::test
